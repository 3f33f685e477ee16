#pragma once

// The school edition's scenes against the real school server in the same process: the request
// layer over the headless HTTP backend, the server's service on a temporary SQLite database with
// the built-in courses and a school whose class plays the easy course (2). Accounts: "ann" a
// pupil of the class, "tess" a teacher, "ada" an administrator, "tim" a trial account of the
// class; each password is "pass" and the
// name. LogIn does what the login screen does with the answers, so a test starts
// where the level select would leave the child.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "game_state/ProgressRecords.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/GameScenes.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/Database.h"
#include "school_server/PasswordHasher.h"
#include "school_server/Schema.h"
#include "school_server/SchoolService.h"
#include "school_server/SchoolStore.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"
#include "server/SchoolProtocol.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::testing {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_UserRole;
using school::Role;
using school::Seconds;

class SchoolSceneTest : public ::testing::Test {
protected:
    static constexpr Seconds t0 = 1'700'000'000;
    // The easy course, as the server's built-in courses give it.
    static constexpr int easyCourse = 2;

    static const school::ServerKey& Key() {
        static const school::ServerKey key = school::ServerKey::Generate(2048).value();
        return key;
    }

    void SetUp() override {
        Log::SetEcho(false);
        const std::filesystem::path folder = platform.UseTemporaryDataFolder();
        auto opened = school::Database::Open((folder / "school.db").string());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db = std::move(*opened);
        ASSERT_TRUE(school::Migrate(*db).ok());
        store = std::make_unique<school::SchoolStore>(*db);
        ASSERT_TRUE(school::InstallBuiltinCourses(*store, t0).ok());
        const std::int64_t hill = *store->AddSchool("Hill", t0);
        const std::int64_t year3 = *store->AddClass(hill, "Year 3", easyCourse, t0);
        AddUser("ann", Role::Student, year3, hill);
        AddUser("tess", Role::Teacher, std::nullopt, hill);
        AddUser("ada", Role::Admin, std::nullopt, hill);
        AddUser("tim", Role::Trial, year3, hill);
        school::ServiceSettings settings;
        settings.passwordCost = school::PasswordHasher::Minimal();
        settings.now = [this] { return clock; };
        service = std::make_unique<school::SchoolService>(*store, Key(), settings);

        Keystile::Session().ClearSession();
        KeystileAsset::Keystile_LocalSettings::RestoreDefaults();
        ASSERT_TRUE(KeystileAsset::Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        KeystileAsset::Keystile_Security::SetTextResourceReader([](std::string_view name) -> Result<std::string> {
            if (name == "PublicCertificate") return Key().PublicCertificate();
            return Result<std::string>::Failure("no resource");
        });
        http.SetHandler([this](const HeadlessHttp::Request& request) {
            if (!serverRunning) return HeadlessHttp::Reply::Failed("Couldn't connect to server");
            return HeadlessHttp::Reply{HttpAnswer::FromResponse(200, service->Handle(request.form)), 0, false};
        });

        Engine& e = engine();
        RegisterLoaderTemplates(e);
        RegisterSchoolScenes(e);
        e.Scenes().Register("Boot", [](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            scene.CreateObject("Keystile")->AddComponent<Keystile_Manager>();
        });
        e.LoadScene("Boot");
        platform.Step();
        ASSERT_TRUE(GameManager::instance);
    }

    void TearDown() override {
        Keystile::Session().ClearSession();
        KeystileAsset::Keystile_Security::SetTextResourceReader(nullptr);
        KeystileAsset::Keystile_LocalSettings::RestoreDefaults();
        Log::SetEcho(true);
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }

    void AddUser(const std::string& name, Role role, std::optional<std::int64_t> classId, std::int64_t schoolId) {
        school::PasswordHasher hasher(1, school::PasswordHasher::Minimal());
        school::User user;
        user.username = name;
        user.role = role;
        user.classId = classId;
        user.schoolId = schoolId;
        user.passwordHash = *hasher.Hash(school::PasswordHasher::ClientForm("pass" + name));
        user.registered = t0;
        ASSERT_TRUE(store->AddUser(user).ok());
    }

    // One request through the request component of the scene open now; its answer, or its error.
    struct Answer {
        std::optional<std::vector<std::string>> fields;
        std::optional<std::string> error;
    };
    Answer Request(const std::string& action, Keystile_Manager::Values values) {
        auto answer = std::make_shared<Answer>();
        Keystile_Manager* requests = Keystile::Manager();
        EXPECT_TRUE(requests) << "no request component in " << engine().ActiveSceneName();
        if (!requests) return {};
        requests->ExecuteOnServer(
            action, [answer](const std::vector<std::string>& fields) { answer->fields = fields; },
            [answer](const std::string& error) { answer->error = error; }, std::move(values));
        EXPECT_TRUE(platform.RunUntil([&] { return answer->fields || answer->error; }, 10)) << action;
        return *answer;
    }

    // Logs in as the login screen does and loads the course and the results into the game state,
    // from the Boot scene; returns "GetData"'s position (field 1).
    std::string LogIn(const std::string& name) {
        engine().LoadScene("Boot");
        platform.Step();
        Keystile::Session().ClearSession();
        manager().ResetGame();
        auto login = std::make_shared<Answer>();
        Keystile::Manager()->Login(
            name, "pass" + name, [login](const std::vector<std::string>& fields) { login->fields = fields; },
            [login](const std::string& error) { login->error = error; });
        EXPECT_TRUE(platform.RunUntil([&] { return login->fields || login->error; }, 10));
        if (!login->fields) {
            ADD_FAILURE() << "login of " << name << ": " << login->error.value_or("no answer");
            return "";
        }
        const std::vector<std::string>& fields = *login->fields;
        auto& session = Keystile::Session();
        session.Session_id = fields.at(1);
        session.LoggedIn = true;
        for (const auto& [roleName, role] : EnumMembersOf(Keystile_UserRole{})) {
            if (roleName == fields.at(2)) session.Role = role;
        }
        manager().SetUsername(name);
        manager().SetIsStudent(session.Role == Keystile_UserRole::Student);
        manager().SetIsTeacher(session.Role == Keystile_UserRole::Teacher);
        manager().SetIsAdmin(session.Role == Keystile_UserRole::Admin);

        const Answer data = Request("GetData", {"1.0"});
        EXPECT_TRUE(data.fields) << data.error.value_or("");
        const std::string position = data.fields && data.fields->size() > 1 ? data.fields->at(1) : "";
        const Answer levels = Request("GetLevelData", {session.Role == Keystile_UserRole::Trial ? "1" : "0", "1.0", fields.at(2), ""});
        EXPECT_TRUE(levels.fields) << levels.error.value_or("");
        auto index = GetLevelDataSuccess(*levels.fields, position.empty() ? 0 : std::stoi(position),
                                         manager().LevelProgressList(), manager().TopicData());
        EXPECT_TRUE(index.ok());
        manager().SetLevelIndex(index.ok() ? *index : 0);
        const Answer results = Request("GetProgressData", {"1.0", ""});
        EXPECT_TRUE(results.fields) << results.error.value_or("");
        if (results.fields) {
            EXPECT_TRUE(GetProgressSuccess(*results.fields, manager().LevelProgressList()).ok());
        }
        manager().SetNumberOfOneStarsAllowed(1);
        manager().SetPoints(GetPoints(manager().LevelProgressList()));
        manager().isLoggedIn = manager().hasProgressLoaded = true;
        return position;
    }

    // The level at `index` through "LoadingGame", as a level button opens it.
    void OpenLevel(int index) {
        manager().SetLevelIndex(index);
        engine().LoadScene(SceneNames::LoadingGame);
        ASSERT_TRUE(platform.RunUntil([&] { return engine().ActiveSceneName() == LevelAt(index).LevelFilename; }, 5))
            << "level " << index << " did not open; at " << engine().ActiveSceneName();
        platform.RunSeconds(0.5f);
    }
    LevelProgress& LevelAt(int index) { return *manager().LevelProgressList().at(static_cast<std::size_t>(index)); }
    int LevelCount() { return static_cast<int>(manager().LevelProgressList().size()); }
    // The first level at or after `from` whose scene is a level of its own (not a topic page).
    int PlayableLevelFrom(int from) {
        for (int i = from; i < LevelCount(); ++i) {
            if (LevelAt(i).LevelFilename.find("Intro-") == std::string::npos) return i;
        }
        ADD_FAILURE() << "no level after " << from;
        return from;
    }

    // Active objects only: a hidden one is not found. "Popup/Button" is the child of the object
    // named first, wherever that stands.
    GameObject* Find(const std::string& name) {
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos) return engine().Find(name);
        GameObject* parent = engine().Find(name.substr(0, slash));
        return parent ? parent->Find(name.substr(slash + 1)) : nullptr;
    }
    Vector2 CentreOf(const std::string& name) {
        GameObject* object = Find(name);
        EXPECT_TRUE(object) << name << " is not shown";
        return object ? object->GetComponent<RectTransform>()->CanvasBounds().Centre() : Vector2{};
    }
    void TapOn(const std::string& name) {
        finger.Tap(CentreOf(name));
        platform.Step();
    }
    std::string TextOf(const std::string& path) {
        GameObject* object = Find(path);
        return object && object->GetComponent<Text>() ? object->GetComponent<Text>()->text : "";
    }

