// The school edition's login screen against the real school server in the same process, through
// the drawn fields and button: pupils, teachers and Trial accounts from the typed login to the
// first scene of the game, the error texts a class meets, and the course popup.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/TemplateRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "game_state/GameManager.h"
#include "menus/LoginScript.h"
#include "menus/MenuButton.h"
#include "menus/SceneNames.h"
#include "scenes/LoginScene.h"
#include "server/Keystile.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zimbly {
namespace {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_UserRole;
using testing::SchoolGame;

std::string FieldOf(const std::string& record, int index) {
    std::size_t from = 0;
    for (int i = 0; i < index; ++i) from = record.find('|', from) + 1;
    return record.substr(from, record.find('|', from) - from);
}

class SchoolLoginTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start() {
        ASSERT_TRUE(game.Start());
        // The loading scenes and the topic page are other screens; where they are not in this
        // build yet, an empty scene of the name stands in, so the test sees where the flow goes.
        for (const char* name : {SceneNames::LoadingLevelSelect, SceneNames::IntroTemplate}) {
            if (game.engine().Scenes().IndexOf(name) < 0) game.engine().Scenes().Register(name, [](Scene&) {});
        }
    }

    LoginScript& Login() { return *game.Find(LoginScript::buttonPath)->GetComponent<LoginScript>(); }
    InputField& Field(const char* name) { return *game.Find(name)->GetComponent<InputField>(); }
    GameManager& Manager() { return *GameManager::instance; }
    bool ButtonUsable() { return game.Find(LoginScript::buttonPath)->GetComponent<MenuButton>()->interactable; }
    std::string Caption() { return game.TextOf(std::string(LoginScript::buttonPath) + "/Text"); }
    std::string ErrorShown() { return game.TextOf("Error Message"); }
    // Whether the error alert has slid down into the screen.
    bool AlertOnScreen() {
        const float top = CanvasSpace::ForScreen(game.engine().ScreenWidth(), game.engine().ScreenHeight()).ToCanvas(
                              {0, static_cast<float>(game.engine().ScreenHeight())}).y;
        GameObject* alert = game.Find("Error Alert");
        EXPECT_TRUE(alert);
        if (!alert) return false;
        RectTransform* rect = alert->GetComponent<RectTransform>();
        EXPECT_TRUE(rect);
        return rect && rect->CanvasBounds().top < top;
    }

    // Types the login into the drawn fields and presses the drawn button.
    void TypeLogin(const std::string& username, const std::string& password) {
        game.TypeInto("Username", username);
        game.TypeInto("Password", password);
        game.Tap(LoginScript::buttonPath);
    }
    bool ReachesScene(const std::string& name) { return game.StepUntilScene(name); }

    // The level records of a course the server ships.
    std::vector<std::string> CourseRecords(std::int64_t course) { return (*game.Store().GetCourse(course))->records; }
    // The first level of the course that is a playable level (not a topic page).
    std::string PlayableRecord(std::int64_t course, int skip = 0) {
        for (const std::string& record : CourseRecords(course)) {
            if (FieldOf(record, 2).find("Intro-") == std::string::npos && skip-- == 0) return record;
        }
        return {};
    }
    std::vector<std::string> PopupButtonsShown() {
        std::vector<std::string> shown;
        GameObject* popup = game.Find(LoginScript::coursePopupName);
        if (!popup) return shown;
        for (int i = 0; i < popup->ChildCount(); ++i) {
            const GameObject* child = popup->Child(i);
            if (child->GetComponent<CourseSelect>() && child->ActiveSelf()) shown.push_back(child->name);
        }
        return shown;
    }

    LogCapture log;
    SchoolGame game;
};

