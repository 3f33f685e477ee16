// The class administration screen against the real school server in the same process: the
// teacher's taps and typing on the drawn fields and buttons, the registrations they send, and
// the pupils logging in afterwards.
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/Helpers.h"
#include "menus/RegisterScript.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/ClassAdministrationScene.h"
#include "scenes/GameScenes.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/SchoolService.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"
#include "tests/engine/PointerScript.h"
#include "tests/school_server/StorageBackends.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zimbly {
namespace {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_LocalSettings;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_Security;
using school::PasswordHasher;
using school::Role;
using Row = RegisterScript::Row;

// The service's clock returns this same value throughout, so no time passes for the server during
// a test.
constexpr school::Seconds t0 = 1'700'000'000;

// Generated on the first call and then shared by the tests of this process. The service and the
// certificate given to the game must come from the same key, or the two could not understand each
// other. A function of this name does not get in the way of Key::End below, because name lookup
// before :: ignores functions.
const school::ServerKey& Key() {
    static const school::ServerKey key = school::ServerKey::Generate(2048).value();
    return key;
}

// A class as a school office exports it: a header with more columns than the game reads, a
// byte-order mark, CRLF lines, quoted names.
std::string OfficeExport() {
    std::string csv = "\xEF\xBB\xBF" "UPN,Legal Surname,Legal Forename,Year\r\n";
    // Surname first, then forename, thirty in all. The fourth has no surname and must be skipped,
    // the third needs its quotes removed, and the last but one has a comma inside its quotes that
    // must not split the field.
    const char* names[][2] = {
        {"Lovelace", "Ada"}, {"Turing", "Alan"}, {"\"Brown\"", "\"D'Arcy Jo\""}, {"", "Zed"},
        {"Hopper", "Grace"}, {"Noether", "Emmy"}, {"Curie", "Marie"}, {"Franklin", "Rosalind"},
        {"Meitner", "Lise"}, {"Germain", "Sophie"}, {"Herschel", "Caroline"}, {"Ride", "Sally"},
        {"Jemison", "Mae"}, {"Goodall", "Jane"}, {"Carson", "Rachel"}, {"McClintock", "Barbara"},
        {"Hodgkin", "Dorothy"}, {"Johnson", "Katherine"}, {"Vaughan", "Dorothy"}, {"Jackson", "Mary"},
        {"Hamilton", "Margaret"}, {"Liskov", "Barbara"}, {"Wing", "Jeannette"}, {"Goldwasser", "Shafi"},
        {"Allen", "Frances"}, {"Sammet", "Jean"}, {"Bartik", "Jean"}, {"Clarke", "Joan"},
        {"\"O'Neil, Jr\"", "Sean"}, {"Karp", "Ada"}};
    int upn = 1;
    for (const auto& [surname, forename] : names) {
        csv += "A" + std::to_string(upn++) + "," + surname + "," + forename + ",3\r\n";
    }
    return csv;
}

// Joins the game and the school server in one process. A request from the game reaches the
// HeadlessHttp handler, which passes its form to SchoolService and returns the answer after a
// short delay, so a test can look at the screen, the posted requests and the database side by
// side.
class ClassAdministrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        platform.UseTemporaryDataFolder();
        db = scratch.Open();
        ASSERT_TRUE(db);
        // The tables must exist before the store is used. A failed ASSERT in SetUp also keeps the
        // test body from running on a half-built fixture.
        ASSERT_TRUE(school::Migrate(*db).ok());
        store = std::make_unique<school::SchoolStore>(*db);
        ASSERT_TRUE(school::InstallBuiltinCourses(*store, t0).ok());
        hill = *store->AddSchool("Hill", t0);
        const std::int64_t vale = *store->AddSchool("Vale", t0);
        classA = *store->AddClass(hill, "Year 3", 2, t0);
        // A class the teacher's school does not own, for the refusal that concerns the whole run.
        otherSchoolsClass = *store->AddClass(vale, "Year 5", 2, t0);
        // The teacher belongs to Hill and to no class.
        Add("tess", Role::Teacher, std::nullopt, hill);
        school::ServiceSettings settings;
        // The tests hash dozens of passwords, so the cost setting decides much of their running
        // time. Add uses the same one.
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [] { return t0; };
        service = std::make_unique<school::SchoolService>(*store, Key(), settings);

