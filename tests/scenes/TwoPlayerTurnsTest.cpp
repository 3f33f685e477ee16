// Two pupils sharing one computer against the real school server in the same process, through
// the drawn screens: both log in one after the other, then take turns level by level, each
// logged in again in the background when their turn comes, each result landing on its own
// account; and what a failed background login shows and how its retry goes on.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/RecordText.h"
#include "menus/LoginScript.h"
#include "menus/NextSceneLoader.h"
#include "menus/SceneNames.h"
#include "scenes/GameScenes.h"
#include "server/Keystile.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zimbly {
namespace {

using KeystileAsset::Keystile;
using testing::SchoolGame;

class TwoPlayerTurnsTest : public ::testing::Test {
protected:
    GameManager& Manager() { return *GameManager::instance; }

    void TypeLogin(const std::string& username) {
        game.TypeInto("Username", username);
        game.TypeInto("Password", SchoolGame::PasswordOf(username));
        game.Tap(LoginScript::buttonPath);
    }
    int Logins() {
        const auto actions = game.ActionsSent();
        return static_cast<int>(std::count(actions.begin(), actions.end(), "Login"));
    }
    bool PopupShown(const char* name) {
        return game.StepUntil([&] { return game.Find(name) != nullptr; }) && (game.Step(30), true);
    }
    // Every level of both pupils' courses is set to be solved by its official program, so that
    // a press on the run button completes whichever level a pupil opens.
    void SolveEverything() {
        for (UserData& user : Manager().userDataList) {
            for (auto& level : user.levelProgressList) level->PlayerSolution = level->OfficialSolution;
        }
    }
    // On the level select: "Continue", into the pupil's own saved level.
    void PlayOn() {
        game.Step(60);
        game.Tap("Play On Button");
        ASSERT_TRUE(game.StepUntil([&] { return game.Find("Execute Button") != nullptr; }, 900))
            << game.engine().ActiveSceneName();
        game.Step(30);
    }
    // In a level: runs the program until the result popup shows (the result is sent by then).
    void RunToResult() {
        game.Tap("Execute Button");
        ASSERT_TRUE(game.StepUntil([&] { return InPopup("Level Complete Popup", "Next Level Button") != nullptr; }, 3600));
        game.Step(60);
    }
    void CompleteLevel() {
        RunToResult();
        game.Tap(*InPopup("Level Complete Popup", "Next Level Button"));
    }
    // Both pupils' initial logins; ends with the whose-turn popup of the first turn open.
    void LogInBoth() {
        SavePositions();
        ASSERT_TRUE(game.Start(60, 2));
        ASSERT_EQ(Manager().numberOfPlayers, 2);
        TypeLogin(SchoolGame::pupil);
        ASSERT_TRUE(game.StepUntil([&] { return Manager().activePlayer == 1; }));
        game.Step(60);
        ASSERT_EQ(game.engine().ActiveSceneName(), SceneNames::Initialise);
        TypeLogin(SchoolGame::secondPupil);
        ASSERT_TRUE(PopupShown("Whose Turn Popup"));
    }
    // A part of a shown popup (a popup is no root, so paths start at it).
    GameObject* InPopup(const char* popup, const char* part) {
        GameObject* root = game.Find(popup);
        return root ? root->Find(part) : nullptr;
    }
    std::string MessageOf(const char* popup) {
        GameObject* message = InPopup(popup, "Message");
        return message ? message->GetComponent<Text>()->text : "(no popup)";
    }
    // Where each pupil stopped last time, as the server keeps it: two different levels.
    void SavePositions() {
        std::vector<std::int64_t> playable;
        const auto course = game.Store().GetCourse(SchoolGame::easyCourse);
        ASSERT_TRUE(course.ok() && *course);
        for (const std::string& record : (*course)->records) {
            const auto fields = RecordText::SplitFields(record);
            if (std::string(fields[2]).find("Intro-") == std::string::npos) playable.push_back(std::stoll(std::string(fields[0])));
        }
        ASSERT_GE(playable.size(), 2u);
        ASSERT_TRUE(game.Store().SavePosition(game.UserId(SchoolGame::pupil), playable[0], SchoolGame::t0).ok());
        ASSERT_TRUE(game.Store().SavePosition(game.UserId(SchoolGame::secondPupil), playable[1], SchoolGame::t0).ok());
    }
    std::size_t ResultsOf(const char* username) { return game.Store().ResultsOf(game.UserId(username))->size(); }

