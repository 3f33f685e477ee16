#include "platform/desktop/DesktopPlatform.h"

#include "engine/Application.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "platform/desktop/KeyMap.h"
#include "platform/gles/PngFile.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <string>

extern char** environ;

namespace zimbly {

namespace {

// Set by Ctrl+C or a session ending (SIGINT, SIGTERM): the game leaves through its normal
// shutdown, as when the window is closed, instead of being cut off mid-frame.
volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

class GlfwContextHandOff final : public GlesRenderer::ContextHandOff {
public:
    explicit GlfwContextHandOff(GLFWwindow* window) : window(window) {}
    void Acquire() override { glfwMakeContextCurrent(window); }
    void Release() override { glfwMakeContextCurrent(nullptr); }

private:
    GLFWwindow* window;
};

DesktopPlatform* PlatformOf(GLFWwindow* window) {
    return static_cast<DesktopPlatform*>(glfwGetWindowUserPointer(window));
}

void AppendUtf8(std::string& out, unsigned codepoint) {
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) return;
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x110000) {
        out += static_cast<char>(0xF0 | (codepoint >> 18));
        out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
}

// Opens an address with the desktop's handler. The address is one argument of xdg-open, never
// part of a shell command, so no text in it can run anything.
void OpenInBrowser(std::string_view url) {
    std::string address(url);
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        Log::Warning("OpenURL: only http and https addresses are opened, not \"" + address + "\"");
        return;
    }
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("OpenURL: xdg-open is not available");
        return;
    }
    // xdg-open often hands the address on and exits at once, but without a desktop environment it
    // runs the browser itself and returns only when the browser closes: the frame loop must not
    // wait for it. A thread of its own collects it, so that no zombie is left behind.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

GLFWwindow* OpenWindow(const DesktopOptions& options, int creationApi) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    return glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
}

}  // namespace

DesktopPlatform::DesktopPlatform(const DesktopOptions& options) : options(options) {}

std::filesystem::path DesktopPlatform::DefaultFontFile() {
    const char* folder = std::getenv("ZIMBLY_ASSETS_DIR");
    if (folder && *folder) return std::filesystem::path(folder) / "ComicNeue-Bold.otf";
    if (std::filesystem::path installed = Application::InstalledDataFolder(); !installed.empty()) {
        return installed / "assets" / "ComicNeue-Bold.otf";
    }
    return std::filesystem::path(ZIMBLY_DEFAULT_ASSETS_DIR) / "ComicNeue-Bold.otf";
}