        // Session and local settings are static state that outlives a test, so they are reset here
        // as well as in TearDown.
        Keystile::Session().ClearSession();
        Keystile_LocalSettings::RestoreDefaults();
        ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        // The game asks for its certificate by this name. Other names get a failure instead of an
        // empty text.
        Keystile_Security::SetTextResourceReader([](std::string_view name) -> Result<std::string> {
            if (name == "PublicCertificate") return Key().PublicCertificate();
            return Result<std::string>::Failure("no resource");
        });
        http.SetHandler([this](const HeadlessHttp::Request& request) {
            // Read anew at each request, so a test can take the server down in the middle of a
            // run. The failure arrives after 0.1 seconds, which the pause test subtracts again.
            if (serverDown) return HeadlessHttp::Reply::Failed("Couldn't connect to server", 0.1f);
            // The HTTP status is 200 even when the service refuses something; a refusal is told in
            // the body, and a transport failure is the separate case above.
            return HeadlessHttp::Reply{HttpAnswer::FromResponse(200, service->Handle(request.form)), 0.05f, false};
        });

        ASSERT_TRUE(testing::BootGame(platform));
        RegisterSchoolScenes(engine());
        // A scene with nothing but the request manager, so that LogIn can send requests without a
        // login screen.
        engine().Scenes().Register("Requests", [](Scene& scene) {
            scene.CreateObject("Keystile")->AddComponent<Keystile_Manager>();
        });
    }
    void TearDown() override {
        Keystile::Session().ClearSession();
        Keystile_Security::SetTextResourceReader(nullptr);
        Keystile_LocalSettings::RestoreDefaults();
        Log::SetEcho(true);
    }

    Engine& engine() { return platform.engine(); }
    // Writes the user straight into the store, without a request, so it adds nothing to the
    // request counts. The password is the name followed by "-Pass", as in "tess-Pass". ClientForm
    // is applied before hashing because the stored hash has to match what the game sends, not what
    // was typed.
    void Add(const std::string& name, Role role, std::optional<std::int64_t> classId, std::optional<std::int64_t> schoolId) {
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        school::User user;
        user.username = name;
        user.role = role;
        user.classId = classId;
        user.schoolId = schoolId;
        user.passwordHash = *hasher.Hash(PasswordHasher::ClientForm(name + "-Pass"));
        user.registered = t0;
        ASSERT_TRUE(store->AddUser(user).ok()) << name;
    }

    // A login as the login screen sends it (typed text filtered and lower-cased); the session
    // is kept as the login screen keeps it. Whether the server let the user in.
    bool LogIn(const std::string& username, const std::string& typedPassword) {
        // Loaded only when another scene is active, so a series of logins shares one scene.
        // Loading it takes the administration screen away, and with it the object `script` points
        // to.
        if (engine().ActiveScene().name != "Requests") {
            engine().LoadScene("Requests");
            platform.StepFrames(2);
        }
        // Drops the session of an earlier login, so that the one kept afterwards belongs to this
        // user.
        Keystile::Session().ClearSession();
        std::optional<std::vector<std::string>> fields;
        bool refused = false;
        Keystile::Manager()->Login(PupilNamesFilter(username), PupilNamesFilter(typedPassword),
                                   [&](const std::vector<std::string>& f) { fields = f; }, [&](const std::string&) { refused = true; });
        // The callbacks run while frames are stepped, so the platform is driven until one of them
        // has answered or ten seconds are over.
        platform.RunUntil([&] { return fields || refused; }, 10);
        // A refusal, a timeout and an answer of fewer than three fields all count as not logged
        // in. The session id is the second field.
        if (!fields || fields->size() < 3) return false;
        Keystile::Session().Session_id = fields->at(1);
        Keystile::Session().LoggedIn = true;
        return true;
    }
    static std::string PupilNamesFilter(const std::string& typed) {
        std::string text = Helpers::RemoveSpecialCharacters(typed);
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // The teacher, logged in, on the screen.
    void OpenScreen() {
        ASSERT_TRUE(LogIn("tess", "tess-Pass"));
        // Set before the scene is loaded, so that the screen is built for a teacher.
        GameManager::instance->SetIsTeacher(true);
        engine().LoadScene(SceneNames::ClassAdministration);
        platform.StepFrames(3);
        script = engine().Find("Administration")->GetComponent<RegisterScript>();
        ASSERT_TRUE(script);
    }

    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    // Records a failure naming the path but still returns null, so callers that go on must cope
    // with that, as Tap does.
    GameObject* Find(const std::string& path) {
        GameObject* found = engine().Find(path);
        EXPECT_TRUE(found) << path;
        return found;
    }
    void Tap(const std::string& path) {
        if (GameObject* object = Find(path)) mouse.Tap(CentreOf(object));
    }
    // Taps the drawn field, empties it and types `text`.
    void TypeInto(const std::string& path, const std::string& text) {
        Tap(path);
        platform.TapKey(Key::End);
        platform.Step();
        // The text's length is taken once, before the first deletion. End has put the caret behind
        // the last character, so one Backspace per byte is enough to empty the field, and each key
        // gets a frame of its own.
        for (std::size_t i = Find(path)->GetComponent<InputField>()->text.size(); i > 0; --i) {
            platform.TapKey(Key::Backspace);
            platform.Step();
        }
        platform.TypeText(text);
        platform.Step();
    }
    // The later logins type this initial password, and pupils' addresses are derived from this
    // email, so changing either means changing the expectations too.
    void FillRunSettings(const std::string& classId) {
        TypeInto("Canvas/ClassFormPanel/ClassForm/TeacherEmail", "t.smith@hill.example");
        TypeInto("Canvas/ClassFormPanel/ClassForm/InitialPassword", "Start-123");
        TypeInto("Canvas/ClassFormPanel/ClassForm/ListClassID", classId);
    }
    // False means the run was still going at the time limit. A run that never started also looks
    // finished, which is why the tests check the requests or IsRunning() as well.
    bool RunToTheEnd(float maxSeconds = 120) {
        return platform.RunUntil([&] { return !script->IsRunning(); }, maxSeconds);
    }
    std::string Message() { return script->listMessage->text; }
    // The registration requests the game posted.
    int Registrations() const {
        // Counts attempts and not pupils: a name tried again with a number adds one more.
        // ClearRequests starts the count afresh.
        int count = 0;
        for (const auto& request : http.Requests()) count += request.form.Get("Action").value_or("") == "RegisterStudent";
        return count;
    }

    HeadlessHttp http;
    HeadlessPlatform platform;
    testing::PointerScript mouse{platform};
    school::testing::ScratchDatabase scratch{"sqlite"};
    // Each of these three is built on the one before. Members are destroyed in reverse order, so
    // the service goes first and the database last.
    std::unique_ptr<school::Database> db;
    std::unique_ptr<school::SchoolStore> store;
    std::unique_ptr<school::SchoolService> service;
    std::int64_t hill = 0, classA = 0, otherSchoolsClass = 0;
    bool serverDown = false;
    // Points into the administration scene. Tests clear it before LogIn replaces that scene.
    RegisterScript* script = nullptr;
};

