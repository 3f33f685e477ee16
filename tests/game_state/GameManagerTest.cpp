#include "game_state/GameManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// A scene with a Loader, the way every game scene starts.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RegisterLoaderTemplates(engine());
        engine().Scenes().Register("First", [](Scene& scene) { scene.CreateObject("Loader")->AddComponent<Loader>(); });
        engine().Scenes().Register("Second", [](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            // A scene that brings its own manager, as a level opened directly would.
            scene.CreateObject("GameManager")->AddComponent<GameManager>();
        });
        engine().LoadScene("First");
        platform.Step();
        ASSERT_TRUE(GameManager::instance);
    }
    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }

    HeadlessPlatform platform;
};

TEST_F(GameManagerTest, SurvivesSceneChangesAndADuplicateLeavesItsState) {
    GameManager* first = GameManager::instance.Get();
    manager().SetLevelIndex(7);
    manager().SetUsername("ada");
    engine().LoadScene("Second");
    platform.StepFrames(2);
    EXPECT_EQ(GameManager::instance.Get(), first);
    EXPECT_EQ(manager().LevelIndex(), 7);
    EXPECT_EQ(manager().Username(), "ada");
    EXPECT_EQ(engine().FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(engine().FindObjectsOfType<SoundPlayer>().size(), 1u);
}

TEST_F(GameManagerTest, ResetGameReplacesPlayersButKeepsFlagsAndTotals) {
    manager().numberOfPlayers = 2;
    manager().isLoggedIn = true;
    manager().courseName = "easy";
    manager().LevelProgressList().push_back(std::make_shared<LevelProgress>());
    manager().SetPoints(300);
    manager().SetShouldMoveAtNormalSpeed(false);
    manager().ChangeActivePlayer();
    manager().ResetGame();
    EXPECT_EQ(manager().ActivePlayer(), 0);
    EXPECT_EQ(manager().activeUserData, &manager().userDataList[0]);
    EXPECT_TRUE(manager().LevelProgressList().empty());
    EXPECT_TRUE(manager().ShouldMoveAtNormalSpeed());
    EXPECT_EQ(manager().numberOfPlayers, 2);
    EXPECT_TRUE(manager().isLoggedIn);
    EXPECT_EQ(manager().courseName, "easy");
    // A fresh record starts from zero points; the reset of a record keeps them, a new list does not.
    EXPECT_EQ(manager().Points(), 0);
    UserData user;
    user.points = 300;
    user.numberOfLevelsPlayed = 4;
    user.isAdmin = true;
    user.ResetGame();
    EXPECT_EQ(user.points, 300);
    EXPECT_EQ(user.numberOfLevelsPlayed, 4);
    EXPECT_FALSE(user.isAdmin);
}

TEST_F(GameManagerTest, PropertiesFollowTheActivePlayer) {
    manager().SetLevelIndex(3);
    manager().ChangeActivePlayer();
    EXPECT_EQ(manager().ActivePlayer(), 1);  // even in a one-player game
    EXPECT_EQ(manager().LevelIndex(), 0);
    manager().SetLevelIndex(5);
    manager().ChangeActivePlayer();
    EXPECT_EQ(manager().LevelIndex(), 3);
    EXPECT_EQ(manager().userDataList[1].levelIndex, 5);
}

TEST_F(GameManagerTest, ShouldLoginNextPlayerOnceInATwoPlayerGame) {
    LogCapture log;
    EXPECT_FALSE(manager().ShouldLoginNextPlayer());
    manager().numberOfPlayers = 2;
    EXPECT_TRUE(manager().ShouldLoginNextPlayer());
    EXPECT_TRUE(log.Contains("Ask Player 2 to log in"));
    EXPECT_EQ(manager().ActivePlayer(), 1);
    EXPECT_FALSE(manager().ShouldLoginNextPlayer());
    EXPECT_EQ(manager().ActivePlayer(), 1);
}

TEST_F(GameManagerTest, InitLevelCountsActivePickupsOnly) {
    Scene& scene = engine().ActiveScene();
    for (int i = 0; i < 3; ++i) scene.CreateObject("Coin")->tag = Tags::Star;
    scene.CreateObject("Gem")->tag = Tags::Diamond;
    scene.CreateObject("Collected coin")->tag = Tags::Star;
    scene.Find("Collected coin")->SetActive(false);
    manager().SetIsFunctionActive(false);
    manager().CollectStar();
    manager().InitLevel();
    EXPECT_EQ(manager().NumberOfStarsOnLevel(), 3);
    EXPECT_EQ(manager().NumberOfDiamondsOnLevel(), 1);
    EXPECT_EQ(manager().NumberOfStarsCollected(), 0);
    EXPECT_TRUE(manager().IsFunctionActive());
    EXPECT_FALSE(manager().HasCollectedAllTheStars());
    for (int i = 0; i < 3; ++i) manager().CollectStar();
    EXPECT_TRUE(manager().HasCollectedAllTheStars());
    EXPECT_EQ(manager().activeUserData->numberOfStarsTotal, 4);
    EXPECT_FALSE(manager().HasCollectedAllTheDiamonds());
    manager().CollectDiamond();
    EXPECT_TRUE(manager().HasCollectedAllTheDiamonds());
}

TEST_F(GameManagerTest, ALevelWithoutPickupsCountsAsAllCollected) {
    manager().InitLevel();
    EXPECT_TRUE(manager().HasCollectedAllTheStars());
    EXPECT_TRUE(manager().HasCollectedAllTheDiamonds());
}

TEST_F(GameManagerTest, LevelLookUpIsNoneForAnEmptyListAndForAPositionOutside) {
    LogCapture log;
    EXPECT_EQ(manager().GetActiveLevelProgress(), nullptr);
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
    for (int id : {10, 11}) {
        auto level = std::make_shared<LevelProgress>();
        level->LevelID = id;
        manager().LevelProgressList().push_back(level);
    }
    manager().SetLevelIndex(1);
    EXPECT_EQ(manager().GetActiveLevelProgress()->LevelID, 11);
    EXPECT_EQ(manager().GetLevelProgress(2), nullptr);
    EXPECT_EQ(manager().GetLevelProgress(-1), nullptr);
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 2);
}

