// The Sampler edition's screens as RegisterGameScenes builds them, and the way from the splash
// screen to the first level.
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "game_state/SamplerDeleteSaveDataDialog.h"
#include "menus/MenuButton.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "tests/engine/PointerScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace zimbly {
namespace {

// Starts each test on the splash screen with an empty temporary data folder. Tap calls a button's
// click handler directly and so works wherever the button is drawn; tests that care about position
// go through mouse and CentreOf instead.
class SamplerScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        // Three seconds is short enough for the video to play to its end inside the 5 second wait
        // of the test that watches it.
        video.lengthSeconds = 3;
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }
    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    GameObject* Find(const char* name) { return engine().Find(name); }
    std::string TextOf(const char* name) { return Find(name)->GetComponent<Text>()->text; }
    // A tap on a button, then the frames it takes for the screen it opens to start.
    void Tap(GameObject* button, int frames = 2) {
        // A failed assertion here returns from the helper only and the test carries on, but the
        // null button is never dereferenced.
        ASSERT_TRUE(button);
        button->GetComponent<MenuButton>()->OnPointerClick();
        platform.StepFrames(frames);
    }
    void Tap(const char* name, int frames = 2) { Tap(Find(name), frames); }
    // Where an object is drawn, in interface units.
    static Vector2 CentreOf(const GameObject* object) {
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    // The bin's dialog, opened by the mouse on the drawn bin and left to finish opening.
    GameObject* OpenDeleteDialog() {
        // Find takes a C string, so buttonName has to end in a null character for data() to work
        // here.
        mouse.Tap(CentreOf(Find(SamplerDeleteSaveData::buttonName.data())));
        // Half a second lets the opening animation finish, so that the centres of Yes and No are
        // measured where the buttons come to rest.
        platform.RunSeconds(0.5f);
        return Find("Delete Save Data Popup");
    }
    // A popup closing shrinks away first.
    void LetItClose() { platform.RunSeconds(0.5f); }

    HeadlessVideo video;
    HeadlessPlatform platform;
    // Built from platform, so it has to stay declared below it; destruction runs in reverse and
    // takes the mouse away first.
    testing::PointerScript mouse{platform};
};

TEST_F(SamplerScreensTest, TheBuildStartsOnTheSplashScreen) {
    EXPECT_EQ(engine().Scenes().NameAt(0), SceneNames::SamplerSplash);
    for (const char* name : {SceneNames::SamplerLevelSelect, SceneNames::SamplerLoadingGame, SceneNames::SamplerIntroTemplate,
                             SceneNames::IntroVideo, "Sampler-Forward-Demo"}) {
        // Index 0 belongs to the splash screen, so every other scene has to come after it.
        EXPECT_GT(engine().Scenes().IndexOf(name), 0) << name;
    }
    EXPECT_TRUE(manager().isSamplerVersion);
    EXPECT_EQ(TextOf("Title"), "Zimbly");
    EXPECT_EQ(TextOf("Version"), "v" + Application::Version());
    EXPECT_EQ(Find("Easy Button")->GetComponent<SamplerChooseCourse>()->course, SamplerChooseCourse::Course::Easy);
    EXPECT_EQ(Find("Hard Button")->GetComponent<SamplerChooseCourse>()->course, SamplerChooseCourse::Course::Hard);
    EXPECT_FALSE(Find("Problem"));
}

TEST_F(SamplerScreensTest, TheMouseTapsTheButtonsWhereTheyAreDrawn) {
    // On the 1280 x 720 screen the interface's units are pixels from the screen's centre: the
    // easy button stands at (-210, -245).
    auto click = [&](Vector2 pixel) {
        platform.MoveMouse(pixel);
        // Move, press and release each get a frame of their own, so the interface sees them as
        // separate events; the frames after the release cover the scene change.
        platform.Step();
        platform.PressMouseButton();
        platform.Step();
        platform.ReleaseMouseButton();
        platform.StepFrames(3);
    };
    // The button's centre is pixel (430, 115), and the click lands at (530, 155), so the whole
    // drawn area has to answer and not just its middle.
    click({640 - 210 + 100, 360 - 245 + 40});  // off centre, on the label's edge
    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    click({640 + 570, 360 + 110});  // the next slide's arrow
    EXPECT_EQ(engine().FindObjectOfType<SamplerLevelSelectMenu>()->slideNumber, 1);
    click({640 - 560, 360 + 300});  // home
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerSplash);
}

