#include "platform/web/WebPlatform.h"

#include "engine/Application.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/web/WebHttp.h"
#include "platform/web/WebVideo.h"
#include "platform/web/WebKeys.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Whether the browser draws WebGL in software (SwiftShader without a graphics card, as in
// headless Chromium): the edges are then drawn without multisampling. The renderer's real name
// is only known through the debug extension; without it the browser is taken at its word.
EM_JS(int, ZimblyWebGlIsSoftware, (), {
    var canvas = document.createElement('canvas');
    var gl = canvas.getContext('webgl2');
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /SwiftShader|llvmpipe|softpipe/i.test(name) ? 1 : 0;
});

// A new tab, without a handle back to the game's page.
// The browser's preferred language ("fr-FR"); English when it gives none.
EM_JS(void, ZimblyBrowserLanguage, (char* into, int size), {
    var language = (typeof navigator !== 'undefined' && navigator.language) ? navigator.language : "en";
    stringToUTF8(language, into, size);
});

EM_JS(void, ZimblyOpenInNewTab, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});

// A touch screen without a fine pointer (a tablet, a phone) is a handheld device.
EM_JS(int, ZimblyIsHandheld, (), {
    return (navigator.maxTouchPoints > 0 && window.matchMedia && !window.matchMedia('(pointer: fine)').matches) ? 1 : 0;
});

// A tablet's on-screen keyboard opens only for a text element of the page that takes the focus
// during a tap; the game's fields are drawn on the canvas. So a hidden input of the page takes
// the focus while a drawn field has the keyboard, and what the on-screen keyboard changes in it
// (characters, a word its suggestions replace, a deletion) is handed to the game as typed text
// and Backspaces ("\b" in the queue). A real keyboard's keys are the window's key events, which
// the game takes and prevents, so that they never reach the input as well. The input keeps a
// space before the caret, so that Backspace on an empty field still has something to delete.
EM_JS(void, ZimblyKeyboardInstall, (), {
    var input = document.createElement("input");
    input.id = "zimbly-keyboard";
    input.type = "text";
    input.tabIndex = -1;
    ["autocomplete", "autocorrect", "autocapitalize"].forEach(function(name) { input.setAttribute(name, "off"); });
    input.spellcheck = false;
    input.setAttribute("aria-hidden", "true");
    // 16 px: a smaller text makes a phone zoom the page when it takes the focus.
    input.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;" +
                          "margin:0;font-size:16px;pointer-events:none;caret-color:transparent;";
    document.body.appendChild(input);
    var queue = Module.zimblyTyped = [];
    var kept = " ";
    input.zimblyReset = function() { input.value = kept = " "; input.setSelectionRange(1, 1); };
    input.addEventListener("input", function() {
        var before = Array.from(kept), now = Array.from(input.value);
        var same = 0;
        while (same < before.length && same < now.length && before[same] === now[same]) ++same;
        for (var i = same; i < before.length; ++i) queue.push("\b");
        if (now.length > same) queue.push(now.slice(same).join(""));
        kept = input.value;
        if (now.length === 0) input.zimblyReset();
    });
});
EM_JS(void, ZimblyKeyboardShow, (), {
    var input = document.getElementById("zimbly-keyboard");
    if (!input || document.activeElement === input) return;
    input.zimblyReset();
    input.focus({preventScroll: true});
});
EM_JS(void, ZimblyKeyboardHide, (const char* canvas), {
    var input = document.getElementById("zimbly-keyboard");
    if (input && document.activeElement === input) input.blur();
    var target = document.querySelector(UTF8ToString(canvas));
    if (target) target.focus({preventScroll: true});
});
// The queue's bytes (UTF-8) and their taking: the game copies them out between two frames.
EM_JS(int, ZimblyKeyboardQueued, (), {
    var queue = Module.zimblyTyped;
    if (!queue || queue.length === 0) return 0;
    Module.zimblyTypedText = queue.join("");
    queue.length = 0;
    return lengthBytesUTF8(Module.zimblyTypedText);
});
EM_JS(void, ZimblyKeyboardTake, (char* into, int size), {
    stringToUTF8(Module.zimblyTypedText, into, size + 1);
    Module.zimblyTypedText = "";
});

namespace zimbly {

namespace {

WebPlatform* PlatformOf(void* user) { return static_cast<WebPlatform*>(user); }

void OpenUrl(std::string_view url) {
    std::string address(url);
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        Log::Warning("OpenURL: only http and https addresses are opened, not \"" + address + "\"");
        return;
    }
    ZimblyOpenInNewTab(address.c_str());
}

}  // namespace

WebPlatform::WebPlatform(const WebOptions& options) : options(options) {}