    LogCapture log;
    SchoolGame game;
};

// The school edition starts on the choice; each button sets the number of players, keeps its own
// colour as the background of the screens that follow, and opens the login.
TEST(PlayerSelectTest, EachButtonSetsThePlayersAndTheBackgroundAndOpensTheLogin) {
    for (const auto& [button, players] : {std::pair{"One Player Button", 1}, std::pair{"Two Players Button", 2}}) {
        SCOPED_TRACE(button);
        SchoolGame game;
        RegisterSchoolScenes(game.engine());
        game.engine().LoadScene(SceneNames::SchoolStart);
        game.Step(2);
        ASSERT_EQ(game.engine().ActiveSceneName(), SceneNames::PlayerSelect);
        const Color colour = game.Find(button)->GetComponent<Image>()->color;
        // The colour of an earlier choice, which a logout keeps.
        for (UserData& user : GameManager::instance->userDataList) user.backgroundColour = Color::Black();
        game.Tap(button);
        ASSERT_TRUE(game.StepUntilScene(SceneNames::Initialise, 5));
        EXPECT_EQ(GameManager::instance->numberOfPlayers, players);
        for (const UserData& user : GameManager::instance->userDataList) EXPECT_EQ(user.backgroundColour, colour);
    }
}

TEST_F(TwoPlayerTurnsTest, TwoPupilsLogInOnceThenTakeTurnsEachOnTheirOwnAccount) {
    SavePositions();
    ASSERT_TRUE(game.Start(60, 2));
    // Player 1's login is due: no name yet, player 1's label stands out.
    const auto colour = [&](const char* name) { return game.Find(name)->GetComponent<Text>()->color; };
    ASSERT_TRUE(game.Find("Player Login Indicator"));
    EXPECT_TRUE(game.Find("Player Login Indicator")->ActiveInHierarchy());
    EXPECT_EQ(game.TextOf("Player 1 Name"), "");
    EXPECT_NE(colour("Player 1"), colour("Player 2"));
    const auto selected = colour("Player 1");

    TypeLogin(SchoolGame::pupil);
    ASSERT_TRUE(game.StepUntil([&] { return Manager().activePlayer == 1; }));
    game.Step(60);
    EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::Initialise);
    EXPECT_EQ(game.TextOf("Player 1 Name"), "(adalovelace)");
    EXPECT_EQ(game.TextOf("Player 2 Name"), "");
    EXPECT_EQ(colour("Player 2"), selected);