TEST_F(SamplerScreensTest, ASaveFileThatCannotBeReadIsToldOnTheSplashScreen) {
    ASSERT_TRUE(WriteFileAtomic(GameManager::SaveFilePath("easy"), "not a save file").ok());
    LogCapture log;
    Tap("Easy Button");
    // The failed load must not change the scene, since the message is shown on the splash screen
    // itself.
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerSplash);
    ASSERT_TRUE(Find("Problem"));
    EXPECT_EQ(TextOf("Problem Text"), SamplerChooseCourse::damagedSaveMessage);
    // The bin's confirmation deletes it, and the message goes.
    GameObject* dialog = OpenDeleteDialog();
    ASSERT_TRUE(dialog);
    mouse.Tap(CentreOf(dialog->Find("Yes")));
    LetItClose();
    EXPECT_FALSE(Find("Problem"));
    EXPECT_FALSE(std::filesystem::exists(GameManager::SaveFilePath("easy")));
    // With the damaged file gone, the same button that failed above now starts the course from
    // nothing.
    Tap("Easy Button");
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
}

TEST_F(SamplerScreensTest, TheDeleteDialogAnswersWhereItsButtonsAreDrawnAndNeverQuitsTheGame) {
    const std::filesystem::path save = GameManager::SaveFilePath("easy");
    // The text is no real save, which does not matter here: no course is loaded in this test and
    // only the file's existence is checked.
    ASSERT_TRUE(WriteFileAtomic(save, "stars").ok());
    struct Answer {
        const char* how;
        std::function<void(GameObject& dialog)> give;
    };
    // Every way of leaving the dialog that must keep the save file. The click beside it, at (-500,
    // 250), is pixel (140, 610) on a 1280 x 720 screen, far from the centre.
    const std::vector<Answer> keeping = {
        {"No, clicked", [&](GameObject& dialog) { mouse.Tap(CentreOf(dialog.Find("No"))); }},
        {"a click beside the dialog", [&](GameObject&) { mouse.Tap({-500, 250}); }},
        {"the back key", [&](GameObject&) {
             platform.TapKey(Key::Escape);
             platform.Step();
         }},
    };
    for (const Answer& answer : keeping) {
        SCOPED_TRACE(answer.how);
        // Each answer closes the dialog, so every round opens a new one and takes a new pointer.
        GameObject* dialog = OpenDeleteDialog();
        ASSERT_TRUE(dialog);
        answer.give(*dialog);
        LetItClose();
        EXPECT_FALSE(Find("Delete Save Data Popup"));
        // Escape on the bare splash screen asks to quit, as the end of this test shows, so an open
        // dialog has to keep the key to itself.
        EXPECT_FALSE(engine().QuitRequested());
        EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerSplash);
        EXPECT_TRUE(std::filesystem::exists(save));
    }
    // Return answers nothing: the dialog waits for a deliberate press.
    GameObject* dialog = OpenDeleteDialog();
    ASSERT_TRUE(dialog);
    platform.TapKey(Key::Return);
    platform.StepFrames(3);
    // The dialog being still open also keeps the pointer valid for the press on Yes that follows.
    EXPECT_TRUE(Find("Delete Save Data Popup"));
    EXPECT_TRUE(std::filesystem::exists(save));
    // A long press on Yes, as a small child presses, deletes.
    mouse.MoveTo(CentreOf(dialog->Find("Yes")));
    mouse.Press();
    platform.RunSeconds(1.5f);
    // The outcome is checked only after the release and the closing time, so the test does not fix
    // at which moment of the press the file goes.
    mouse.Release();
    LetItClose();
    EXPECT_FALSE(Find("Delete Save Data Popup"));
    EXPECT_FALSE(std::filesystem::exists(save));
    // With no dialog open, the back key still quits.
    platform.TapKey(Key::Escape);
    platform.Step();
    EXPECT_TRUE(engine().QuitRequested());
}