TEST_F(ClassAdministrationTest, AClassFromTheOfficesFileIsRegisteredAndEveryPupilLogsIn) {
    // Names the class's pupils would get that are taken already.
    Add("adal", Role::Student, classA, hill);
    // With these names taken, Alan Turing is tried as alant and alant2 before alant3 succeeds, and
    // Ada Lovelace gets adal2 on her second try.
    Add("alant", Role::Student, classA, hill);
    Add("alant2", Role::Student, classA, hill);
    std::filesystem::create_directories(RegisterScript::ClassListFolder());
    // Written before the screen opens, because nothing later in the test asks the screen to look
    // in the folder again.
    ASSERT_TRUE(WriteFileAtomic(RegisterScript::ClassListFolder() / "3B.csv", OfficeExport()).ok());
    OpenScreen();

    // The folder's file is offered as a button; its pupils are shown with the names they would get.
    EXPECT_EQ(Find("Canvas/ClassFormPanel/ClassForm/File1/Text")->GetComponent<Text>()->text, "3B.csv");
    EXPECT_FALSE(Find("Canvas/ClassFormPanel/ClassForm")->Find("File2")->ActiveSelf());
    Tap("Canvas/ClassFormPanel/ClassForm/File1");
    platform.StepFrames(40);
    // An ASSERT, since the lines below index rows up to 29.
    ASSERT_EQ(script->rows.size(), 30u);
    EXPECT_NE(Message().find("30 pupils"), std::string::npos) << Message();
    // The forename loses its apostrophe and space, is lower-cased and gains the surname's initial:
    // D'Arcy Jo Brown becomes darcyjob.
    EXPECT_EQ(script->rows[2].username, "darcyjob");
    EXPECT_EQ(Registrations(), 0);  // the preview sends nothing

    FillRunSettings(std::to_string(classA));
    Tap("Canvas/ClassFormPanel/ClassForm/RegisterClass");
    ASSERT_TRUE(script->IsRunning()) << Message();
    // The list follows the run, showing the name being registered.
    platform.RunUntil([&] { return script->studentNum == 20; }, 60);
    bool shown = false;
    for (int r = 1; r <= 32; ++r) {
        // Uses the engine's own Find, because the fixture's version would report a failure for
        // each row number that has no cell.
        GameObject* cell = engine().Find("Canvas/ClassList/Row" + std::to_string(r) + "Username");
        shown = shown || (cell && cell->GetComponent<Text>()->text == script->rows[20].username);
    }
    EXPECT_TRUE(shown);
    ASSERT_TRUE(RunToTheEnd());

    // The rows now hold the names finally registered, not those of the preview.
    EXPECT_EQ(script->rows[0].username, "adal2");
    EXPECT_EQ(script->rows[1].username, "alant3");
    EXPECT_EQ(script->rows[3].state, Row::State::Skipped);
    EXPECT_EQ(script->rows[28].username, "seano");
    EXPECT_EQ(script->rows[29].username, "adak");
    int registered = 0;
    for (const Row& row : script->rows) registered += row.state == Row::State::Registered;
    // Thirty pupils less Zed, for whom no request is sent.
    EXPECT_EQ(registered, 29);
    EXPECT_EQ(Registrations(), 29 + 1 + 2);  // one retry for adal, two for alant
    EXPECT_NE(Message().find("29 registered, 1 not registered"), std::string::npos) << Message();
    auto pupil = *store->FindUserByName("darcyjob");
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->forename, "D'Arcy Jo");
    // The teacher's address with the username after a plus sign, so that pupils get different
    // addresses at one mailbox.
    EXPECT_EQ(pupil->email, "t.smith+darcyjob@hill.example");
    EXPECT_EQ(pupil->classId, classA);

    // The hand-out list, written in the data folder and named on the screen.
    ASSERT_FALSE(script->handOutFile.empty());
    EXPECT_NE(Message().find(script->handOutFile.string()), std::string::npos);
    auto handOut = ReadFile(script->handOutFile);
    ASSERT_TRUE(handOut);
    EXPECT_NE(handOut->find("Ada Lovelace\tadal2\n"), std::string::npos);
    EXPECT_NE(handOut->find("Not registered:\nZed (line 5)\tno surname: skipped"), std::string::npos) << *handOut;

    // The first page again through the drawn buttons.
    for (int i = 0; i < 3; ++i) Tap("Canvas/ClassList/PreviousPage");
    EXPECT_EQ(Find("Canvas/ClassList/Row1Name")->GetComponent<Text>()->text, "Ada Lovelace");
    EXPECT_EQ(Find("Canvas/ClassList/Row1Username")->GetComponent<Text>()->text, "adal2");

    // Every pupil logs in with the initial password, typed as the teacher wrote it (on a screen
    // of its own: the administration screen goes).
    std::vector<std::string> usernames;
    // The names are copied out first, because the first LogIn unloads the scene that owns the
    // rows.
    for (const Row& row : script->rows) {
        if (row.state == Row::State::Registered) usernames.push_back(row.username);
    }
    script = nullptr;
    for (const std::string& username : usernames) EXPECT_TRUE(LogIn(username, "Start-123")) << username;
}

