// The school edition's level select, topic page and tutorial video as RegisterSchoolScenes builds
// them, on the built-in courses of the school server, with the game state filled as the login
// fills it, pressed through the pointer where the buttons are drawn.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/Helpers.h"
#include "game_state/Loader.h"
#include "menus/LevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "server/Keystile.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/SchoolCourse.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zimbly {
namespace {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_UserRole;

using namespace zimbly::testing;

class LevelSelectSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        video.lengthSeconds = 2;
        RegisterSchoolScenes(engine());
        // The screens of the other parts of the school edition stand in as empty scenes.
        for (const char* name : {SceneNames::SchoolStart, SceneNames::LoadingGame, SceneNames::LoadingLevelSelect}) {
            if (engine().Scenes().IndexOf(name) < 0) engine().Scenes().Register(name, [](Scene& scene) {
                scene.CreateObject("Loader")->AddComponent<Loader>();
            });
        }
        engine().LoadScene(SceneNames::SchoolStart);
        platform.Step();
        ASSERT_TRUE(GameManager::instance);
        Keystile::Session().ClearSession();
        course = CourseAnswer();
    }
    void TearDown() override { Keystile::Session().ClearSession(); }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    GameObject* Find(const std::string& name) { return engine().Find(name); }
    std::string TextOf(const std::string& name) {
        GameObject* object = Find(name);
        return object && object->ActiveInHierarchy() ? object->GetComponent<Text>()->text : "(hidden)";
    }

    // Logs in as `role` with `scores` by level index and opens the level select.
    void LogIn(Keystile_UserRole role, const std::map<int, int>& scores, int allowance = 1, int levelIndex = 0) {
        FillAsLogin(manager(), course, role, scores, allowance, levelIndex);
        engine().LoadScene(SceneNames::LevelSelect);
        manager().hasProgressLoaded = true;
        manager().isLoggedIn = true;
        platform.StepFrames(3);
        ASSERT_EQ(engine().ActiveSceneName(), SceneNames::LevelSelect);
    }

    LevelSelectMenu& Menu() { return *engine().FindObjectOfType<LevelSelectMenu>(); }

    // A row as the child sees it, slot by slot: "L" a padlock; otherwise the number, "!" on the
    // next level to play, and ":" with the stars earned when stars are shown.
    std::string Row(const char* rowName) {
        std::string shown;
        for (GameObject* button : Find(rowName)->Children()) {
            if (!button->ActiveSelf()) continue;
            if (!shown.empty()) shown += " ";
            if (button->Child(5)->ActiveSelf()) {
                shown += "L";
                continue;
            }
            shown += button->Child(4)->GetComponent<Text>()->text;
            if (button->Child(0)->GetComponent<Image>()->color == Menu().colour_circle_highlight) shown += "!";
            if (!button->Child(1)->ActiveSelf()) continue;
            int earned = 0;
            for (int star = 1; star <= 3; ++star) earned += button->Child(star)->GetComponent<Image>()->color == Menu().colour_star;
            shown += ":" + std::to_string(earned);
        }
        return shown;
    }

    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    void TapOn(const std::string& name) {
        GameObject* object = Find(name);
        ASSERT_TRUE(object && object->ActiveInHierarchy()) << name;
        mouse.Tap(CentreOf(object));
        platform.StepFrames(2);
    }
    int Clicks() { return platform.audio().Count("runCommand"); }

    HeadlessVideo video;
    HeadlessPlatform platform;
    PointerScript mouse{platform};
    std::vector<std::string> course;
};

