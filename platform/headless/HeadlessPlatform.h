#pragma once

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessSpeech.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// An engine without a window, driven by a fixed clock of 1/60 s per frame: what tests and the
// command-line tool run the game on. It seeds Random with a fixed seed, so a run repeats exactly.
// It provides the recording audio backend, key and mouse input pushed by the caller, and (when
// asked) a fresh temporary data folder.
//
//     HeadlessPlatform platform;
//     platform.engine().Scenes().Register("Level", BuildLevel);
//     platform.engine().LoadScene("Level");
//     platform.RunSeconds(2);
class HeadlessPlatform {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr std::uint32_t kRandomSeed = 20240101;

    explicit HeadlessPlatform(std::uint32_t randomSeed = kRandomSeed);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Engine& engine() { return *engineInstance; }
    HeadlessAudio& audio() { return audioBackend; }
    // The recording voice, with a voice installed.
    HeadlessSpeech& speech() { return speechBackend; }

    // One frame of 1/60 s.
    void Step();
    void StepFrames(int frames);
    // As many frames as it takes for at least `seconds` of simulated time to pass.
    void RunSeconds(float seconds);
    // Steps until `done` returns true (checked after each frame) or `maxSeconds` have passed;
    // returns whether it became true.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);

    // Input for the next frame: a pressed key stays held until released.
    void PressKey(Key key);
    void ReleaseKey(Key key);
    // Pressed and released before the next frame: that frame sees it go down and up.
    void TapKey(Key key);
    // The window's key repeat of a held key (PressKey first).
    void RepeatKey(Key key);
    // Characters typed (UTF-8), as a window's text events give them to a text field.
    void TypeText(std::string_view utf8);
    void PressMouseButton(int button = 0);
    void ReleaseMouseButton(int button = 0);
    // Pixels from the bottom-left corner.
    void MoveMouse(Vector2 position);

    // Points this engine's data folder at a new empty temporary folder, removed again with the
    // platform. Call it while this platform's engine is the current one (the newest alive).
    std::filesystem::path UseTemporaryDataFolder();
    // Addresses the game asked to open in a browser.
    const std::vector<std::string>& OpenedURLs() const { return openedUrls; }

private:
    // Declared before the engine so that it outlives the engine's teardown hooks.
    HeadlessAudio audioBackend;
    HeadlessSpeech speechBackend;
    std::unique_ptr<Engine> engineInstance;
    std::vector<std::string> openedUrls;
    Application::UrlHandler previousUrlHandler;
    std::filesystem::path temporaryDataFolder;
};

}  // namespace zimbly