TEST_F(ClassAdministrationTest, TheFormSendsNothingUntilBothPasswordsMatch) {
    OpenScreen();
    TypeInto("Canvas/PupilFormPanel/PupilForm/Forename", "Ada");
    TypeInto("Canvas/PupilFormPanel/PupilForm/Surname", "Lovelace");
    TypeInto("Canvas/PupilFormPanel/PupilForm/Username", "AdaL");
    TypeInto("Canvas/PupilFormPanel/PupilForm/Email", "ada@hill.example");
    TypeInto("Canvas/PupilFormPanel/PupilForm/Password", "Secret-1");
    TypeInto("Canvas/PupilFormPanel/PupilForm/ConfirmPassword", "Secret-2");
    TypeInto("Canvas/PupilFormPanel/PupilForm/ClassID", std::to_string(classA));
    // The teacher's login has already been posted, so the test compares with this count and not
    // with zero.
    const std::size_t before = http.Requests().size();
    Tap("Canvas/PupilFormPanel/PupilForm/RegisterPupil");
    platform.StepFrames(10);
    EXPECT_EQ(http.Requests().size(), before);
    EXPECT_EQ(Find("Canvas/PupilFormPanel/PupilForm/FormMessage")->GetComponent<Text>()->text, RegisterScript::passwordsDontMatch);

    TypeInto("Canvas/PupilFormPanel/PupilForm/ConfirmPassword", "Secret-1");
    // TypeInto tapped the confirmation field last, so that is the field which receives the key.
    platform.TapKey(Key::Return);  // Enter in the second password field sends too
    platform.RunSeconds(1);
    // The username typed as AdaL is registered in lower case.
    EXPECT_EQ(Find("Canvas/PupilFormPanel/PupilForm/FormMessage")->GetComponent<Text>()->text, "Registered adal.");
    script = nullptr;
    EXPECT_TRUE(LogIn("adal", "Secret-1"));
}