TEST_F(LevelSelectSceneTest, APupilSeesTheNextLevelLitAndWhatLiesBeyondLocked) {
    // Easy course: topics of five levels (its introduction page first); allowance 1 unless given.
    struct Case {
        const char* what;
        std::map<int, int> scores;
        int allowance;
        int levelIndex;  // the saved position, whose topic the screen opens on
        const char* row;
    };
    const std::vector<Case> cases = {
        {"nothing played", {}, 1, 0, "1! L L L L"},
        {"300, 200, 0", {{0, 300}, {1, 200}}, 1, 0, "1 2:2 3!:0 L L"},
        {"a one-star result within the allowance", {{0, 300}, {1, 100}}, 1, 0, "1 2:1 3!:0 L L"},
        // The scan stops at the third one-star level: that one is to be replayed.
        {"allowance 2, 300 100 100 100 0", {{5, 300}, {6, 100}, {7, 100}, {8, 100}}, 2, 5, "1 2:1 3:1 4!:1 L"},
        {"a topic with nothing played after a finished one", {{0, 300}, {1, 300}, {2, 300}, {3, 300}, {4, 300}}, 1, 6,
         "1! L L L L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager().ResetGame();
        LogIn(Keystile_UserRole::Student, c.scores, c.allowance, c.levelIndex);
        EXPECT_EQ(Menu().slideNumber, manager().LevelProgressList()[static_cast<std::size_t>(c.levelIndex)]->TopicIndex);
        EXPECT_EQ(Row("Slide1"), c.row);
        EXPECT_EQ(TextOf("ChallengesHeading"), "");  // the built-in topics have no challenges
        EXPECT_EQ(TextOf("Unlock Text"), "(hidden)");
    }
}

TEST_F(LevelSelectSceneTest, TheScreenShowsWhoIsPlayingAndTheirStars) {
    LogIn(Keystile_UserRole::Student, {{0, 300}, {1, 200}, {5, 100}});
    EXPECT_EQ(TextOf("Username Text"), "ada.lovelace");
    EXPECT_EQ(TextOf("LevelsText"), "Sequencing - Movement");
    int playable = 0;
    for (const TopicData& topic : manager().TopicData()) playable += topic.NumberOfLevels - 1;
    EXPECT_EQ(TextOf("Star Total Text"), "6/" + std::to_string(3 * playable));
}

TEST_F(LevelSelectSceneTest, ATeacherSeesNoLocksButThoseOfATopicNotEnabled) {
    DisableTopic(course, 2);
    LogIn(Keystile_UserRole::Teacher, {{0, 300}});
    EXPECT_EQ(Row("Slide1"), "1 2!:0 3:0 4:0 5:0");
    TapOn("Next Slide");
    EXPECT_EQ(Row("Slide1"), "1! 2:0 3:0 4:0 5:0");
    EXPECT_EQ(TextOf("Unlock Text"), "(hidden)");
    TapOn("Next Slide");
    EXPECT_EQ(Menu().slideNumber, 2);
    EXPECT_EQ(Row("Slide1"), "L L L L L");
    EXPECT_EQ(TextOf("Unlock Text"), "Please ask your teacher to unlock this section for you.");
    // A locked button opens nothing.
    TapOn("Canvas/Slide1/Level Button 1");
    EXPECT_EQ(Find("Start Game Popup"), nullptr);
    TapOn("Next Slide");
    EXPECT_EQ(TextOf("Unlock Text"), "(hidden)");
}

TEST_F(LevelSelectSceneTest, ATapOnAPadlockSaysWhatOpensItForAFewSeconds) {
    DisableTopic(course, 2);
    struct Case {
        const char* what;
        std::map<int, int> scores;
        int levelIndex;  // the saved position, whose topic the screen opens on
        const char* padlock;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"the next level not played yet", {{0, 300}, {1, 200}}, 0, "Canvas/Slide1/Level Button 4", "Finish level 3 first!"},
        {"a second one-star result over the allowance", {{0, 300}, {1, 100}, {2, 100}}, 0, "Canvas/Slide1/Level Button 4",
         "Get 2 stars on level 3 first!"},
        {"nothing played: the introduction page first", {}, 0, "Canvas/Slide1/Level Button 1", "Finish level 1 first!"},
        {"a topic the teacher has not enabled", {}, 10, "Canvas/Slide1/Level Button 2", LevelSelectMenu::lockedTopicMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager().ResetGame();
        LogIn(Keystile_UserRole::Student, c.scores, 1, c.levelIndex);
        const bool topicLocked = c.levelIndex == 10;
        EXPECT_EQ(TextOf("Unlock Text"), topicLocked ? LevelSelectMenu::lockedTopicMessage : "(hidden)");
        const int clicks = Clicks();
        TapOn(c.padlock);
        EXPECT_EQ(TextOf("Unlock Text"), c.answer);
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_EQ(Find("Start Game Popup"), nullptr);
        EXPECT_EQ(engine().ActiveSceneName(), SceneNames::LevelSelect);
        // The answer goes after a few seconds; a topic's lock stays said while it is shown.
        platform.RunSeconds(4);
        EXPECT_EQ(TextOf("Unlock Text"), topicLocked ? LevelSelectMenu::lockedTopicMessage : "(hidden)");
    }
    // An open button says nothing of locks.
    manager().ResetGame();
    LogIn(Keystile_UserRole::Student, {{0, 300}});
    TapOn("Canvas/Slide1/Level Button 0");
    EXPECT_EQ(TextOf("Unlock Text"), "(hidden)");
}

TEST_F(LevelSelectSceneTest, TheChallengeRowWaitsForTwentyFiveStars) {
    // The first two topics made one of ten levels, the last two of them challenges.
    for (std::size_t record = 6; record <= 10; ++record) SetField(course[record], topicField, "10");
    for (std::size_t record = 9; record <= 10; ++record) SetField(course[record], normalField, "0");
    std::map<int, int> scores;
    for (int level = 0; level < 8; ++level) scores[level] = 300;  // 24 stars on the normal levels

    LogIn(Keystile_UserRole::Student, scores);
    EXPECT_EQ(Row("Slide1"), "1 2:3 3:3 4:3 5:3 6:3 7:3 8:3");
    EXPECT_EQ(TextOf("ChallengesHeading"), "Challenges");
    EXPECT_EQ(TextOf("ChallengesText"), "You have 24 stars in this section.\nYou need 1 more to unlock the Challenge levels.");
    EXPECT_NE(Find("ChallengesPanel"), nullptr);
    EXPECT_EQ(Row("Challenges"), "L L");

    manager().ResetGame();
    scores[8] = 100;  // 25 stars
    LogIn(Keystile_UserRole::Student, scores);
    EXPECT_EQ(TextOf("ChallengesText"), "(hidden)");
    EXPECT_EQ(Find("ChallengesPanel"), nullptr);
    // The number goes on from the normal row's slots; the challenges open one after another.
    EXPECT_EQ(Row("Challenges"), "9:1 10!:0");

    // A teacher's challenges are open however few the stars.
    manager().ResetGame();
    LogIn(Keystile_UserRole::Teacher, {});
    EXPECT_EQ(TextOf("ChallengesText"), "(hidden)");
    EXPECT_EQ(Row("Challenges"), "9:0 10:0");
}

TEST_F(LevelSelectSceneTest, TheArrowsPageBetweenTopicsWithAClickAndStopAtBothEnds) {
    LogIn(Keystile_UserRole::Student, {});
    const int last = static_cast<int>(manager().TopicData().size()) - 1;
    ASSERT_GT(last, 1);
    // On the first topic the way back is not there: a tap where it stands changes nothing.
    EXPECT_FALSE(Find("Previous Slide"));
    int clicks = Clicks();
    mouse.Tap({-590, 95});
    platform.StepFrames(2);
    EXPECT_EQ(Menu().slideNumber, 0);
    EXPECT_EQ(Clicks(), clicks);

    const std::string firstTopic = TextOf("LevelsText");
    TapOn("Next Slide");
    EXPECT_EQ(Menu().slideNumber, 1);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_NE(TextOf("LevelsText"), firstTopic);
    EXPECT_EQ(Row("Slide1"), "1! L L L L");  // nothing played in it
    // The background fades to the colour of the topic's levels (its first level after the page).
    auto colour = Helpers::HexToColor(manager().LevelProgressList()[6]->TopicColor);
    ASSERT_TRUE(colour.ok());
    EXPECT_EQ(manager().BackgroundColour(), *colour);
    TapOn("Previous Slide");
    EXPECT_EQ(TextOf("LevelsText"), firstTopic);

    for (int i = 0; i < last; ++i) TapOn("Next Slide");
    EXPECT_EQ(Menu().slideNumber, last);
    EXPECT_FALSE(Find("Next Slide"));
    clicks = Clicks();
    mouse.Tap({590, 95});
    platform.StepFrames(2);
    EXPECT_EQ(Menu().slideNumber, last);
    EXPECT_EQ(Clicks(), clicks);
}

TEST_F(LevelSelectSceneTest, ALevelButtonOpensTheStartGamePopupWithItsStarsAndPlaysThroughLoadingGame) {
    LogIn(Keystile_UserRole::Student, {{0, 300}, {1, 200}});
    // The introduction page is never rated: its popup has the title and "Play", no stars.
    TapOn("Canvas/Slide1/Level Button 0");
    platform.RunSeconds(2);
    ASSERT_TRUE(Find("Start Game Popup"));
    EXPECT_EQ(TextOf("Canvas/Start Game Popup/Title"), "Level 1");
    EXPECT_EQ(TextOf("Canvas/Start Game Popup/Play Button/Text"), "Play");
    for (const char* star : {"Left Star", "Middle Star", "Right Star"}) {
        EXPECT_FALSE(Find("Start Game Popup")->Find(star)->ActiveInHierarchy()) << star;
    }
    TapOn("Canvas/Start Game Popup/Close Button");
    platform.RunSeconds(1);
    ASSERT_EQ(Find("Start Game Popup"), nullptr);

    TapOn("Canvas/Slide1/Level Button 1");
    platform.RunSeconds(2);
    GameObject* popup = Find("Start Game Popup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(TextOf("Canvas/Start Game Popup/Title"), "Level 2");
    const Color star = Menu().colour_star;
    EXPECT_EQ(popup->Find("Left Star")->GetComponent<Image>()->color, star);
    EXPECT_EQ(popup->Find("Middle Star")->GetComponent<Image>()->color, star);
    EXPECT_NE(popup->Find("Right Star")->GetComponent<Image>()->color, star);
    EXPECT_TRUE(popup->Find("Right Star")->ActiveInHierarchy());

    // Closed, nothing is loaded; opened again, its play button loads the level.
    TapOn("Canvas/Start Game Popup/Close Button");
    platform.RunSeconds(1);
    EXPECT_EQ(Find("Start Game Popup"), nullptr);
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::LevelSelect);
    TapOn("Canvas/Slide1/Level Button 1");
    platform.RunSeconds(2);
    TapOn("Canvas/Start Game Popup/Play Button");
    EXPECT_EQ(engine().ActiveSceneName(), manager().GetActiveLevelProgress()->LevelFilename);  // through "LoadingGame"
    EXPECT_EQ(manager().LevelIndex(), 1);
}

TEST_F(LevelSelectSceneTest, PlayGoesOnAtTheSavedLevelAndLogoutStartsAfresh) {
    LogIn(Keystile_UserRole::Student, {{0, 300}}, 1, 1);
    TapOn("Play On Button");
    EXPECT_EQ(engine().ActiveSceneName(), manager().GetActiveLevelProgress()->LevelFilename);  // through "LoadingGame"
    EXPECT_EQ(manager().LevelIndex(), 1);

    engine().LoadScene(SceneNames::LevelSelect);
    platform.StepFrames(3);
    const int clicks = Clicks();
    TapOn("Logout Button");
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SchoolStart);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_FALSE(Keystile::Session().LoggedIn);
    EXPECT_TRUE(manager().LevelProgressList().empty());
    EXPECT_TRUE(manager().TopicData().empty());
    EXPECT_EQ(manager().Username(), "");
}