TEST_F(SchoolLoginTest, APupilTypingCapitalsAndASpaceReachesTheLevelSelectWithLevelsAndResults) {
    // Yesterday's position and one result, as the server keeps them.
    const std::string last = PlayableRecord(SchoolGame::easyCourse, 1);
    const std::string played = PlayableRecord(SchoolGame::easyCourse, 0);
    const std::int64_t pupil = game.UserId(SchoolGame::pupil);
    ASSERT_TRUE(game.Store().SavePosition(pupil, std::stoll(FieldOf(last, 0)), SchoolGame::t0).ok());
    school::StoredResult result;
    result.userId = pupil;
    result.levelId = std::stoll(FieldOf(played, 0));
    result.courseId = SchoolGame::easyCourse;
    result.solution = "Program=W,1-Function=";
    result.moves = 1;
    result.score = 200;
    ASSERT_TRUE(game.Store().AddResult(result).ok());

    EXPECT_EQ(game.ActionsSent(), std::vector<std::string>{"News"});
    EXPECT_EQ(Caption(), "Login");
    TypeLogin("Ada Lovelace", "ADALOVELACE-Pass");
    EXPECT_EQ(Field("Username").text, "adalovelace");  // the filtered text the server got
    ASSERT_TRUE(ReachesScene(SceneNames::LoadingLevelSelect)) << ErrorShown();

    EXPECT_EQ(game.ActionsSent(),
              (std::vector<std::string>{"News", "Login", "GetData", "GetLevelData", "GetProgressData"}));
    GameManager& manager = Manager();
    EXPECT_TRUE(manager.IsStudent());
    EXPECT_FALSE(manager.IsTeacher());
    EXPECT_EQ(manager.Username(), "adalovelace");
    EXPECT_TRUE(manager.hasProgressLoaded);
    EXPECT_TRUE(manager.isLoggedIn);
    ASSERT_EQ(manager.LevelProgressList().size(), CourseRecords(SchoolGame::easyCourse).size());
    EXPECT_EQ(std::to_string(manager.GetLevelProgress(manager.LevelIndex())->LevelID), FieldOf(last, 0));
    const auto& levels = manager.LevelProgressList();
    auto withResult = std::find_if(levels.begin(), levels.end(),
                                   [&](const auto& level) { return std::to_string(level->LevelID) == FieldOf(played, 0); });
    ASSERT_NE(withResult, levels.end());
    EXPECT_EQ((*withResult)->Score, 200);
    EXPECT_EQ(Keystile::Session().Role, Keystile_UserRole::Student);
}

TEST_F(SchoolLoginTest, ATeacherChoosesACourseInThePopupAndGetsThatCoursesLevels) {
    TypeLogin("Teacher", SchoolGame::PasswordOf(SchoolGame::teacher));
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    game.Step(30);  // the popup opens
    EXPECT_EQ(PopupButtonsShown(), (std::vector<std::string>{"Course 2", "Course 3"}));
    EXPECT_TRUE(Manager().IsTeacher());
    EXPECT_FALSE(Manager().IsStudent());
    // Still logging in: the button cannot send a second login meanwhile.
    EXPECT_EQ(Caption(), "Logging in...");
    EXPECT_FALSE(ButtonUsable());

    game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course 3"));
    ASSERT_TRUE(ReachesScene(SceneNames::LoadingLevelSelect));
    const auto& levels = Manager().LevelProgressList();
    const auto hard = CourseRecords(SchoolGame::hardCourse);
    ASSERT_EQ(levels.size(), hard.size());
    EXPECT_EQ(std::to_string(levels.front()->LevelID), FieldOf(hard.front(), 0));
    const auto& request = game.Http().Requests().back();
    EXPECT_EQ(request.form.Get("Action"), "GetProgressData");
}

TEST_F(SchoolLoginTest, ATrialAccountGoesStraightIntoItsLevel) {
    const std::string level = PlayableRecord(SchoolGame::easyCourse, 2);
    ASSERT_TRUE(game.Store().SavePosition(game.UserId(SchoolGame::trial), std::stoll(FieldOf(level, 0)), SchoolGame::t0).ok());
    TypeLogin(SchoolGame::trial, SchoolGame::PasswordOf(SchoolGame::trial));
    // A Trial account counts as a pupil but chooses its course as a teacher does.
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    EXPECT_TRUE(Manager().IsStudent());
    game.Step(30);
    game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course 2"));
    ASSERT_TRUE(ReachesScene(FieldOf(level, 2)));
    EXPECT_TRUE(Manager().isLoggedIn);
}