struct CountingRelayout : ContainerRelayout {
    int relayouts = 0;
    void ResizeAllContainers() override { ++relayouts; }
};

TEST_F(GameManagerTest, AResizeRequestLaysOutOnce0Point1SecondsLater) {
    CountingRelayout counting;
    int& relayouts = counting.relayouts;
    GameManager::containerRelayout = &counting;
    manager().SetShouldResizeAllContainers(true);
    platform.Step();  // the request is taken in this frame
    EXPECT_FALSE(manager().ShouldResizeAllContainers());
    platform.StepFrames(4);  // 5/60 s after the request
    EXPECT_EQ(relayouts, 0);
    platform.StepFrames(2);  // 7/60 s
    EXPECT_EQ(relayouts, 1);
    platform.RunSeconds(1);
    EXPECT_EQ(relayouts, 1);
    GameManager::containerRelayout = nullptr;
}

TEST_F(GameManagerTest, AResizeRequestWithNoRelayoutRegisteredStopsTheGame) {
    GameManager::containerRelayout = nullptr;
    EXPECT_DEATH(
        {
            manager().SetShouldResizeAllContainers(true);
            platform.RunSeconds(0.2f);
        },
        "RegisterCommandTemplates");
}

TEST_F(GameManagerTest, TheBackKeyQuits) {
    EXPECT_FALSE(engine().QuitRequested());
    platform.TapKey(Key::Escape);
    platform.Step();
    EXPECT_TRUE(engine().QuitRequested());
}

}  // namespace
}  // namespace zimbly
