// zimbly-web: the game on a web page (make web). Wiring only: the data folder from the browser's
// storage first, then the platform on the page's canvas, then the edition the page asks for: the
// school edition when the page hands the school server's settings (Module.zimblySchool, written
// into the page by the school server that served it), else the Sampler edition's course choice.
// The page (shell.html) shows what goes wrong through Module.zimblyEvent.
#include "editor/CommandTemplates.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/PictureFiles.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "engine/video/VideoBackend.h"
#include "menus/SceneNames.h"
#include "platform/web/WebPlatform.h"
#include "platform/web/WebStorage.h"
#include "presentation/GamePresentation.h"
#include "scenes/GameScenes.h"
#include "scenes/ReplayScene.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"

#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

EM_JS(void, ZimblyPageEvent, (const char* kind, const char* text), {
    if (Module.zimblyEvent) Module.zimblyEvent(UTF8ToString(kind), UTF8ToString(text));
});

// One setting of the school server the page was handed ("" when the page is the Sampler's).
EM_JS(int, ZimblySchoolSettingSize, (const char* name), {
    var school = Module.zimblySchool;
    var value = school ? school[UTF8ToString(name)] : undefined;
    return typeof value === "string" ? lengthBytesUTF8(value) : -1;
});
EM_JS(void, ZimblySchoolSettingCopy, (const char* name, char* into, int size), {
    stringToUTF8(Module.zimblySchool[UTF8ToString(name)], into, size + 1);
});

// The school server's answer for a teacher's replay of an attempt, which the page fetched with
// the teacher's session (-1 when the page is no replay).
EM_JS(int, ZimblyReplaySize, (), {
    return typeof Module.zimblyReplay === "string" ? lengthBytesUTF8(Module.zimblyReplay) : -1;
});
EM_JS(void, ZimblyReplayCopy, (char* into, int size), { stringToUTF8(Module.zimblyReplay, into, size + 1); });

namespace zimbly {
namespace {

constexpr const char* kContent = "/content";

std::unique_ptr<WebPlatform>& Platform() {
    static std::unique_ptr<WebPlatform> platform;
    return platform;
}

std::optional<std::string> SchoolSetting(const char* name) {
    const int size = ZimblySchoolSettingSize(name);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size) + 1, '\0');
    ZimblySchoolSettingCopy(name, value.data(), size);
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// The school server that served the page: its requests go back to the page's origin. Fails with
// a reason for the person who set the server up.
Status PrepareSchool() {
    using KeystileAsset::Keystile_LocalSettings;
    using KeystileAsset::Keystile_Security;
    const auto host = SchoolSetting("host");
    const auto scheme = SchoolSetting("scheme");
    const auto path = SchoolSetting("path");
    const auto key = SchoolSetting("publicKey");
    if (!host || !scheme || !path || !key) return Status::Failure("the page lacks the school server's settings");
    if (*scheme != "http://" && *scheme != "https://") return Status::Failure("the page's scheme is not http or https");
    if (Status ok = Keystile_LocalSettings::SetURLtoDomain(*host); !ok) return ok;
    if (Status ok = Keystile_LocalSettings::SetURLtoServer(*path); !ok) return ok;
    if (auto name = SchoolSetting("gameName"); name && !name->empty()) Keystile_LocalSettings::GameName = *name;
    Keystile_LocalSettings::PageScheme = *scheme;
    Keystile_Security::SetTextResourceReader([text = *key](std::string_view name) -> Result<std::string> {
        if (name == "PublicCertificate") return text;
        return Result<std::string>::Failure("no text resource \"" + std::string(name) + "\"");
    });
    std::string modulus, exponent;
    if (!Keystile_Security::readPublicCertificate(modulus, exponent)) {
        return Status::Failure("the school server handed the page no usable public key");
    }
    return Success();
}

std::optional<std::string> ReplayAnswer() {
    const int size = ZimblyReplaySize();
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size) + 1, '\0');
    ZimblyReplayCopy(value.data(), size);
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// A teacher's replay: the attempt's level and program and nothing else; the school server's
// requests are never set up, so nothing of it can reach the server.
Status StartReplay(Engine& engine, const std::string& answer) {
    auto attempt = ReadReplayAttempt(answer);
    if (!attempt) return Status::Failure(attempt.error());
    if (Status registered = RegisterReplayScene(engine, *attempt, std::string(kContent) + "/levels"); !registered) {
        return registered;
    }
    engine.LoadScene(replaySceneName);
    return Success();
}