Result<std::unique_ptr<WebPlatform>> WebPlatform::Create(const WebOptions& options) {
    using Made = Result<std::unique_ptr<WebPlatform>>;
    std::unique_ptr<WebPlatform> platform(new WebPlatform(options));

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    // The renderer multisamples into a target of its own where that is affordable.
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    platform->context = emscripten_webgl_create_context(options.canvas.c_str(), &attributes);
    if (platform->context <= 0) return Made::Failure("this browser has no WebGL 2");
    emscripten_webgl_make_context_current(platform->context);

    const bool software = ZimblyWebGlIsSoftware() != 0;
    const int samples = software ? 0 : std::max(options.samples, 0);
    if (software) Log::Info("Window: software WebGL, edges drawn without multisampling");
    auto renderer = GlesRenderer::Create(options.fontFile, samples);
    if (!renderer) return Made::Failure("the renderer does not start: " + renderer.error());
    platform->rendererInstance = std::move(*renderer);
    platform->httpBackend = std::make_unique<WebHttp>();
    platform->videoBackend = std::make_unique<WebVideo>();

    // The game speaks the browser's language until the player chooses another.
    char language[64] = {};
    ZimblyBrowserLanguage(language, sizeof language);
    Languages::SetSystemLocale(language);
    Application::SetPlatform("WebGL", ZimblyIsHandheld() ? DeviceType::Handheld : DeviceType::Desktop);
    Application::SetOpenURLHandler(OpenUrl);
    platform->engineInstance = std::make_unique<Engine>();
    Engine& engine = *platform->engineInstance;
    engine.SetRenderer(platform->rendererInstance.get());
    engine.SetSpeechBackend(&platform->speechBackend);
    engine.SetFileChooserBackend(&platform->fileChooser);
    // The text fields place their caret and scroll by the widths the font is drawn at.
    engine.SetFontMetrics(&platform->rendererInstance->InterfaceFontMetrics());
    platform->FitCanvas();
    platform->InstallCallbacks();
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return platform;
}

WebPlatform::~WebPlatform() {
    emscripten_cancel_main_loop();
    engineInstance.reset();
    rendererInstance.reset();
    audioBackend.reset();
    httpBackend.reset();
    Application::SetOpenURLHandler(nullptr);
    if (context > 0) emscripten_webgl_destroy_context(context);
}

void WebPlatform::StartAudioOnGesture() {
    if (audioTried) return;
    audioTried = true;
    // Made inside the gesture's event, so that the browser lets its audio context play.
    std::unique_ptr<OpenAlAudio> audio = OpenAlAudio::Create();
    if (!audio) {
        Log::Warning("Sound: the browser gives no audio output; the game plays silently");
        return;
    }
    audioBackend = std::move(audio);
    engineInstance->SetAudioBackend(audioBackend.get());
}

void WebPlatform::FitCanvas() {
    double width = 0, height = 0;
    emscripten_get_element_css_size(options.canvas.c_str(), &width, &height);
    cssWidth = std::max(width, 1.0);
    cssHeight = std::max(height, 1.0);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.25);
    const int pixelsWide = std::max(static_cast<int>(std::lround(cssWidth * ratio)), 1);
    const int pixelsHigh = std::max(static_cast<int>(std::lround(cssHeight * ratio)), 1);
    if (pixelsWide == canvasWidth && pixelsHigh == canvasHeight) return;
    canvasWidth = pixelsWide;
    canvasHeight = pixelsHigh;
    emscripten_set_canvas_element_size(options.canvas.c_str(), canvasWidth, canvasHeight);
    engineInstance->SetScreenSize(canvasWidth, canvasHeight);
}

Vector2 WebPlatform::ToScreen(double cssX, double cssY) const {
    const double sx = canvasWidth / cssWidth, sy = canvasHeight / cssHeight;
    return {static_cast<float>(cssX * sx), static_cast<float>(canvasHeight - cssY * sy)};
}

Vector2 WebPlatform::ToCss(Vector2 screen) const {
    const double sx = cssWidth / canvasWidth, sy = cssHeight / canvasHeight;
    return {static_cast<float>(screen.x * sx), static_cast<float>((canvasHeight - screen.y) * sy)};
}

