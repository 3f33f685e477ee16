#pragma once

// The school edition against the real school server in the same process: the server's
// SchoolService on a temporary SQLite database with a demo school, the game's request layer over
// the headless HTTP backend answered by that service on the game thread, and the game started on
// its first school screen. Tests drive it through the drawn screens with the pointer and keys.
//
//     testing::SchoolGame game;
//     ASSERT_TRUE(game.Start());
//     game.TypeInto("Username", "Ada Lovelace");   ...   game.Tap("Button");
//
// The demo school (all passwords are the user name followed by "-pass"):
//   "adalovelace"  a pupil of Class 1, whose class follows the easy course (2)
//   "gracehopper"  another pupil of Class 1
//   "teacher"      a teacher of the school
//   "admin"        an administrator of the school
//   "visitor"      a Trial account of Class 1
// The server ships the two built-in courses, 2 (easy) and 3 (hard).

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/Database.h"
#include "school_server/PasswordHasher.h"
#include "school_server/Schema.h"
#include "school_server/SchoolService.h"
#include "school_server/SchoolStore.h"
#include "scenes/GameScenes.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Security.h"
#include "server/SchoolProtocol.h"
#include "tests/engine/PointerScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zimbly::testing {

class SchoolGame {
public:
    using Fields = std::vector<std::string>;
    // Changes the fields of the server's answers to one action before the game reads them.
    using Rewrite = std::function<void(Fields& fields)>;

    static constexpr const char* pupil = "adalovelace";
    static constexpr const char* secondPupil = "gracehopper";
    static constexpr const char* teacher = "teacher";
    static constexpr const char* admin = "admin";
    static constexpr const char* trial = "visitor";
    static std::string PasswordOf(const std::string& username) { return username + "-pass"; }
    // What the transport reports while the server is stopped.
    static constexpr const char* stoppedReason = "Failed to connect to school.example port 443: Connection refused";

    static constexpr school::Seconds t0 = 1'760'000'000;
    static constexpr std::int64_t easyCourse = 2;
    static constexpr std::int64_t hardCourse = 3;