TEST_F(SchoolLoginTest, FailuresAreShownAndTheButtonCanBePressedAgain) {
    struct Case {
        const char* what;
        std::string username, password;
        bool stopServer;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a wrong password (the server's ERROR answer)", "adalovelace", "wrong", false,
         std::string(LoginScript::wrongLoginMessage)},
        {"a user name too short (the request layer's own text)", "ab", "secret", false,
         "Username must be at least 3 characters long."},
        {"an empty password", "adalovelace", "", false, "Please fill all the fields to log in."},
        {"the server stopped", "adalovelace", SchoolGame::PasswordOf(SchoolGame::pupil), true,
         "Server can't be reached: " + std::string(SchoolGame::stoppedReason)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field("Username").text.clear();
        Field("Password").text.clear();
        if (c.stopServer) game.StopServer();
        TypeLogin(c.username, c.password);
        game.Step(3);
        EXPECT_EQ(ErrorShown(), c.shown);
        game.Step(40);
        EXPECT_TRUE(AlertOnScreen());
        EXPECT_TRUE(ButtonUsable());
        EXPECT_EQ(Caption(), "Login");
        EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::Initialise);
        EXPECT_FALSE(Keystile::Session().LoggedIn);
        game.StartServer();
    }
    // The server back, answering slowly: the same button logs in, and the alert slides away with
    // the old message while the login is on its way.
    game.answerDelaySeconds = 2;
    TypeLogin("", "");  // the filtered texts are still in the fields
    EXPECT_EQ(ErrorShown(), "");
    game.Step(40);
    EXPECT_FALSE(AlertOnScreen());
    EXPECT_EQ(Caption(), "Logging in...");
    ASSERT_TRUE(ReachesScene(SceneNames::LoadingLevelSelect));
}

TEST_F(SchoolLoginTest, EnterInThePasswordFieldLogsInAndTabMovesBetweenTheFields) {
    game.TypeInto("Username", SchoolGame::pupil);
    game.Press(Key::Tab);
    EXPECT_TRUE(Field("Password").isFocused());
    game.Type(SchoolGame::PasswordOf(SchoolGame::pupil));
    EXPECT_EQ(Field("Password").Appearance().shown.find("pass"), std::string::npos);  // masked
    game.Press(Key::Return);
    EXPECT_EQ(Caption(), "Logging in...");
    game.Press(Key::Return);  // an impatient second press
    ASSERT_TRUE(ReachesScene(SceneNames::LoadingLevelSelect));
    // One login: the field's Enter reaches the login as the button does, and not while it tries.
    const std::vector<std::string> sent = game.ActionsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Login"), 1);
}