TEST_F(ClassAdministrationTest, APupilGetsTwentyNamesAtMostAndARefusalForEveryPupilStopsTheRun) {
    Add("bobs", Role::Student, classA, hill);
    for (int n = 2; n <= 20; ++n) Add("bobs" + std::to_string(n), Role::Student, classA, hill);
    OpenScreen();
    // "Al" with an initial that has no plain letter makes a name too short for the server: that
    // pupil only.
    TypeInto("Canvas/ClassFormPanel/ClassForm/PastedList", "Bob,Smith|Al,\xE9\x9B\xAA|Cy,Young");
    Tap("Canvas/ClassFormPanel/ClassForm/UsePasted");
    FillRunSettings(std::to_string(classA));
    Tap("Canvas/ClassFormPanel/ClassForm/RegisterClass");
    ASSERT_TRUE(RunToTheEnd());
    // Bob uses up twenty attempts, bobs and then bobs2 to bobs20. Al is given up after one
    // refusal, since another number would not help, and Cy succeeds at once: 22 requests.
    EXPECT_EQ(Registrations(), 20 + 1 + 1);
    EXPECT_EQ(script->rows[0].state, Row::State::NotRegistered);
    EXPECT_EQ(script->rows[0].note, "the names bobs to bobs20 are all taken");
    EXPECT_EQ(script->rows[1].state, Row::State::NotRegistered);
    EXPECT_NE(script->rows[1].note.find("could not be read"), std::string::npos) << script->rows[1].note;
    EXPECT_EQ(script->rows[2].state, Row::State::Registered);

    // A class of another school: the server would refuse every pupil, so one request is all.
    http.ClearRequests();
    TypeInto("Canvas/ClassFormPanel/ClassForm/ListClassID", std::to_string(otherSchoolsClass));
    // Runs the same three rows again, this time with a class number the server refuses for this
    // teacher.
    Tap("Canvas/ClassFormPanel/ClassForm/RegisterClass");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Registrations(), 1);
    EXPECT_NE(Message().find("There is no class " + std::to_string(otherSchoolsClass) + " in your school"), std::string::npos)
        << Message();
    // This includes Cy, registered by the first run: a new run replaces the results of the last
    // one.
    for (const Row& row : script->rows) EXPECT_EQ(row.state, Row::State::NotRegistered);
}