TEST_F(LevelSelectSceneTest, OnATabletHeldUprightTheBarsStandAtTheScreensEdges) {
    // 768 x 1024: the canvas's 1280 units fill the width, and 1706 units of height are seen.
    engine().SetScreenSize(768, 1024);
    LogIn(Keystile_UserRole::Student, {});
    const float visibleTop = 1024 / (768.0f / 1280) / 2;
    const CanvasRect logout = Find("Logout Button")->GetComponent<RectTransform>()->CanvasBounds();
    const CanvasRect play = Find("Play On Button")->GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_LT(logout.top, visibleTop);
    EXPECT_GT(logout.top, visibleTop - 40);
    EXPECT_GT(play.bottom, -visibleTop);
    EXPECT_LT(play.bottom, -visibleTop + 40);
    // The level buttons stay in the middle, where they are tapped.
    EXPECT_EQ(Row("Slide1"), "1! L L L L");
    TapOn("Logout Button");
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SchoolStart);
}

TEST_F(LevelSelectSceneTest, TheTopicPageLeadsThroughTheVideoToTheTopicsFirstLevel) {
    // The second topic's introduction page.
    LogIn(Keystile_UserRole::Student, {}, 1, 5);
    engine().LoadScene(SceneNames::IntroTemplate);
    platform.StepFrames(2);
    EXPECT_EQ(TextOf("Main Heading"), "Sequencing ");
    EXPECT_EQ(TextOf("Canvas/Continue Button/Text"), "Continue");
    TapOn("Continue Button");
    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::IntroVideo);
    TapOn("Thumbnail Panel");
    platform.RunSeconds(3);
    EXPECT_EQ(engine().ActiveSceneName(), manager().GetActiveLevelProgress()->LevelFilename);  // through "LoadingGame"
    EXPECT_EQ(manager().LevelIndex(), 6);
}

TEST_F(LevelSelectSceneTest, ALockedTopicPageLeadsBackToTheLevelSelect) {
    DisableTopic(course, 1);
    LogIn(Keystile_UserRole::Student, {}, 1, 5);
    engine().LoadScene(SceneNames::IntroTemplate);
    platform.StepFrames(2);
    EXPECT_EQ(TextOf("Canvas/Continue Button/Text"), "Menu");
    EXPECT_EQ(TextOf("Canvas/Description Card/Description"),
              "This section is currently locked.\nPlease ask your teacher to unlock this section for you.");
    EXPECT_NE(Find("Canvas/Continue Button/Padlock"), nullptr);
    TapOn("Continue Button");
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::LevelSelect);  // through "LoadingLevelSelect"
    EXPECT_EQ(manager().LevelIndex(), 5);
}

}  // namespace
}  // namespace zimbly