    SchoolGame() : folder(MakeFolder()) {
        Log::SetEcho(false);
        auto opened = school::Database::Open((folder / "school.db").string());
        if (!opened) {
            ADD_FAILURE() << opened.error();
            return;
        }
        db = std::move(*opened);
        Status migrated = school::Migrate(*db);
        EXPECT_TRUE(migrated.ok()) << migrated.error();
        store = std::make_unique<school::SchoolStore>(*db);
        EXPECT_TRUE(school::InstallBuiltinCourses(*store, t0).ok());
        schoolId = *store->AddSchool("Demo School", t0);
        classId = *store->AddClass(schoolId, "Class 1", easyCourse, t0);
        AddUser(pupil, school::Role::Student, classId);
        AddUser(secondPupil, school::Role::Student, classId);
        AddUser(teacher, school::Role::Teacher, std::nullopt);
        AddUser(admin, school::Role::Admin, std::nullopt);
        AddUser(trial, school::Role::Trial, classId);

        school::ServiceSettings settings;
        settings.passwordCost = school::PasswordHasher::Minimal();
        settings.concurrentHashes = 1;
        settings.now = [this] { return clock; };
        service = std::make_unique<school::SchoolService>(*store, Key(), settings);

        KeystileAsset::Keystile::Session().ClearSession();
        KeystileAsset::Keystile_LocalSettings::RestoreDefaults();
        EXPECT_TRUE(KeystileAsset::Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        const std::string certificate = Key().PublicCertificate();
        KeystileAsset::Keystile_Security::SetTextResourceReader(
            [certificate](std::string_view name) -> Result<std::string> {
                if (name == "PublicCertificate") return certificate;
                return Result<std::string>::Failure("no resource");
            });
        http.SetHandler([this](const HeadlessHttp::Request& request) { return Answer(request); });
        platform.UseTemporaryDataFolder();
    }

    ~SchoolGame() {
        KeystileAsset::Keystile::Session().ClearSession();
        KeystileAsset::Keystile_Security::SetTextResourceReader(nullptr);
        KeystileAsset::Keystile_LocalSettings::RestoreDefaults();
        Log::SetEcho(true);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    SchoolGame(const SchoolGame&) = delete;
    SchoolGame& operator=(const SchoolGame&) = delete;

    // Registers the school edition's scene list, opens its first screen, taps the button of
    // `players` players there and runs the frames the login screen takes to settle (a second: its
    // panels slide in). Whether the game state exists and the login screen is open.
    bool Start(int frames = 60, int players = 1) {
        RegisterSchoolScenes(engine());
        engine().LoadScene(SceneNames::SchoolStart);
        platform.Step();
        if (engine().ActiveSceneName() == SceneNames::PlayerSelect) {
            Tap(players == 2 ? "Two Players Button" : "One Player Button");
            if (!StepUntilScene(SceneNames::Initialise, 30)) return false;
        }
        platform.StepFrames(frames);
        return static_cast<bool>(GameManager::instance);
    }

    // While stopped every request fails as a transport failure, as an unreachable host does.
    void StopServer() { stopped = true; }
    void StartServer() { stopped = false; }
    bool Stopped() const { return stopped; }
    // The next answers to `action` pass through `rewrite` (decrypted with the game's own key
    // set, changed, framed again); nullptr ends it.
    void RewriteAnswers(const std::string& action, Rewrite rewrite) {
        if (rewrite) {
            rewrites[action] = std::move(rewrite);
        } else {
            rewrites.erase(action);
        }
    }

    // Simulated seconds each answer takes to arrive (a slow network).
    float answerDelaySeconds = 0;
    // The simulated server clock (sessions expire on it).
    school::Seconds clock = t0 + 3600;

    // Frames: one step, or until `done` or `maxFrames` frames.
    void Step(int frames = 1) { platform.StepFrames(frames); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            platform.Step();
        }
        return done();
    }
    // Steps until the active scene is `name`, and one frame more for it to start.
    bool StepUntilScene(const std::string& name, int maxFrames = 600) {
        const bool reached = StepUntil([&] { return engine().ActiveSceneName() == name; }, maxFrames);
        platform.Step();
        return reached;
    }

    GameObject* Find(std::string_view nameOrPath) const { return const_cast<SchoolGame*>(this)->engine().Find(nameOrPath); }
    // Where an object is drawn, in interface units.
    static Vector2 CentreOf(const GameObject* object) {
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    std::string TextOf(std::string_view nameOrPath) const {
        const GameObject* object = Find(nameOrPath);
        const Text* text = object ? object->GetComponent<Text>() : nullptr;
        return text ? text->text : "";
    }

    // The mouse on the drawn object: moves there, presses and releases, then `frames` frames.
    void Tap(std::string_view nameOrPath, int frames = 1) {
        GameObject* object = Find(nameOrPath);
        ASSERT_TRUE(object) << "nothing named " << nameOrPath;
        Tap(*object, frames);
    }
    void Tap(const GameObject& object, int frames = 1) { TapAt(CentreOf(&object), frames); }
    // The mouse at a point in interface units: a tap, or a drag pressed at `from` and released at `to`.
    void TapAt(Vector2 where, int frames = 1) {
        mouse.Tap(where);
        Step(frames);
    }
    void Drag(Vector2 from, Vector2 to, int frames = 1) {
        mouse.Drag(from, to);
        Step(frames);
    }
    // A tap on the field, then the text as the keyboard types it.
    void TypeInto(std::string_view nameOrPath, std::string_view typed) {
        Tap(nameOrPath);
        Type(typed);
    }
    void Type(std::string_view typed) {
        platform.TypeText(typed);
        platform.Step();
    }
    void Press(Key key) {
        platform.TapKey(key);
        platform.Step();
    }

    // The actions the game sent, in order.
    std::vector<std::string> ActionsSent() const {
        std::vector<std::string> actions;
        for (const auto& request : http.Requests()) actions.push_back(std::string(request.form.Get("Action").value_or("")));
        return actions;
    }

    Engine& engine() { return platform.engine(); }
    HeadlessPlatform& Platform() { return platform; }
    HeadlessHttp& Http() { return http; }
    school::SchoolStore& Store() { return *store; }
    std::int64_t SchoolId() const { return schoolId; }
    std::int64_t ClassId() const { return classId; }
    std::int64_t UserId(const std::string& username) { return (*store->FindUserByName(username))->id; }

    // The server's key pair, made once per process: RSA generation takes a while.
    static const KeystileAsset::SchoolProtocol::ServerKey& Key() {
        static const KeystileAsset::SchoolProtocol::ServerKey key =
            KeystileAsset::SchoolProtocol::ServerKey::Generate(2048).value();
        return key;
    }

private:
    static std::filesystem::path MakeFolder() {
        static std::atomic<int> counter{0};
        auto path = std::filesystem::temp_directory_path() /
                    ("zimbly_school_game_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A test process that died before its clean-up may have left a folder of this name, with a
        // school in its database; a later process given the same id must not start on it.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
        return path;
    }

    void AddUser(const std::string& username, school::Role role, std::optional<std::int64_t> inClass) {
        school::PasswordHasher hasher(1, school::PasswordHasher::Minimal());
        school::User user;
        user.username = username;
        user.role = role;
        user.classId = inClass;
        user.schoolId = schoolId;
        user.forename = username;
        user.passwordHash = *hasher.Hash(school::PasswordHasher::ClientForm(PasswordOf(username)));
        user.registered = t0;
        EXPECT_TRUE(store->AddUser(user).ok()) << username;
    }

    HeadlessHttp::Reply Answer(const HeadlessHttp::Request& request) {
        if (stopped) return HeadlessHttp::Reply::Failed(stoppedReason, answerDelaySeconds);
        std::string body = service->Handle(request.form, "127.0.0.1");
        const std::string action(request.form.Get("Action").value_or(""));
        if (auto found = rewrites.find(action); found != rewrites.end()) body = Rewritten(body, found->second);
        return HeadlessHttp::Reply{HttpAnswer::FromResponse(200, body), answerDelaySeconds, false};
    }

    // The answer decrypted with the key set the game holds now (the one the request carried),
    // its fields changed and framed again. A refusal ("ERROR: ...") passes unchanged.
    static std::string Rewritten(const std::string& body, const Rewrite& rewrite) {
        using namespace KeystileAsset;
        const std::string delimiter(Keystile_Security::delimitor);
        const auto at = body.find(delimiter);
        if (at == std::string::npos) return body;
        const Keystile_Session& session = Keystile::Session();
        auto keys = SchoolProtocol::KeySet::FromBase64(session.AES_Key, session.AES_IV);
        if (!keys) return body;
        auto text = keys->Decrypt(body.substr(at + delimiter.size()));
        if (!text) return body;
        Fields pieces;
        const std::string separator(Keystile_Security::separator);
        std::size_t from = 0;
        for (std::size_t next; (next = text->find(separator, from)) != std::string::npos; from = next + separator.size()) {
            pieces.push_back(text->substr(from, next - from));
        }
        const std::string token = text->substr(from);
        rewrite(pieces);
        return SchoolProtocol::FrameAnswer(*keys, pieces, token, body.substr(0, at));
    }

    std::filesystem::path folder;
    std::unique_ptr<school::Database> db;
    std::unique_ptr<school::SchoolStore> store;
    std::unique_ptr<school::SchoolService> service;
    std::int64_t schoolId = 0;
    std::int64_t classId = 0;
    bool stopped = false;
    std::map<std::string, Rewrite> rewrites;

    HeadlessHttp http;  // before the platform: it must outlive the engine's teardown
    HeadlessPlatform platform;
    PointerScript mouse{platform};
};

}  // namespace zimbly::testing