Result<std::unique_ptr<DesktopPlatform>> DesktopPlatform::Create(const DesktopOptions& options) {
    using Made = Result<std::unique_ptr<DesktopPlatform>>;
    if (options.fixedFrameTime && !(options.fixedFrameSeconds > 0 && options.fixedFrameSeconds <= kMaxFrameTime)) {
        return Made::Failure("the fixed frame time " + std::to_string(options.fixedFrameSeconds) +
                             " s is not above 0 and at most " + std::to_string(kMaxFrameTime) + " s");
    }
    // The game speaks the language of the desktop's messages until the player chooses another.
    Languages::SetSystemLocale(Languages::LocaleFromEnvironment([](const char* name) { return std::getenv(name); }));
    glfwSetErrorCallback([](int code, const char* text) {
        Log::Warning("Window: GLFW error " + std::to_string(code) + ": " + (text ? text : ""));
    });
    if (!glfwInit()) {
        const char* reason = nullptr;
        glfwGetError(&reason);
        return Made::Failure(std::string("no display to open a window on: ") + (reason ? reason : "GLFW does not start"));
    }

#ifdef M_TRIM_THRESHOLD
    // A software renderer allocates and frees its frame's working memory every frame; handing
    // it back to the system each time (glibc trims above 128 KiB) costs it page faults and
    // copies on every frame. Up to 64 MiB stays in the process to be used again.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(options));
    // The window itself never multisamples: whether smooth edges are affordable is known only once
    // the context tells which renderer it is, and a window cannot change its framebuffer then.
    // The renderer multisamples into a target of its own instead (GlesRenderer::Create). The
    // native context first (GLX on X11), then EGL.
    for (int api : {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API}) {
        if (!platform->window) platform->window = OpenWindow(options, api);
    }
    if (!platform->window) {
        glfwTerminate();
        return Made::Failure("the window does not open with an OpenGL ES 3.0 context");
    }
    glfwMakeContextCurrent(platform->window);
    // A software renderer (Mesa's llvmpipe without a graphics card, Xvfb) pays for every sample
    // of every pixel: smooth edges would cost it a steady 60 frames a second.
    std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    bool software = rendererName.find("llvmpipe") != std::string::npos ||
                    rendererName.find("softpipe") != std::string::npos ||
                    rendererName.find("SwiftShader") != std::string::npos;
    int samples = software ? 0 : std::max(options.samples, 0);
    if (software && options.samples > 0) {
        Log::Info("Window: software renderer " + rendererName + ", edges drawn without multisampling");
    }
    glfwSwapInterval(options.swapInterval);
    glfwSetWindowUserPointer(platform->window, platform.get());
    if (options.resizable) {
        glfwSetWindowSizeLimits(platform->window, kMinWidth, kMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
    }

    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " + rendererName);
    // The shaders compile and warm up on a thread of their own, with the context, while the
    // caller loads the first scene; the first frame takes the context back.
    platform->contextHandOff = std::make_unique<GlfwContextHandOff>(platform->window);
    platform->rendererInstance = GlesRenderer::CreateCompilingAside(
        options.fontFile.empty() ? DefaultFontFile() : options.fontFile, samples, *platform->contextHandOff);
    if (options.audio) platform->audioBackend = OpenAlAudio::Create();
    platform->videoBackend = std::make_unique<FfmpegVideo>(platform->audioBackend.get());
    platform->speechBackend = EspeakSpeech::Create(platform->audioBackend.get());

    Application::SetPlatform("Linux", DeviceType::Desktop);
    Application::SetOpenURLHandler(OpenInBrowser);
    platform->engineInstance = std::make_unique<Engine>();
    Engine& engine = *platform->engineInstance;
    engine.SetRenderer(platform->rendererInstance.get());
    engine.SetFontMetrics(&platform->rendererInstance->InterfaceFontMetrics());
    engine.SetAudioBackend(platform->audioBackend.get());
    if (platform->speechBackend) {
        engine.SetSpeechBackend(platform->speechBackend.get());
    } else {
        engine.SetSpeechBackend(&platform->silentSpeech);
    }
    int width = 0, height = 0;
    glfwGetFramebufferSize(platform->window, &width, &height);
    platform->OnFramebufferResized(width, height);
    platform->InstallCallbacks();
    stopRequested = 0;
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    return platform;
}

DesktopPlatform::~DesktopPlatform() {
    // The engine's components may still play sounds and hold meshes while they go; the GL
    // objects must be freed while the context exists.
    engineInstance.reset();
    rendererInstance.reset();
    videoBackend.reset();
    speechBackend.reset();
    audioBackend.reset();
    Application::SetOpenURLHandler(nullptr);
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
}

void DesktopPlatform::OnFramebufferResized(int width, int height) {
    framebufferWidth = std::max(width, 1);
    framebufferHeight = std::max(height, 1);
    engineInstance->SetScreenSize(framebufferWidth, framebufferHeight);
}

void DesktopPlatform::InstallCallbacks() {
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
        PlatformOf(w)->OnFramebufferResized(width, height);
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
        Key mapped = KeyFromGlfw(key);
        if (mapped == Key::None) return;
        // A held key's repeats are for text fields (a held backspace); the key stays held.
        InputState& input = PlatformOf(w)->engine().PlatformInput();
        if (action == GLFW_REPEAT) {
            input.PushKeyRepeat(mapped);
        } else {
            input.PushKey(mapped, action == GLFW_PRESS);
        }
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned codepoint) {
        std::string text;
        AppendUtf8(text, codepoint);
        if (!text.empty()) PlatformOf(w)->engine().PlatformInput().PushText(text);
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
        // GLFW numbers left, right, middle as 0, 1, 2, as the engine does.
        PlatformOf(w)->engine().PlatformInput().PushMouseButton(button, action == GLFW_PRESS);
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
        DesktopPlatform* platform = PlatformOf(w);
        // The cursor comes in window coordinates from the top; the game reads framebuffer pixels
        // from the bottom (they differ on high-density screens).
        int windowWidth = 1, windowHeight = 1;
        glfwGetWindowSize(w, &windowWidth, &windowHeight);
        double sx = static_cast<double>(platform->framebufferWidth) / std::max(windowWidth, 1);
        double sy = static_cast<double>(platform->framebufferHeight) / std::max(windowHeight, 1);
        platform->engine().PlatformInput().PushMousePosition(
            {static_cast<float>(x * sx), static_cast<float>(platform->framebufferHeight - y * sy)});
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double y) {
        PlatformOf(w)->engine().PlatformInput().PushScroll(static_cast<float>(y));
    });
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) { PlatformOf(w)->engine().Quit(); });
}

bool DesktopPlatform::RunFrame() {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    Clock::time_point began = Clock::now();
    glfwPollEvents();
    if (stopRequested || glfwWindowShouldClose(window) || engineInstance->QuitRequested()) return false;
    double now = glfwGetTime();
    float frameTime = options.fixedFrameTime ? options.fixedFrameSeconds : 1.0f / 60.0f;
    if (!options.fixedFrameTime && lastFrameAt >= 0) {
        frameTime = static_cast<float>(std::clamp(now - lastFrameAt, 0.0, static_cast<double>(kMaxFrameTime)));
    }
    lastFrameAt = now;
    Clock::time_point stepBegan = Clock::now();
    engineInstance->Step(frameTime);
    Clock::time_point stepEnded = Clock::now();
    if (!rendererInstance->Compiled()) return false;
    if (keepFrames) lastFrame = rendererInstance->ReadPixels(framebufferWidth, framebufferHeight);
    glfwSwapBuffers(window);
    // A steady 60 frames a second where the display does not pace the swap (no vertical sync, a
    // virtual display): the rest of the frame's time is slept, not spent drawing frames no one sees.
    if (options.swapInterval > 0 && !options.fixedFrameTime) {
        std::this_thread::sleep_until(began + std::chrono::microseconds(16'400 * options.swapInterval));
    }
    Clock::time_point ended = Clock::now();
    timings.frames += 1;
    timings.frameSeconds += seconds(ended - began);
    timings.stepSeconds += seconds(stepEnded - stepBegan);
    timings.drawSeconds += rendererInstance->LastDrawSeconds();
    timings.showSeconds += seconds(ended - stepEnded);
    return !engineInstance->QuitRequested();
}

void DesktopPlatform::SetAudioBackend(AudioBackend* backend) {
    engineInstance->SetAudioBackend(backend ? backend : audioBackend.get());
}

int DesktopPlatform::Run() {
    while (RunFrame()) {
    }
    return 0;
}

Status DesktopPlatform::SaveScreenshot(const std::filesystem::path& file) const {
    if (lastFrame.empty()) return Status::Failure("no frame kept to save (KeepFramePixels before RunFrame)");
    return WritePng(file, framebufferWidth, framebufferHeight, lastFrame);
}

}  // namespace zimbly