TEST_F(SchoolLoginTest, GetDataWithEmptyFieldsStartsAtTheFirstLevelAndKeepsTheAllowance) {
    const std::string second = PlayableRecord(SchoolGame::easyCourse, 1);
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        int allowance;
        std::string levelId;  // "" for the first level of the list
    };
    const std::vector<Case> cases = {
        {"no position, no allowance", {"Position", "", ""}, 7, ""},
        {"a position without an allowance", {"Position", FieldOf(second, 0), ""}, 1, FieldOf(second, 0)},
        {"a position with an allowance", {"Position", FieldOf(second, 0), "3"}, 3, FieldOf(second, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.RewriteAnswers("GetData", [&](SchoolGame::Fields& fields) { fields = c.fields; });
        Manager().SetNumberOfOneStarsAllowed(7);
        TypeLogin(SchoolGame::pupil, SchoolGame::PasswordOf(SchoolGame::pupil));
        ASSERT_TRUE(ReachesScene(SceneNames::LoadingLevelSelect));
        EXPECT_EQ(Manager().NumberOfOneStarsAllowed(), c.allowance);
        const auto& levels = Manager().LevelProgressList();
        EXPECT_EQ(std::to_string(levels.at(Manager().LevelIndex())->LevelID),
                  c.levelId.empty() ? std::to_string(levels.front()->LevelID) : c.levelId);
        // Back to the login screen for the next case.
        Keystile::Session().ClearSession();
        Manager().ResetGame();
        game.engine().LoadScene(SceneNames::Initialise);
        game.Step(60);
    }
}

TEST_F(SchoolLoginTest, AFieldSevenThatIsNoNumberKeepsTheSchoolAndGoesOn) {
    Login().schoolID = 12;
    game.RewriteAnswers("Login", [](SchoolGame::Fields& fields) { fields.at(7) = "Hill Primary"; });
    TypeLogin(SchoolGame::teacher, SchoolGame::PasswordOf(SchoolGame::teacher));
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    EXPECT_EQ(Login().schoolID, 12);
    EXPECT_TRUE(log.Contains("is not a whole number; keeping school 12"));
}

// The role of the login answer, in any case: the flags it sets and whether the course popup opens.
// A role that names nothing counts as a pupil and leaves the flags as they were.
TEST_F(SchoolLoginTest, TheRoleSetsTheFlagsAndOnlyAPupilSkipsTheCoursePopup) {
    struct Case {
        std::string role;
        bool admin, teacher, student, popup;
    };
    for (const Case& c : {Case{"teacher", false, true, false, true}, Case{"OWNER", false, true, false, true},
                          Case{"Admin", true, false, false, true}, Case{"trial", false, false, true, true},
                          Case{"5", false, false, true, false}, Case{"Wizard", true, true, true, false}}) {
        SCOPED_TRACE(c.role);
        game.RewriteAnswers("Login", [&](SchoolGame::Fields& fields) { fields.at(2) = c.role; });
        // Flags left from before, which only a role that parses replaces.
        Manager().SetIsAdmin(true);
        Manager().SetIsTeacher(true);
        Manager().SetIsStudent(false);
        TypeLogin(SchoolGame::teacher, SchoolGame::PasswordOf(SchoolGame::teacher));
        ASSERT_TRUE(game.StepUntil([&] {
            return game.Find(LoginScript::coursePopupName) != nullptr ||
                   game.engine().ActiveSceneName() == SceneNames::LoadingLevelSelect;
        }));
        EXPECT_EQ(game.Find(LoginScript::coursePopupName) != nullptr, c.popup);
        EXPECT_EQ(Manager().IsAdmin(), c.admin);
        EXPECT_EQ(Manager().IsTeacher(), c.teacher);
        EXPECT_EQ(Manager().IsStudent(), c.student);
        Keystile::Session().ClearSession();
        Manager().ResetGame();
        game.engine().LoadScene(SceneNames::Initialise);
        game.Step(60);
    }
}

// Two players at one device: after the first player's course has loaded, the screen opens again
// for the second, with the session cleared; the second login then goes on into the game.
TEST_F(SchoolLoginTest, WithTwoPlayersTheFirstLoginLeadsBackToTheLoginScreenForTheSecond) {
    Manager().SetNumberOfPlayers(2);
    TypeLogin(SchoolGame::pupil, SchoolGame::PasswordOf(SchoolGame::pupil));
    ASSERT_TRUE(game.StepUntil([&] { return Manager().ActivePlayer() == 1; }));
    game.Step(60);
    EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::Initialise);
    EXPECT_FALSE(Keystile::Session().LoggedIn);
    EXPECT_FALSE(Manager().hasProgressLoaded);
    EXPECT_EQ(Field("Username").text, "");  // a fresh screen
    EXPECT_FALSE(Manager().userDataList[0].levelProgressList.empty());

    TypeLogin(SchoolGame::trial, SchoolGame::PasswordOf(SchoolGame::trial));
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    game.Step(30);
    game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course 2"));
    ASSERT_TRUE(ReachesScene(SceneNames::IntroTemplate));  // no position saved: the topic page
    EXPECT_TRUE(Manager().hasProgressLoaded);
}

// StartGame opens the scene of the stored "level" setting, or the second scene of the build when
// the setting names none.
TEST_F(SchoolLoginTest, StartGameOpensTheStoredSceneOrTheSecond) {
    const int count = game.engine().SceneCount();
    for (auto [stored, opened] : {std::pair{count - 1, count - 1}, std::pair{0, 1}, std::pair{count, 1}, std::pair{-3, 1}}) {
        SCOPED_TRACE(stored);
        Settings::SetInt("level", stored);
        game.engine().LoadScene(SceneNames::Initialise);
        game.Step(2);
        Login().StartGame();
        // One frame: the loading scene at position 1 moves on by itself once it starts.
        game.Step(1);
        EXPECT_EQ(game.engine().ActiveSceneBuildIndex(), opened);
    }
}

// The alert slides down over the two players' labels: drawn after them, so its words are never
// crossed by "Player 1".
TEST(SchoolLoginAlertTest, TheAlertIsDrawnOverThePlayersLabels) {
    SchoolGame game;
    ASSERT_TRUE(game.Start(60, 2));
    GameObject* alert = game.Find("Error Alert");
    GameObject* indicator = game.Find("Player Login Indicator");
    ASSERT_TRUE(alert && indicator);
    ASSERT_EQ(alert->Parent(), indicator->Parent());
    EXPECT_GT(alert->SiblingIndex(), indicator->SiblingIndex());
}

