#pragma once

#include "engine/Engine.h"
#include "engine/Result.h"
#include "platform/desktop/FfmpegVideo.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/desktop/EspeakSpeech.h"
#include "platform/openal/OpenAlAudio.h"

#include <filesystem>
#include <memory>
#include <string>

struct GLFWwindow;

namespace zimbly {

// Where the time of the frames went, summed since the platform started (for the figures of a
// benchmark run: frame rate, drawing time, the game logic's share).
struct FrameTimings {
    int frames = 0;
    double frameSeconds = 0;  // the whole RunFrame: events, step, showing the frame
    double stepSeconds = 0;   // Engine::Step, drawing included
    double drawSeconds = 0;   // the renderer's part of the step
    double showSeconds = 0;   // swapping the buffers, where a software renderer finishes drawing
};

struct DesktopOptions {
    // A hidden window of exactly this size, without sound or multisampling, stepping fixed frames:
    // what the drawing tests draw into, the same picture on every run.
    static DesktopOptions Offscreen(int width, int height) {
        DesktopOptions options;
        options.width = width;
        options.height = height;
        options.visible = false;
        options.resizable = false;
        options.audio = false;
        options.samples = 0;
        options.fixedFrameTime = true;
        return options;
    }

    std::string title = "Zimbly";
    int width = 1280;
    int height = 720;
    // A window for playing can be resized down to the smallest size the interface is laid out for;
    // a window for a screenshot keeps exactly the size asked for.
    bool resizable = true;
    bool visible = true;
    bool audio = true;
    // Multisampling smooths the edges of the tiles; 0 turns it off. A software renderer always
    // draws without it.
    int samples = 4;
    // Frames of exactly `fixedFrameSeconds` instead of the real clock, so that a screenshot after
    // N frames always shows the same moment and a recording gets one game frame per video frame.
    bool fixedFrameTime = false;
    float fixedFrameSeconds = 1.0f / 60.0f;
    // The interface's rounded font (empty: DefaultFontFile()).
    std::filesystem::path fontFile;
    // 1 waits for the display's refresh (a steady 60 frames a second); 0 draws as fast as it can.
    int swapInterval = 1;
};

// The game in a desktop window: a GLFW window with an OpenGL ES 3.0 context, the engine stepped
// once per displayed frame, keys, mouse buttons, the pointer and typed text fed into its Input,
// sound through OpenAL. A touch screen reaches the game as the pointer the system emulates from it.
//
//     auto platform = DesktopPlatform::Create(options);
//     platform->engine().LoadScene("Splash");
//     return platform->Run();
class DesktopPlatform {
public:
    // The longest frame time the game ever sees: after a stall (a window drag, a slow disk) the
    // game slows down instead of jumping ahead.
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr int kMinWidth = 1024;
    static constexpr int kMinHeight = 600;

    // $ZIMBLY_ASSETS_DIR/ComicNeue-Bold.otf when set, else the installed one (share/zimbly/assets),
    // else the copy the build made.
    static std::filesystem::path DefaultFontFile();
    // Fails with a readable reason when there is no display or no OpenGL ES 3.0.
    static Result<std::unique_ptr<DesktopPlatform>> Create(const DesktopOptions& options);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    Engine& engine() { return *engineInstance; }
    GlesRenderer& renderer() { return *rendererInstance; }
    bool HasAudio() const { return audioBackend != nullptr; }
    // The engine plays into `backend` instead of the speakers (a recording's mixer); nullptr puts
    // the platform's own back (none without an audio device). The backend must outlive its use.
    void SetAudioBackend(AudioBackend* backend);

    // Runs frames until the window is closed or the game quits; returns the exit code.
    int Run();
    // One frame: events, Engine::Step (which draws), then the frame is shown. Returns false once
    // the window should close or the game has quit.
    bool RunFrame();
    // Screenshots need the pixels of a frame before it is shown: turn this on before the RunFrame
    // whose picture SaveScreenshot is to write.
    void KeepFramePixels(bool keep) { keepFrames = keep; }
    // The frame drawn last with KeepFramePixels on: FramebufferWidth() x FramebufferHeight()
    // RGBA pixels, opaque, rows from the TOP (as image and video files want them); empty before.
    const std::vector<std::uint8_t>& FramePixels() const { return lastFrame; }
    // Writes the frame drawn last (with KeepFramePixels on) as a PNG image.
    Status SaveScreenshot(const std::filesystem::path& file) const;
    // Why the window cannot draw (its shaders did not compile), or success. RunFrame returns
    // false at the first frame when it cannot.
    Status DrawingStatus() { return rendererInstance->Compiled(); }
    int FramebufferWidth() const { return framebufferWidth; }
    const FrameTimings& Timings() const { return timings; }
    int FramebufferHeight() const { return framebufferHeight; }

private:
    explicit DesktopPlatform(const DesktopOptions& options);
    void InstallCallbacks();
    void OnFramebufferResized(int width, int height);

    DesktopOptions options;
    GLFWwindow* window = nullptr;
    // Declared in this order so that the engine goes before the renderer and the audio it uses,
    // and all of them before the window's context.
    std::unique_ptr<OpenAlAudio> audioBackend;
    // espeak-ng, or silence when it has no voice; it reads on a stream of audioBackend's.
    std::unique_ptr<EspeakSpeech> speechBackend;
    SilentSpeech silentSpeech;
    // The process's video backend while the window lives; the interface draws its pictures.
    std::unique_ptr<FfmpegVideo> videoBackend;
    // Hands the window's context to the renderer's compiling thread and back.
    std::unique_ptr<GlesRenderer::ContextHandOff> contextHandOff;
    std::unique_ptr<GlesRenderer> rendererInstance;
    std::unique_ptr<Engine> engineInstance;
    int framebufferWidth = 0, framebufferHeight = 0;
    double lastFrameAt = -1;
    // The last frame's pixels, read before the buffers are swapped (the back buffer is undefined
    // afterwards).
    std::vector<std::uint8_t> lastFrame;
    bool keepFrames = false;
    FrameTimings timings;
};

}  // namespace zimbly