void WebPlatform::InstallCallbacks() {
    const char* canvas = options.canvas.c_str();
    // The canvas fills the window from its top left corner, so the window's coordinates are the
    // canvas's. A press counts on the canvas only (not on a message over it); a release or a move
    // anywhere still ends or moves a drag that began on it.
    auto mouse = [](int type, const EmscriptenMouseEvent* event, void* user) -> EM_BOOL {
        WebPlatform* platform = PlatformOf(user);
        InputState& input = platform->engine().PlatformInput();
        input.PushMousePosition(platform->ToScreen(event->clientX, event->clientY));
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
        platform->StartAudioOnGesture();
        // The browser numbers left, middle, right as 0, 1, 2; the engine left, right, middle.
        const int button = event->button == 1 ? 2 : event->button == 2 ? 1 : event->button;
        input.PushMouseButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
    };
    emscripten_set_mousedown_callback(canvas, this, true, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, mouse);

    // Each finger is a touch of its own; the default (scrolling, zooming, the mouse events the
    // browser would make up from the touches) is prevented.
    auto touch = [](int type, const EmscriptenTouchEvent* event, void* user) -> EM_BOOL {
        WebPlatform* platform = PlatformOf(user);
        const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                                 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                                 : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                                      : TouchPhase::Canceled;
        if (phase == TouchPhase::Began || phase == TouchPhase::Ended) platform->StartAudioOnGesture();
        // Inside the tap's own event, or the browser keeps its on-screen keyboard closed.
        if (phase == TouchPhase::Ended) {
            for (int i = 0; i < event->numTouches; ++i) {
                const EmscriptenTouchPoint& point = event->touches[i];
                if (point.isChanged) platform->ShowKeyboardOverField(platform->ToScreen(point.targetX, point.targetY));
            }
        }
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            if (!point.isChanged) continue;
            platform->engine().PlatformInput().PushTouch(static_cast<int>(point.identifier), phase,
                                                         platform->ToScreen(point.targetX, point.targetY));
        }
        return EM_TRUE;
    };
    emscripten_set_touchstart_callback(canvas, this, true, touch);
    emscripten_set_touchmove_callback(canvas, this, true, touch);
    emscripten_set_touchend_callback(canvas, this, true, touch);
    emscripten_set_touchcancel_callback(canvas, this, true, touch);

    auto key = [](int type, const EmscriptenKeyboardEvent* event, void* user) -> EM_BOOL {
        WebPlatform* platform = PlatformOf(user);
        InputState& input = platform->engine().PlatformInput();
        const bool pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
        if (pressed) platform->StartAudioOnGesture();
        // What the on-screen keyboard typed before this key goes in first, in the order typed.
        platform->TakeOnScreenTyping();
        const Key mapped = KeyFromDomCode(event->code);
        bool handled = false;
        if (mapped != Key::None && !event->repeat) {
            input.PushKey(mapped, pressed);
            handled = true;
        }
        // A key that types a character: its text (the browser's `key` is that character).
        if (pressed && !event->ctrlKey && !event->metaKey && !event->altKey) {
            const std::string text = TypedText(event->key);
            if (!text.empty()) {
                input.PushText(text);
                handled = true;
            }
        }
        // The browser's own keys (reload, zoom, developer tools) keep working.
        return handled && !event->ctrlKey && !event->metaKey ? EM_TRUE : EM_FALSE;
    };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, key);
    ZimblyKeyboardInstall();
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, key);
}

void WebPlatform::RunFrame() {
    const double now = emscripten_get_now() / 1000.0;
    float frameTime = 1.0f / 60.0f;
    if (lastFrameAt >= 0) frameTime = static_cast<float>(std::clamp(now - lastFrameAt, 0.0, static_cast<double>(kMaxFrameTime)));
    lastFrameAt = now;
    FitCanvas();
    TakeOnScreenTyping();
    engineInstance->Step(frameTime);
    FollowKeyboardFocus();
}

void WebPlatform::ShowKeyboardOverField(Vector2 screen) {
    const Vector2 at = CanvasSpace::ForScreen(canvasWidth, canvasHeight).ToCanvas(screen);
    for (InputField* field : engineInstance->FindObjectsOfType<InputField>()) {
        const RectTransform* rect = field->GetComponent<RectTransform>();
        if (!field->interactable || !rect || !rect->CanvasBounds().Contains(at)) continue;
        ZimblyKeyboardShow();
        keyboardShown = true;
        framesWithoutField = 0;
        return;
    }
}

void WebPlatform::TakeOnScreenTyping() {
    const int size = ZimblyKeyboardQueued();
    if (size <= 0) return;
    std::string queued(static_cast<std::size_t>(size) + 1, '\0');
    ZimblyKeyboardTake(queued.data(), size);
    queued.resize(static_cast<std::size_t>(size));
    InputState& input = engineInstance->PlatformInput();
    std::size_t from = 0;
    for (std::size_t at = 0; at <= queued.size(); ++at) {
        if (at < queued.size() && queued[at] != '\b') continue;
        if (at > from) input.PushText(std::string_view(queued).substr(from, at - from));
        if (at < queued.size()) {
            input.PushKey(Key::Backspace, true);
            input.PushKey(Key::Backspace, false);
        }
        from = at + 1;
    }
}

void WebPlatform::FollowKeyboardFocus() {
    if (!keyboardShown) return;
    KeyboardTarget* focus = engineInstance->KeyboardFocus();
    const bool onField = focus && component_type::As<InputField>(focus);
    // The tap reaches the field a frame or two after the keyboard opened for it.
    framesWithoutField = onField ? 0 : framesWithoutField + 1;
    if (framesWithoutField > kFramesToTakeFocus) {
        ZimblyKeyboardHide(options.canvas.c_str());
        keyboardShown = false;
    }
}

void WebPlatform::Run() {
    emscripten_set_main_loop_arg([](void* user) { PlatformOf(user)->RunFrame(); }, this, 0, false);
}

}  // namespace zimbly