TEST_F(SamplerScreensTest, FromTheSplashScreenThroughTheTopicPageAndItsVideoToTheFirstLevel) {
    Tap("Easy Button");
    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(TextOf("LevelsText"), "Sequencing - Movement");
    EXPECT_EQ(TextOf("Star Total Text"), "0/60");
    GameObject* start = engine().Find("Canvas/Level Buttons/Slide1/Level Button 0");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Find("Number")->GetComponent<Text>()->text, "START");
    Tap(start, 3);  // the level select, the loading scene, the topic page

    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerIntroTemplate);
    // The topic is called "Sequencing - Movement"; cut at the dash, its halves keep their inner
    // spaces, and these two checks expect them so.
    EXPECT_EQ(TextOf("Main Heading"), "Sequencing ");
    EXPECT_EQ(TextOf("Sub Heading"), " Movement");
    EXPECT_EQ(TextOf("Description"), "Use the \"Walk\" command to guide the cat to the finish tile.");
    EXPECT_FALSE(engine().Find("Continue Button/Padlock"));
    Tap("Continue Button");

    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::IntroVideo);
    Tap("Thumbnail Panel", 1);
    EXPECT_EQ(video.Opened().back(), "content/video/sampler-intro-walking-video.mp4");
    // Nothing is tapped here: the end of the video alone has to bring up the level.
    ASSERT_TRUE(platform.RunUntil([&] { return engine().ActiveSceneName() == "Sampler-Forward-Demo"; }, 5));
    // The topic page holds index 0, so the first playable level has index 1. Its title counts
    // playable levels and says 1, while its place counts all 25 entries from one and says 2.
    EXPECT_EQ(manager().LevelIndex(), 1);
    EXPECT_EQ(TextOf("Level Title"), "Level 1");
    EXPECT_EQ(TextOf("Level Place"), "(2/25)");

    // The menu button goes back to the level select, on the same topic.
    platform.Step();
    Tap("Menu Button");
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(engine().FindObjectOfType<SamplerLevelSelectMenu>()->slideNumber, 0);
    EXPECT_EQ(TextOf("LevelsText"), "Sequencing - Movement");
}

TEST_F(SamplerScreensTest, ATopicPageThatTalksOfCoinsShowsAWorldWithCoins) {
    // The lambda calls itself through its own captured name, which needs a declared type, hence
    // std::function rather than auto. It counts the object itself and then everything below it, at
    // any depth.
    const std::function<int(const GameObject&)> coinsUnder = [&](const GameObject& object) {
        int count = object.name == "coin" ? 1 : 0;
        for (const GameObject* child : object.Children()) count += coinsUnder(*child);
        return count;
    };
    const auto coins = [&] {
        int count = 0;
        for (GameObject* root : engine().ActiveScene().RootObjects()) count += coinsUnder(*root);
        return count;
    };
    for (const char* course : {"Easy Button", "Hard Button"}) {
        SCOPED_TRACE(course);
        // The second round would otherwise begin on the first course's topic page, where there is
        // no course button to tap.
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
        Tap(course);
        Tap(engine().Find("Canvas/Level Buttons/Slide1/Level Button 0"), 3);
        ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerIntroTemplate);
        const bool talksOfCoins = TextOf("Description").find("coins") != std::string::npos;
        // Comparing the two truths tests both directions: a page that mentions coins needs at
        // least one, and a page that does not, such as the easy course's "Walk" page, must show
        // none.
        EXPECT_EQ(coins() > 0, talksOfCoins) << TextOf("Description");
    }
}

TEST_F(SamplerScreensTest, EachLevelChosenOnTheLevelSelectStartsItsOwnTimer) {
    testing::PointerScript mouse(platform);
    // A tap where the object is drawn, then the frames its scene change takes.
    auto tap = [&](const char* name) {
        GameObject* object = Find(name);
        ASSERT_TRUE(object) << name;
        mouse.Tap(object->GetComponent<RectTransform>()->CanvasBounds().Centre());
        platform.StepFrames(3);
    };
    tap("Easy Button");
    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    // Level 1 played, so that level 2 is open too.
    manager().LevelProgressList()[1]->Score = 300;
    // The level select on screen was built before the score changed; loading it again builds its
    // buttons with level 2 open.
    engine().LoadScene(SceneNames::SamplerLevelSelect);
    platform.StepFrames(2);
    // Entry 0 is the topic page, so entries 1 and 2 are the first two playable levels, matching
    // the button numbers tapped below.
    const std::string level1 = manager().LevelProgressList()[1]->LevelFilename;
    const std::string level2 = manager().LevelProgressList()[2]->LevelFilename;

    tap("Canvas/Level Buttons/Slide1/Level Button 1");
    ASSERT_EQ(engine().ActiveSceneName(), level1);
    // Three seconds is far above the 0.5 allowed below, so time carried over from level 1 could
    // not pass unnoticed.
    platform.RunSeconds(3);
    tap("Menu Button");
    ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    tap("Canvas/Level Buttons/Slide1/Level Button 2");
    ASSERT_EQ(engine().ActiveSceneName(), level2);
    EXPECT_LT(manager().TimeTaken(), 0.5f) << "level 1's time carried over";

    // The same level chosen again goes on counting.
    platform.RunSeconds(2);
    tap("Menu Button");
    tap("Canvas/Level Buttons/Slide1/Level Button 2");
    ASSERT_EQ(engine().ActiveSceneName(), level2);
    // A timer started afresh would show only the few frames since the tap; more than 2 means the
    // earlier seconds on this level were kept.
    EXPECT_GT(manager().TimeTaken(), 2);
}

}  // namespace
}  // namespace zimbly