TEST_F(ClassAdministrationTest, TheRunPausesLongerAfterEachTransportFailureAndStopsAfterFive) {
    OpenScreen();
    TypeInto("Canvas/ClassFormPanel/ClassForm/PastedList", "Ada,Lovelace|Alan,Turing|Grace,Hopper|Emmy,Noether");
    Tap("Canvas/ClassFormPanel/ClassForm/UsePasted");
    FillRunSettings(std::to_string(classA));
    Tap("Canvas/ClassFormPanel/ClassForm/RegisterClass");
    // Index 2 is Grace, so Ada and Alan are done when the server goes down.
    platform.RunUntil([&] { return script->studentNum == 2; }, 30);
    serverDown = true;  // the server stops after two pupils
    // Leaves only the failed attempts in the list, so that index 0 below is the first of them.
    http.ClearRequests();
    ASSERT_TRUE(RunToTheEnd());

    ASSERT_EQ(http.Requests().size(), 5u);
    const double expected[] = {1, 2, 4, 8};
    // Five attempts have four gaps between them, and the wait doubles each time. The fifth failure
    // ends the run instead of starting a wait of 16 seconds.
    for (int i = 0; i < 4; ++i) {
        const double pause = http.Requests()[i + 1].time - http.Requests()[i].time - 0.1;  // the failure's own delay
        EXPECT_NEAR(pause, expected[i], 0.05) << i;
    }
    for (const auto& request : http.Requests()) {
        EXPECT_EQ(request.form.Get("Action"), "RegisterStudent");
    }
    EXPECT_NE(Message().find("could not be reached 5 times in a row"), std::string::npos) << Message();
    EXPECT_NE(Message().find("2 registered, 2 not registered"), std::string::npos) << Message();
    auto handOut = ReadFile(script->handOutFile);
    ASSERT_TRUE(handOut);
    EXPECT_NE(handOut->find("Alan Turing\talant\n"), std::string::npos) << *handOut;
    EXPECT_NE(handOut->find("Grace Hopper (line 3)\tthe school server could not be reached"), std::string::npos) << *handOut;
    EXPECT_NE(handOut->find("Emmy Noether (line 4)\tnot sent"), std::string::npos) << *handOut;
    // Looks in the database itself, to confirm that the failed attempts left no account behind.
    EXPECT_FALSE(*store->FindUserByName("graceh"));
}

TEST_F(ClassAdministrationTest, TheEntryButtonIsForTeachersAndAdministratorsOnly) {
    engine().Scenes().Register("WithButton", [](Scene& scene) {
        GameObject* canvas = scene.CreateObject("Canvas");
        // The canvas has the size the taps are measured in, so the button placed at 400, 300 is
        // tapped at the same numbers.
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
        // Without an input module in the scene the tap would not reach the button.
        scene.CreateObject("EventSystem")->AddComponent<PointerInputModule>();
        AddClassAdministrationButton(scene, canvas, {400, 300});
    });
    // The cases are neither role, teacher only and administrator only. The flags are set before
    // loading, because the scene function runs again on each load and decides then whether the
    // button is made.
    for (const auto& [teacher, admin, shown] : {std::tuple{false, false, false}, {true, false, true}, {false, true, true}}) {
        GameManager::instance->SetIsTeacher(teacher);
        GameManager::instance->SetIsAdmin(admin);
        engine().LoadScene("WithButton");
        platform.StepFrames(2);
        GameObject* button = engine().Find("Canvas/ClassAdministrationButton");
        EXPECT_EQ(button != nullptr, shown) << teacher << admin;
        if (!button) continue;
        mouse.Tap({400, 300});
        platform.StepFrames(2);
        EXPECT_EQ(engine().ActiveScene().name, SceneNames::ClassAdministration);
    }
}

}  // namespace
}  // namespace zimbly