// On a tablet held upright the screen turns with it: the panel is laid out again for portrait,
// stays on the screen, its parts apart, and the drawn fields and button still log in.
TEST(SchoolLoginLayoutTest, LandscapeAndPortraitKeepEveryPartOnTheScreenAndUsable) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SchoolGame game;
        game.engine().SetScreenSize(width, height);
        ASSERT_TRUE(game.Start());
        const CanvasSpace space = CanvasSpace::ForScreen(width, height);
        const CanvasRect screen{-width / space.scale / 2, width / space.scale / 2, -height / space.scale / 2,
                                height / space.scale / 2};
        const std::vector<std::string> parts = {"Title", "Canvas/Login Panel/Heading", "Username", "Password",
                                                LoginScript::buttonPath};
        std::vector<CanvasRect> bounds;
        for (const std::string& part : parts) {
            const CanvasRect r = game.Find(part)->GetComponent<RectTransform>()->CanvasBounds();
            EXPECT_TRUE(screen.Contains({r.left, r.bottom}) && screen.Contains({r.right, r.top})) << part;
            EXPECT_GT(r.Height(), 40) << part;
            for (std::size_t i = 0; i < bounds.size(); ++i) EXPECT_FALSE(r.Overlaps(bounds[i])) << part << " " << parts[i];
            bounds.push_back(r);
        }
        // Larger texts where the interface is drawn smaller.
        EXPECT_EQ(game.Find("Username")->GetComponent<InputField>()->fontSize, width < height ? 56 : 36);

        game.TypeInto("Username", SchoolGame::pupil);
        game.TypeInto("Password", SchoolGame::PasswordOf(SchoolGame::pupil));
        game.Tap(LoginScript::buttonPath);
        for (const char* name : {SceneNames::LoadingLevelSelect, SceneNames::IntroTemplate}) {
            if (game.engine().Scenes().IndexOf(name) < 0) game.engine().Scenes().Register(name, [](Scene&) {});
        }
        EXPECT_TRUE(game.StepUntilScene(SceneNames::LoadingLevelSelect));
    }
}

// Without a test account in the build, the test login types nothing and sends nothing.
TEST(SchoolLoginTestAccountTest, TheTestLoginDoesNothingWithoutATestAccount) {
    if (!LoginScript::testUsername.empty()) GTEST_SKIP() << "this build has a test account";
    SchoolGame game;
    ASSERT_TRUE(game.Start());
    game.Find(LoginScript::buttonPath)->GetComponent<LoginScript>()->LoginTest();
    game.Step(5);
    EXPECT_EQ(game.ActionsSent(), std::vector<std::string>{"News"});
    EXPECT_EQ(game.Find("Username")->GetComponent<InputField>()->text, "");
    EXPECT_EQ(game.TextOf("Error Message"), "");
}

// The popup offers every course its scene holds, except at school 68, which has only 2 and 3.
TEST(SchoolLoginPopupTest, School68IsOfferedOnlyCourses2And3) {
    struct Case {
        const char* school;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{"68", {"Course 2", "Course 3"}},
                          Case{"67", {"Course 1", "Course 2", "Course 3", "Course 4"}}}) {
        SCOPED_TRACE(c.school);
        SchoolGame game;
        RegisterCoursePopup(game.engine().Templates(), {{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}});
        ASSERT_TRUE(game.Start());
        game.RewriteAnswers("Login", [&](SchoolGame::Fields& fields) { fields.at(7) = c.school; });
        game.TypeInto("Username", SchoolGame::teacher);
        game.TypeInto("Password", SchoolGame::PasswordOf(SchoolGame::teacher));
        game.Tap(LoginScript::buttonPath);
        ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
        game.Step(2);
        std::vector<std::string> shown;
        GameObject* popup = game.Find(LoginScript::coursePopupName);
        for (int i = 0; i < popup->ChildCount(); ++i) {
            const GameObject* child = popup->Child(i);
            if (child->GetComponent<CourseSelect>() && child->ActiveSelf()) shown.push_back(child->name);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace zimbly
