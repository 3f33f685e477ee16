#pragma once

#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/Result.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/web/WebFileChooser.h"
#include "platform/web/WebSpeech.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zimbly {

class WebHttp;
class WebVideo;

struct WebOptions {
    // The canvas of the page the game draws on (a CSS selector).
    std::string canvas = "#canvas";
    // The rounded font, preloaded into the page's file system.
    std::filesystem::path fontFile = "/assets/ComicNeue-Bold.otf";
    // Multisampling of the edges; the browser's software renderer always draws without it.
    int samples = 4;
};

// The game on a web page: a WebGL 2 context on the page's canvas (drawn by the OpenGL ES 3.0
// renderer the desktop uses too), the engine stepped on the browser's animation frames, the
// canvas kept at the window's size times the device's pixel ratio, mouse, fingers (each its own
// touch), keys and typed text fed into the engine's Input, sound through OpenAL from the first
// tap or key on (a browser starts sound only on a gesture), addresses opened in a new tab. The
// data folder lives in IndexedDB: WebStorage mounts it before the platform starts, and every
// atomic write is copied there.
//
//     auto platform = WebPlatform::Create(options);
//     platform->engine().LoadScene("SamplerSplash");
//     platform->Run();  // returns at once; the browser calls the frames
class WebPlatform {
public:
    static constexpr float kMaxFrameTime = 0.1f;

    // Fails with a readable reason when the browser has no WebGL 2 or the renderer cannot start.
    static Result<std::unique_ptr<WebPlatform>> Create(const WebOptions& options);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Engine& engine() { return *engineInstance; }
    // Hands the frames to the browser's animation frames; the platform must live on (the page
    // keeps it while it is open).
    void Run();
    // One frame: the canvas's size, Engine::Step (which draws). The browser shows it.
    void RunFrame();

private:
    explicit WebPlatform(const WebOptions& options);
    void InstallCallbacks();
    void FitCanvas();
    // The first gesture starts the sound.
    void StartAudioOnGesture();
    // The on-screen keyboard (a hidden input of the page) while a drawn text field has the
    // keyboard: opened by a tap that ends on a field, closed once no field has it.
    void FollowKeyboardFocus();
    static constexpr int kFramesToTakeFocus = 10;

public:
    // For the event callbacks: canvas pixels from the bottom for a point in CSS pixels from the top.
    Vector2 ToScreen(double cssX, double cssY) const;
    // The other way: CSS pixels from the top of the page for screen pixels from the bottom.
    Vector2 ToCss(Vector2 screen) const;
    // For the touch callback, inside the tap's event: opens the on-screen keyboard when the
    // finger was lifted over a drawn text field.
    void ShowKeyboardOverField(Vector2 screen);
    // What the on-screen keyboard typed since, into the engine's Input (each frame, and before a key).
    void TakeOnScreenTyping();

private:
    WebOptions options;
    int context = 0;
    std::unique_ptr<AudioBackend> audioBackend;
    WebSpeech speechBackend;
    WebFileChooser fileChooser;
    std::unique_ptr<WebHttp> httpBackend;
    std::unique_ptr<WebVideo> videoBackend;
    std::unique_ptr<GlesRenderer> rendererInstance;
    std::unique_ptr<Engine> engineInstance;
    int canvasWidth = 0, canvasHeight = 0;
    double cssWidth = 1, cssHeight = 1;
    double lastFrameAt = -1;
    bool audioTried = false;
    bool keyboardShown = false;
    int framesWithoutField = 0;
};

}  // namespace zimbly