void Start(Status storage) {
    auto made = WebPlatform::Create(WebOptions{});
    if (!made) {
        Log::Error("zimbly: " + made.error());
        ZimblyPageEvent("failed", made.error().c_str());
        return;
    }
    Platform() = std::move(*made);
    Engine& engine = Platform()->engine();
    Application::SetContentFolder(kContent);
    VideoFolder::SetPath(std::string(kContent) + "/video");
    PictureFiles::RegisterFolder(std::string(kContent) + "/video");
    RegisterCommandTemplates(engine.Templates());
    const auto replay = ReplayAnswer();
    const bool school = !replay && SchoolSetting("host").has_value();
    if (replay) {
        if (Status shown = StartReplay(engine, *replay); !shown) {
            Log::Error("zimbly: " + shown.error());
            ZimblyPageEvent("failed", shown.error().c_str());
            return;
        }
    } else if (school) {
        if (Status ready = PrepareSchool(); !ready) {
            Log::Error("zimbly: " + ready.error());
            ZimblyPageEvent("failed", ready.error().c_str());
            return;
        }
        RegisterSchoolScenes(engine);
        if (engine.Scenes().IndexOf(SceneNames::SchoolStart) >= 0) {
            engine.LoadScene(SceneNames::SchoolStart);
        } else {
            ZimblyPageEvent("notice", "The school edition's screens are not in this build yet.");
        }
    } else {
        RegisterGameScenes(engine);
        engine.LoadScene(SceneNames::SamplerSplash);
    }
    Platform()->Run();
    if (!storage) ZimblyPageEvent("storage-failed", storage.error().c_str());
    ZimblyPageEvent("started", replay ? "replay" : school ? "school" : "sampler");
}

// The school server's answers to the page's test entry, one a line, newest last.
std::string& SchoolTestJournal() {
    static std::string journal;
    return journal;
}

}  // namespace
}  // namespace zimbly