    TypeLogin(SchoolGame::secondPupil);
    ASSERT_TRUE(PopupShown("Whose Turn Popup"));
    // Player 1 was logged in again in the background and is asked for by name; the popup waits.
    EXPECT_EQ(Manager().activePlayer, 0);
    EXPECT_EQ(Logins(), 3);
    EXPECT_EQ(MessageOf("Whose Turn Popup"), NextSceneLoader::WhoseTurnMessage("adalovelace"));
    game.Step(600);
    EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::LoadingLevelSelect);
    game.Tap("Ready Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect));
    SolveEverything();

    // Player 1's first level; then player 2, also first to the level select.
    PlayOn();
    CompleteLevel();
    ASSERT_TRUE(PopupShown("Whose Turn Popup"));
    EXPECT_EQ(Manager().activePlayer, 1);
    EXPECT_EQ(MessageOf("Whose Turn Popup"), NextSceneLoader::WhoseTurnMessage("gracehopper"));
    EXPECT_EQ(ResultsOf(SchoolGame::pupil), 1u);
    EXPECT_EQ(ResultsOf(SchoolGame::secondPupil), 0u);
    game.Tap("Ready Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect));

    PlayOn();
    CompleteLevel();
    ASSERT_TRUE(PopupShown("Whose Turn Popup"));
    EXPECT_EQ(Manager().activePlayer, 0);
    EXPECT_EQ(ResultsOf(SchoolGame::pupil), 1u);
    EXPECT_EQ(ResultsOf(SchoolGame::secondPupil), 1u);
    // From now on a turn goes straight into the pupil's own level.
    const std::string next = Manager().GetActiveLevelProgress()->LevelFilename;
    const std::string player1Level = next.find("Intro-") == std::string::npos ? next : SceneNames::IntroTemplate;
    game.Tap("Ready Button");
    ASSERT_TRUE(game.StepUntilScene(player1Level));
    EXPECT_EQ(Manager().numberOfTimesPlayerChanged, 3);

    // Each position saved is the pupil's own.
    const auto positionOf = [&](const char* name) { return (*game.Store().FindUserByName(name))->lastLevel; };
    EXPECT_EQ(positionOf(SchoolGame::pupil), Manager().userDataList[0].levelProgressList[Manager().userDataList[0].levelIndex]->LevelID);
    EXPECT_EQ(positionOf(SchoolGame::secondPupil), Manager().userDataList[1].levelProgressList[Manager().userDataList[1].levelIndex]->LevelID);

    // Logging out forgets both pupils, their passwords with them, and offers the choice again.
    game.engine().LoadScene(SceneNames::LevelSelect);
    game.Step(5);
    game.Tap("Logout Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::PlayerSelect));
    for (const UserData& user : Manager().userDataList) EXPECT_EQ(user.password, "");
}

TEST_F(TwoPlayerTurnsTest, WithOnePlayerNoBackgroundLoginEverHappensAndTheIndicatorIsHidden) {
    SavePositions();
    ASSERT_TRUE(game.Start());
    EXPECT_FALSE(game.Find("Player Login Indicator"));  // hidden objects are not found
    TypeLogin(SchoolGame::pupil);
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect));
    SolveEverything();
    PlayOn();
    CompleteLevel();
    ASSERT_TRUE(game.StepUntil([&] { return game.Find("Execute Button") && game.engine().ActiveSceneName() != SceneNames::LoadingGame; }, 900));
    EXPECT_EQ(Logins(), 1);
    EXPECT_EQ(ResultsOf(SchoolGame::pupil), 1u);
}

TEST_F(TwoPlayerTurnsTest, AFailedBackgroundLoginOffersARetryThatLogsTheSamePupilIn) {
    LogInBoth();
    game.Tap("Ready Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect));
    SolveEverything();
    PlayOn();

    // Player 1's result is in; then the server goes away, and the turn's login cannot reach it.
    RunToResult();
    EXPECT_EQ(ResultsOf(SchoolGame::pupil), 1u);
    game.StopServer();
    game.Tap(*InPopup("Level Complete Popup", "Next Level Button"));
    ASSERT_TRUE(PopupShown("Connection Error Popup"));
    EXPECT_EQ(Manager().activePlayer, 1);
    EXPECT_FALSE(Keystile::Session().LoggedIn);
    EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::LoadingGame);

    // Back, but the second pupil's password was changed meanwhile: refused, the popup again.
    game.StartServer();
    const std::string kept = Manager().userDataList[1].password;
    Manager().userDataList[1].password = "not-the-password";
    const int logins = Logins();
    game.Tap("Retry Button");
    ASSERT_TRUE(game.StepUntil([&] { return Logins() == logins + 1; }));
    ASSERT_TRUE(PopupShown("Connection Error Popup"));
    EXPECT_FALSE(game.Find("Whose Turn Popup"));
    EXPECT_TRUE(log.Contains("Login failed: ")) << "the server's refusal, with its ERROR: replaced";

    // The retry sends the same pupil's login once, and the turn goes on.
    Manager().userDataList[1].password = kept;
    game.Tap("Retry Button");
    ASSERT_TRUE(PopupShown("Whose Turn Popup"));
    EXPECT_EQ(Logins(), logins + 2);
    EXPECT_EQ(MessageOf("Whose Turn Popup"), NextSceneLoader::WhoseTurnMessage("gracehopper"));
    game.Tap("Ready Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect));
    // Player 1's result is still there, and nothing landed on player 2's account.
    EXPECT_EQ(ResultsOf(SchoolGame::pupil), 1u);
    EXPECT_EQ(ResultsOf(SchoolGame::secondPupil), 0u);
}

}  // namespace
}  // namespace zimbly
