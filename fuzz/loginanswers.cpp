// Any bytes as the school server's answers to the login screen, read by the game's own code: the
// request layer (Keystile_Manager: the HTTP outcome, error words, framing, decryption, the token)
// and the login screen (LoginScript: the session's fields, the role, the position and one-star
// allowance, the level list and the results, the course popup, the scene the flow opens).
// The login screen is opened afresh for each input, a user name and password are typed in and
// the login is sent; the n-th request the game posts gets the n-th answer of the input. Answers
// are separated by lines "==". Each answer's first byte chooses what it is:
//   '0': the body as it arrived;
//   '1': its lines are the answer's fields, framed and encrypted with the key set and token of
//        the request, as the server frames them (so that the fields reach the login screen);
//   '2': a failed exchange, the rest its reason;
//   '3': an HTTP status from the next three characters, the rest the body;
//   anything else: the whole answer as the body.
// A request after the last answer fails as an unreachable server does.
// When the course popup opens, its first course is chosen, which asks for the level list again.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TemplateRegistry.h"
#include "engine/ui/InputField.h"
#include "game_state/GameManager.h"
#include "menus/LoginScript.h"
#include "menus/MenuButton.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/GameScenes.h"
#include "scenes/LoginScene.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Security.h"
#include "server/SchoolProtocol.h"
#include "sound/SoundPlayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zimbly;
using namespace zimbly::KeystileAsset;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A level scene the answers may name (the Trial flow opens it when the game has it).
constexpr const char* knownLevel = "Sampler-Forward-Demo";

struct Game {
    std::vector<std::string> answers;
    std::size_t answered = 0;
    bool loginFramed = false;  // whether the answer to "Login" was framed with the right key set

    SchoolProtocol::ServerKey key = SchoolProtocol::ServerKey::Generate(2048).value();
    HeadlessHttp http;  // before the platform: it must outlive the engine's teardown
    HeadlessPlatform platform;

    Game() {
        Engine& engine = platform.engine();
        TemplateRegistry& templates = engine.Templates();
        GameManager::RegisterTemplate(templates);
        SoundPlayer::RegisterTemplate(templates);
        RegisterCoursePopup(templates, DemoSchoolCourses());
        engine.Scenes().Register(SceneNames::Initialise, BuildInitialise);
        // Where the flow goes next: empty stand-ins, so that a run ends where the login screen does.
        for (const char* name : {SceneNames::LoadingLevelSelect, SceneNames::IntroTemplate, knownLevel}) {
            engine.Scenes().Register(name, [](Scene&) {});
        }
        platform.UseTemporaryDataFolder();
        Require(Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        const std::string certificate = key.PublicCertificate();
        Keystile_Security::SetTextResourceReader([certificate](std::string_view name) -> Result<std::string> {
            if (name == "PublicCertificate") return certificate;
            return Result<std::string>::Failure("no resource");
        });
        http.SetRecording(false);
        http.SetHandler([this](const HeadlessHttp::Request& request) { return Answer(request); });
    }

    HeadlessHttp::Reply Answer(const HeadlessHttp::Request& request) {
        if (answered >= answers.size()) return HeadlessHttp::Reply::Failed("Failed to connect to school.example");
        const std::string& spec = answers[answered++];
        const std::string_view rest = spec.empty() ? std::string_view() : std::string_view(spec).substr(1);
        switch (spec.empty() ? '\0' : spec[0]) {
            case '0': return HeadlessHttp::Reply::Body(std::string(rest));
            case '1': {
                const Keystile_Session& session = Keystile::Session();
                auto keys = SchoolProtocol::KeySet::FromBase64(session.AES_Key, session.AES_IV);
                if (!keys) return HeadlessHttp::Reply::Body(std::string(rest));
                std::vector<std::string> fields;
                for (std::size_t from = 0; from <= rest.size();) {
                    const std::size_t end = std::min(rest.find('\n', from), rest.size());
                    fields.emplace_back(rest.substr(from, end - from));
                    from = end + 1;
                }
                if (request.form.Get("Action").value_or("") == "Login") loginFramed = true;
                return HeadlessHttp::Reply::Body(SchoolProtocol::FrameAnswer(*keys, fields, session.Session_token));
            }
            case '2': return HeadlessHttp::Reply::Failed(std::string(rest));
            case '3': {
                int status = 0;
                for (std::size_t i = 0; i < 3 && i < rest.size(); ++i) status = status * 10 + (rest[i] - '0') % 10;
                return {HttpAnswer::FromResponse(status, std::string(rest.substr(std::min<std::size_t>(3, rest.size())))), 0,
                        false};
            }
            default: return HeadlessHttp::Reply::Body(spec);
        }
    }

    Engine& engine() { return platform.engine(); }
};

Game& TheGame() {
    static Game* game = [] {
        Log::SetEcho(false);
        Log::SetSink([](const Log::Entry&) {});
        return new Game();
    }();
    return *game;
}

std::vector<std::string> SplitAnswers(std::string_view input) {
    std::vector<std::string> answers;
    constexpr std::string_view separator = "\n==\n";
    for (std::size_t from = 0; from <= input.size();) {
        const std::size_t at = std::min(input.find(separator, from), input.size());
        answers.emplace_back(input.substr(from, at - from));
        from = at + separator.size();
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& game = TheGame();
    game.answers = SplitAnswers(std::string_view(reinterpret_cast<const char*>(data), size));
    game.answered = 0;
    game.loginFramed = false;
    Keystile::Session().ClearSession();

    Engine& engine = game.engine();
    engine.LoadScene(SceneNames::Initialise);
    game.platform.Step();
    GameObject* button = engine.Find(LoginScript::buttonPath);
    Require(button != nullptr && engine.ActiveSceneName() == SceneNames::Initialise);
    LoginScript& login = *button->GetComponent<LoginScript>();
    login.inputUsername->text = "pupil1";
    login.inputPassword->text = "pass1word";
    login.Launch();

    // Each answer arrives at a frame boundary and is read a frame later; the flow has ended once
    // nothing new was asked for in a few frames.
    bool choseCourse = false;
    for (int frame = 0, quiet = 0; frame < 60 && quiet < 4; ++frame) {
        const std::size_t before = game.answered;
        game.platform.Step();
        if (engine.ActiveSceneName() != SceneNames::Initialise) break;
        if (!choseCourse) {
            if (GameObject* popup = engine.Find(LoginScript::coursePopupName)) {
                for (int i = 0; i < popup->ChildCount(); ++i) {
                    CourseSelect* course = popup->Child(i)->GetComponent<CourseSelect>();
                    // A button is ready once it has started (and found the login script).
                    if (course && popup->Child(i)->ActiveSelf() && course->loginScript) {
                        choseCourse = true;
                        course->SelectCourse();
                        break;
                    }
                }
            }
        }
        quiet = game.answered == before ? quiet + 1 : 0;
    }
    game.platform.Step();

    // Only an answer sealed with the request's own key set and token logs the game in.
    if (Keystile::Session().LoggedIn) Require(game.loginFramed);
    // The flow stays on the login screen or goes to a screen of the game, never elsewhere.
    const std::string scene = engine.ActiveSceneName();
    Require(scene == SceneNames::Initialise || scene == SceneNames::LoadingLevelSelect ||
            scene == SceneNames::IntroTemplate || scene == knownLevel);
    return 0;
}
