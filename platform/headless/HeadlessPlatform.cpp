#include "platform/headless/HeadlessPlatform.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zimbly {

HeadlessPlatform::HeadlessPlatform(std::uint32_t randomSeed) : engineInstance(std::make_unique<Engine>()) {
    Random::InitState(randomSeed);
    Application::SetPlatform("Headless", DeviceType::Desktop);
    previousUrlHandler =
        Application::SetOpenURLHandler([this](std::string_view url) { openedUrls.emplace_back(url); });
    engineInstance->SetAudioBackend(&audioBackend);
    engineInstance->SetSpeechBackend(&speechBackend);
    engineInstance->SetScreenSize(1280, 720);
}

HeadlessPlatform::~HeadlessPlatform() {
    engineInstance.reset();
    Application::SetOpenURLHandler(std::move(previousUrlHandler));
    // The engine took its data folder override with it; the folder itself is ours to remove.
    if (!temporaryDataFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporaryDataFolder, ignored);
    }
}

void HeadlessPlatform::Step() { engineInstance->Step(kFrameTime); }

void HeadlessPlatform::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void HeadlessPlatform::RunSeconds(float seconds) {
    // The small slack keeps 0.5 s at 30 frames although 0.5 * 60 is 30.000002 in floats.
    StepFrames(static_cast<int>(std::ceil(seconds * 60.0 - 1e-4)));
}

bool HeadlessPlatform::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    int frames = static_cast<int>(std::ceil(maxSeconds * 60.0 - 1e-4));
    for (int i = 0; i < frames; ++i) {
        Step();
        if (done()) return true;
    }
    return false;
}

void HeadlessPlatform::PressKey(Key key) { engineInstance->PlatformInput().PushKey(key, true); }
void HeadlessPlatform::ReleaseKey(Key key) { engineInstance->PlatformInput().PushKey(key, false); }
void HeadlessPlatform::TapKey(Key key) {
    PressKey(key);
    ReleaseKey(key);
}
void HeadlessPlatform::RepeatKey(Key key) { engineInstance->PlatformInput().PushKeyRepeat(key); }
void HeadlessPlatform::TypeText(std::string_view utf8) { engineInstance->PlatformInput().PushText(utf8); }
void HeadlessPlatform::PressMouseButton(int button) { engineInstance->PlatformInput().PushMouseButton(button, true); }
void HeadlessPlatform::ReleaseMouseButton(int button) {
    engineInstance->PlatformInput().PushMouseButton(button, false);
}
void HeadlessPlatform::MoveMouse(Vector2 position) { engineInstance->PlatformInput().PushMousePosition(position); }

std::filesystem::path HeadlessPlatform::UseTemporaryDataFolder() {
    if (!temporaryDataFolder.empty()) return temporaryDataFolder;
    std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        Log::Error("Could not create a temporary data folder under " + std::filesystem::temp_directory_path().string());
        return DataFolder::Path();
    }
    temporaryDataFolder = pattern;
    DataFolder::SetOverride(temporaryDataFolder);
    return temporaryDataFolder;
}

}  // namespace zimbly