// For the page's browser tests, which press where things are drawn: the active scene, and where
// an active interface object (a name or a path, as Engine::Find takes it) is on the page, as
// "left top width height" in CSS pixels ("" when there is none). The children's names of an
// object, one a line.
extern "C" {

// Sends one request of the school protocol through the active scene's request component (made
// when the scene has none): "News" with no values, "Login" with a user name and a password, any
// other action with the values given one a line. Each answer adds a line to the journal that
// ZimblySchoolJournal returns: "ok" and the fields joined by "|", or "error" and the message.
EMSCRIPTEN_KEEPALIVE void ZimblySchoolRequest(const char* action, const char* values) {
    using zimbly::KeystileAsset::Keystile;
    using zimbly::KeystileAsset::Keystile_Manager;
    if (!zimbly::Platform()) return;
    zimbly::Engine& engine = zimbly::Platform()->engine();
    if (!Keystile::Manager()) engine.ActiveScene().CreateObject("Keystile")->AddComponent<Keystile_Manager>();
    const std::string name = action;
    auto success = [name](const std::vector<std::string>& fields) {
        std::string line = name + " ok";
        for (const std::string& field : fields) line += "|" + field;
        zimbly::SchoolTestJournal() += line + "\n";
        // What the login screen does with a login answer: the session from then on.
        if (name == "Login" && fields.size() > 1) {
            Keystile::Session().Session_id = fields[1];
            Keystile::Session().LoggedIn = true;
        }
    };
    auto failure = [name](const std::string& message) { zimbly::SchoolTestJournal() += name + " error " + message + "\n"; };
    std::vector<std::string> lines;
    std::string text = values;
    for (std::size_t at = 0; !text.empty();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (name == "News") {
        Keystile::Manager()->News(success, failure);
    } else if (name == "Login") {
        lines.resize(2);
        Keystile::Manager()->Login(lines[0], lines[1], success, failure);
    } else {
        Keystile_Manager::Values datas(lines.begin(), lines.end());
        Keystile::Manager()->ExecuteOnServer(name, success, failure, std::move(datas));
    }
}

// Opens a scene of the build by its name (the benchmark's large level); "" when there is one of
// that name, else why not.
EMSCRIPTEN_KEEPALIVE const char* ZimblyLoadScene(const char* name) {
    static std::string refusal;
    refusal.clear();
    if (!zimbly::Platform()) {
        refusal = "the game has not started";
    } else if (zimbly::Platform()->engine().Scenes().IndexOf(name) < 0) {
        refusal = std::string("no scene ") + name;
    } else {
        zimbly::Platform()->engine().LoadScene(name);
    }
    return refusal.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ZimblySchoolJournal() { return zimbly::SchoolTestJournal().c_str(); }

EMSCRIPTEN_KEEPALIVE const char* ZimblyActiveScene() {
    static std::string name;
    name = zimbly::Platform() ? zimbly::Platform()->engine().ActiveSceneName() : "";
    return name.c_str();
}

namespace {

// A path from a root object ("Canvas/Level Buttons/Slide1"), else an object found by its name and
// a path below it ("Commands/Forward Command/Button").
zimbly::GameObject* FindForPage(const std::string& path) {
    zimbly::Engine& engine = zimbly::Platform()->engine();
    if (zimbly::GameObject* found = engine.Find(path)) return found;
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return nullptr;
    zimbly::GameObject* top = engine.Find(path.substr(0, slash));
    return top ? top->Find(path.substr(slash + 1)) : nullptr;
}

// "left top width height" of an active object's rectangle in CSS pixels, "" when it has none.
void CssBounds(zimbly::GameObject* object, std::string& where) {
    where.clear();
    zimbly::Engine& engine = zimbly::Platform()->engine();
    const zimbly::RectTransform* rect = object ? object->GetComponent<zimbly::RectTransform>() : nullptr;
    if (!rect || !object->ActiveInHierarchy()) return;
    const zimbly::CanvasSpace space = zimbly::CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight());
    const auto bounds = rect->CanvasBounds();
    // Screen pixels count from the bottom; the page's from the top.
    const zimbly::Vector2 bottomLeft = zimbly::Platform()->ToCss(space.ToScreen({bounds.left, bounds.bottom}));
    const zimbly::Vector2 topRight = zimbly::Platform()->ToCss(space.ToScreen({bounds.right, bounds.top}));
    where = std::to_string(bottomLeft.x) + " " + std::to_string(topRight.y) + " " +
            std::to_string(topRight.x - bottomLeft.x) + " " + std::to_string(bottomLeft.y - topRight.y);
}

}  // namespace

EMSCRIPTEN_KEEPALIVE const char* ZimblyLocate(const char* path) {
    static std::string where;
    where.clear();
    if (zimbly::Platform()) CssBounds(FindForPage(path), where);
    return where.c_str();
}

// Where an active text showing exactly `shown` is drawn, as ZimblyLocate gives it: a button
// found by its caption, whatever the object is called.
EMSCRIPTEN_KEEPALIVE const char* ZimblyLocateText(const char* shown) {
    static std::string where;
    where.clear();
    if (!zimbly::Platform()) return where.c_str();
    for (zimbly::Text* text : zimbly::Platform()->engine().FindObjectsOfType<zimbly::Text>()) {
        if (text->text == shown) {
            CssBounds(&text->gameObject(), where);
            if (!where.empty()) break;
        }
    }
    return where.c_str();
}

// A text field as the child sees it: "focused" or "idle", a line, the text as drawn (dots in a
// password field, the placeholder while empty), a line, the text typed. "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* ZimblyField(const char* path) {
    static std::string field;
    field.clear();
    zimbly::GameObject* object = zimbly::Platform() ? FindForPage(path) : nullptr;
    auto* input = object && object->ActiveInHierarchy() ? object->GetComponent<zimbly::InputField>() : nullptr;
    if (input) field = std::string(input->isFocused() ? "focused" : "idle") + "\n" + input->Appearance().shown + "\n" + input->text;
    return field.c_str();
}

// The text an active object's Text shows ("" when it has none).
EMSCRIPTEN_KEEPALIVE const char* ZimblyText(const char* path) {
    static std::string text;
    text.clear();
    zimbly::GameObject* object = zimbly::Platform() ? FindForPage(path) : nullptr;
    if (object && object->ActiveInHierarchy()) {
        if (const auto* shown = object->GetComponent<zimbly::Text>()) text = shown->text;
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ZimblyChildren(const char* path) {
    static std::string names;
    names.clear();
    zimbly::GameObject* object = zimbly::Platform() ? FindForPage(path) : nullptr;
    if (!object) return names.c_str();
    for (zimbly::GameObject* child : object->Children()) {
        if (child->ActiveInHierarchy()) names += child->name + "\n";
    }
    return names.c_str();
}

}

int main() {
    // The game's shapes and pictures, before anything is drawn.
    zimbly::RegisterGamePresentation();
    zimbly::WebStorage::MountDataFolder(zimbly::Start);
    return 0;
}