    // The values of every request of `action` posted so far, decrypted with the session's key set.
    std::vector<std::vector<std::string>> Sent(const std::string& action) {
        std::vector<std::vector<std::string>> found;
        auto keySet = KeystileAsset::SchoolProtocol::KeySet::FromBase64(Keystile::Session().AES_Key, Keystile::Session().AES_IV);
        if (!keySet) return found;
        for (const HeadlessHttp::Request& request : http.Requests()) {
            if (request.form.Get("Action").value_or("") != action) continue;
            auto info = KeystileAsset::SchoolProtocol::ReadEncryptedInfo(*keySet, request.form.Get("EncryptedInfo").value_or(""));
            if (info) found.push_back(info->values);
        }
        return found;
    }
    std::optional<school::User> StoredUser(const std::string& name) {
        auto found = store->FindUserByName(name);
        return found.ok() ? *found : std::nullopt;
    }

    HeadlessHttp http;  // before the platform: it must outlive the engine's teardown
    HeadlessPlatform platform;
    PointerScript finger{platform, 0};
    std::unique_ptr<school::Database> db;
    std::unique_ptr<school::SchoolStore> store;
    std::unique_ptr<school::SchoolService> service;
    Seconds clock = t0;
    bool serverRunning = true;
};

}  // namespace zimbly::testing
