// The components of the tutorial video, on the real "Intro-Video" scene.
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/MenuButton.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "tests/engine/PointerScript.h"
#include "tests/menus/MenuTestScene.h"
#include "video/DisplayVideoThumbnail.h"
#include "video/HideAndShowVideoControls.h"
#include "video/PlayTutorialVideo.h"
#include "video/VideoPlayPauseButton.h"
#include "video/VideoProgressBar.h"

namespace zimbly {
namespace {

using testing::MenuTest;

// Opens the real scene on a headless video of 4 s, with a course whose first entry is the
// tutorial. Tests that need another length or a missing file change the video before OpenVideo, so
// that the player meets the changed values when it opens the file.
class TutorialVideoSceneTest : public MenuTest {
protected:
    // The base class goes first, as the steps after it use its engine and manager. 4 s at 30
    // frames per second make the 120 frames that the tests below count with.
    void SetUp() override {
        MenuTest::SetUp();
        RegisterGameScenes(engine());
        // An empty scene is enough as the place the tutorial leads to: the tests only look at its
        // name.
        engine().Scenes().Register("Sampler-Level-1", [](Scene&) {});
        video.lengthSeconds = 4;
        video.framesPerSecond = 30;
        UseCourse({{.scores = {0, 0, 0}}});
        // Written with capitals on purpose, so that the lower-casing of picture and video names
        // has something to do.
        manager().LevelProgressList()[0]->LevelFilename = "Sampler-Intro-Walking";
    }
    // The step lets the loaded scene start, so that its objects can be found and have chosen their
    // pictures when this returns.
    void OpenVideo() {
        engine().LoadScene(SceneNames::IntroVideo);
        platform.Step();
    }
    GameObject* Find(const char* name) { return engine().Find(name); }
    // The surface is hidden until the thumbnail is tapped, so it is found from the canvas.
    GameObject& Surface() { return *engine().ActiveScene().Find("Canvas")->Find("Video Surface"); }
    VideoPlayer& Player() { return *Surface().GetComponent<VideoPlayer>(); }
    // Calls the button's handler directly, without a position on screen, so it says nothing about
    // whether a finger could reach the button. PointerScript is used where that matters.
    void Tap(GameObject* object) { object->GetComponent<MenuButton>()->OnPointerClick(); }
    static Vector2 CentreOf(GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }

    HeadlessVideo video;
};

TEST_F(TutorialVideoSceneTest, TheThumbnailOpensTheLevelsTutorialNamedInLowerCase) {
    // Listening before the scene opens, because the thumbnail logs its find while the scene
    // starts.
    LogCapture log;
    OpenVideo();
    EXPECT_FALSE(Surface().ActiveSelf());
    EXPECT_TRUE(log.Contains("Found: sampler-intro-walking-tn"));
    EXPECT_EQ(Find("Thumbnail Panel")->GetComponent<Image>()->sprite, "sampler-intro-walking-tn");

    Tap(Find("Thumbnail Panel"));
    EXPECT_EQ(Find("Thumbnail Panel"), nullptr);
    EXPECT_TRUE(Surface().ActiveSelf());
    EXPECT_TRUE(Find("Video Background"));
    EXPECT_EQ(video.Opened(), (std::vector<std::string>{"content/video/sampler-intro-walking-video.mp4"}));
    EXPECT_TRUE(Player().IsPlaying());
}

// The name looked for is the level's name in lower case with "-tn" added, and it is compared
// exactly with the list. Without a login there is no level to go by, and one of the list's own
// pictures is shown.
TEST_F(TutorialVideoSceneTest, TheThumbnailMatchIsCaseSensitiveAndWithoutALoginRandom) {
    OpenVideo();
    auto* thumbnail = Find("Thumbnail Panel")->GetComponent<DisplayVideoThumbnail>();
    EXPECT_FALSE(thumbnail->thumbnails.empty());
    EXPECT_EQ(DisplayVideoThumbnail::ThumbnailNameFor("Sampler-Intro-Walking"), "sampler-intro-walking-tn");

    // A picture named with capitals is not the lower-cased name: the panel keeps its own.
    engine().Scenes().Register("Capitals", [](Scene& scene) {
        GameObject* panel = scene.CreateObject("Panel");
        panel->AddComponent<Image>().sprite = "own";
        panel->AddComponent<DisplayVideoThumbnail>().thumbnails = {"Sampler-Intro-Walking-tn"};
    });
    engine().LoadScene("Capitals");
    platform.Step();
    EXPECT_EQ(Find("Panel")->GetComponent<Image>()->sprite, "own");

    manager().isLoggedIn = false;
    OpenVideo();
    const std::vector<std::string>& candidates = Find("Thumbnail Panel")->GetComponent<DisplayVideoThumbnail>()->thumbnails;
    const std::string& shown = Find("Thumbnail Panel")->GetComponent<Image>()->sprite;
    // The choice is random, so only its membership in the list can be checked.
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), shown), candidates.end()) << shown;
    Tap(Find("Thumbnail Panel"));
    EXPECT_EQ(video.Opened().back(), "content/video/intro-loop-video.mp4");
}

// The move to the next level must happen once, even if the finished video is seen at its end in
// several frames. A second move would show as an index above 1.
TEST_F(TutorialVideoSceneTest, TheEndOfTheTutorialOpensTheTopicsFirstLevelOnce) {
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    // 120 frames: the end is frame 118, just under 4 s in.
    ASSERT_TRUE(platform.RunUntil([&] { return engine().ActiveSceneName() != SceneNames::IntroVideo; }, 6));
    EXPECT_EQ(manager().LevelIndex(), 1);
    EXPECT_EQ(manager().LevelIndexPrevious(), 0);
    // Further frames after the change of scene give a repeated move the chance to show.
    platform.StepFrames(3);
    EXPECT_EQ(engine().ActiveSceneName(), "Sampler-Level-1");
    EXPECT_EQ(manager().LevelIndex(), 1);
}

// The same scene serves two purposes: with a login the video plays once and moves the course on,
// without one it starts again and leaves the course alone.
TEST_F(TutorialVideoSceneTest, WithoutALoginTheIntroductionLoopsInPlace) {
    manager().isLoggedIn = false;
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    // Past the end of its 4 s and round again.
    platform.RunSeconds(5);
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::IntroVideo);
    EXPECT_EQ(manager().LevelIndex(), 0);
    EXPECT_TRUE(Player().IsPlaying());
    // 5 s into a video of 4 s is about 1 s into the second round, near frame 30; 60 leaves room
    // for the start.
    EXPECT_LT(Player().Frame(), 60);
    EXPECT_FALSE(Surface().Find("Loading Circle")->ActiveSelf());

    // A loading scene missing from the build moves the course on once, not every frame.
    manager().isLoggedIn = true;
    OpenVideo();
    // Set while the surface is still hidden, before the tap starts the video. The end comes after
    // 4 of the 5 s below, so about a second of frames is left in which the index could wrongly
    // move again.
    Surface().GetComponent<PlayTutorialVideo>()->loadingScene = "Nowhere";
    Tap(Find("Thumbnail Panel"));
    platform.RunSeconds(5);
    EXPECT_EQ(manager().LevelIndex(), 1);
    EXPECT_FALSE(Player().IsPlaying()) << "a tutorial plays once";
}

// Two waits follow each other: one second for the preparation, after which the player is started
// regardless, and then about two seconds without a picture before the circle appears. The times
// run to just before and just after each limit.
TEST_F(TutorialVideoSceneTest, AVideoThatCannotBePreparedStartsAnywayUnderTheLoadingCircle) {
    video.missingFiles = {"sampler-intro-walking-video.mp4"};
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    GameObject* circle = Surface().Find("Loading Circle");
    platform.RunSeconds(0.9f);
    EXPECT_FALSE(Player().IsPlaying());  // waiting its one second
    platform.RunSeconds(0.2f);
    EXPECT_TRUE(Player().IsPlaying());
    platform.RunSeconds(1.9f);
    EXPECT_FALSE(circle->ActiveSelf());
    platform.RunSeconds(0.2f);
    EXPECT_TRUE(circle->ActiveSelf());
}

// Each limit is checked from both sides: 2.9 and 3.1 s after the tap, 1.9 and 2.1 s after the last
// mouse movement.
TEST_F(TutorialVideoSceneTest, ControlsShowForThreeSecondsAfterATapAndTwoAfterAMouseMove) {
    video.lengthSeconds = 60;  // the scene stays for the whole test
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    platform.Step();
    GameObject* controls = Surface().Find("Video Controls");
    EXPECT_FALSE(controls->ActiveSelf());
    Tap(Surface().Find("Controls Area"));
    EXPECT_TRUE(controls->ActiveSelf());
    platform.RunSeconds(2.9f);
    EXPECT_TRUE(controls->ActiveSelf());
    platform.RunSeconds(0.2f);
    EXPECT_FALSE(controls->ActiveSelf());

    platform.MoveMouse({100, 100});
    platform.Step();
    EXPECT_TRUE(controls->ActiveSelf());
    platform.RunSeconds(1.9f);
    // This movement restarts the two seconds. The controls are still up 1.9 s later, about 3.8 s
    // after the first movement, which a single period would not reach.
    platform.MoveMouse({120, 100});  // every movement: two more seconds
    platform.Step();
    platform.RunSeconds(1.9f);
    EXPECT_TRUE(controls->ActiveSelf());
    platform.RunSeconds(0.2f);
    EXPECT_FALSE(controls->ActiveSelf());

    // A tap while they show hides them.
    Tap(Surface().Find("Controls Area"));
    // The tap before this one brought the controls back, so this one finds them showing and hides
    // them at once, without waiting for the three seconds.
    Tap(Surface().Find("Controls Area"));
    EXPECT_FALSE(controls->ActiveSelf());
}

TEST_F(TutorialVideoSceneTest, PlayPauseAndSeekingAtBothEndsOfTheBar) {
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    Tap(Surface().Find("Controls Area"));
    platform.RunSeconds(1);
    GameObject* button = Surface().Find("Video Controls/Play Pause Button");
    GameObject* pauseIcon = button->Find("Pause Icon");
    EXPECT_TRUE(pauseIcon->ActiveSelf());
    // Drops the sounds of the earlier taps, so that the count below is that of the pause button
    // alone.
    platform.audio().Clear();
    Tap(button);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_FALSE(pauseIcon->ActiveSelf());
    EXPECT_EQ(platform.audio().Plays().size(), 1u);
    const std::int64_t paused = Player().Frame();
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Player().Frame(), paused);

    auto* bar = Surface().Find("Video Controls/Progress Bar")->GetComponent<VideoProgressBar>();
    // The bar is the filled image on its own object; its fill is the share of the video played.
    ASSERT_EQ(bar->progress.Get(), bar->GetComponent<Image>());
    EXPECT_EQ(bar->progress->type, Image::Type::Filled);
    // The fill is frame over frame count: paused at frame 30, it would be 30 / 120 = 0.25.
    EXPECT_NEAR(bar->progress->fillAmount, static_cast<float>(paused) / 120.0f, 1e-4f);
    // The bar spans x -370 to 250 of the interface, 306 units under its centre.
    EXPECT_EQ(bar->FractionAt({-370, -306}), 0.0f);
    EXPECT_EQ(bar->FractionAt({-470, -306}), 0.0f);
    // The bar is 620 wide and this point lies 310 from its left end, hence a half. Points beyond
    // the ends are held to 0 and 1.
    EXPECT_EQ(bar->FractionAt({-60, -306}), 0.5f);
    EXPECT_EQ(bar->FractionAt({250, -306}), 1.0f);
    bar->SeekAt({-370, -306});
    EXPECT_EQ(Player().Frame(), 0);
    // Half of 120 frames. The video is paused, so the frame stays exactly where the bar put it.
    bar->SeekAt({-60, -306});
    EXPECT_EQ(Player().Frame(), 60);

    Tap(button);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_TRUE(pauseIcon->ActiveSelf());

    // With the mouse: pressed on the bar's left end, then dragged to its middle (the screen's
    // pixels are interface units from its centre here).
    Tap(button);
    // Mouse pixels count from the screen's corner: x = 270 is -370 from the centre at 640, and y =
    // 54 is -306 from the centre at 360.
    platform.MoveMouse({640 - 370, 54});
    platform.Step();
    platform.PressMouseButton();
    platform.Step();
    EXPECT_EQ(Player().Frame(), 0);
    // Several moves with the button held make it a drag. The last, 580, is -60 from the centre and
    // so the middle of the bar.
    for (float x : {350.0f, 450.0f, 580.0f}) {
        platform.MoveMouse({x, 56});
        platform.Step();
    }
    EXPECT_EQ(Player().Frame(), 60);
    platform.ReleaseMouseButton();
    platform.Step();

    // The right end is the frame count, the video's end: the course moves on.
    bar->SeekAt({300, -306});
    // The fraction 1 asks for frame 120, but frames count from 0, so the player stands on the last
    // one, 119.
    EXPECT_EQ(Player().Frame(), 119);
    platform.Step();
    EXPECT_EQ(manager().LevelIndex(), 1);
}

// Uses a pointer at the button's real place, so the button must also be reachable there, both
// beside the thumbnail and beside the playing video.
TEST_F(TutorialVideoSceneTest, PlayTheLevelDoesWhatTheEndDoesFromTheThumbnailOrTheVideo) {
    for (bool watching : {false, true}) {
        SCOPED_TRACE(watching ? "while the video plays" : "on the thumbnail");
        // The first round leaves the index at 1, so it is set back for the second. With 60 s of
        // video, the end cannot be what moves the course on.
        manager().SetLevelIndex(0);
        video.lengthSeconds = 60;
        OpenVideo();
        testing::PointerScript finger(platform, 0);
        if (watching) {
            finger.Tap(CentreOf(Find("Thumbnail Panel")));
            platform.RunSeconds(4);  // the controls have hidden themselves; the way on stays
            ASSERT_TRUE(Player().IsPlaying());
        }
        GameObject* button = Find("Play Level Button");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->Find("Text")->GetComponent<Text>()->text, "Play the level");
        finger.Tap(CentreOf(button));
        platform.StepFrames(3);
        EXPECT_EQ(engine().ActiveSceneName(), "Sampler-Level-1");
        EXPECT_EQ(manager().LevelIndex(), 1);
        EXPECT_EQ(manager().LevelIndexPrevious(), 0);
    }
    // Without a course the introduction leads nowhere, and there is no button to it.
    manager().isLoggedIn = false;
    OpenVideo();
    EXPECT_FALSE(Find("Play Level Button"));
}

// Compares rectangles in canvas units, whose origin is the centre of the screen. The tap on the
// controls area is needed because the controls are hidden at first and only visible ones are to be
// judged.
TEST_F(TutorialVideoSceneTest, NoControlStandsOverTheVideo) {
    OpenVideo();
    Tap(Find("Thumbnail Panel"));
    Tap(Surface().Find("Controls Area"));
    const CanvasRect picture = Surface().GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_NEAR(picture.Width() / picture.Height(), 16.0f / 9.0f, 0.01f);
    for (GameObject* control : {Surface().Find("Video Controls"), Find("Play Level Button"),
                                Surface().Find("Video Controls/Menu Button")}) {
        // A control that is missing or hidden fails here and ends the test, before its rectangle
        // is read through the pointer.
        ASSERT_TRUE(control && control->ActiveInHierarchy());
        const CanvasRect place = control->GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_FALSE(place.Overlaps(picture)) << control->name;
        // The lower edge of the interface, half of its height of 720 below the centre: moving a
        // control off the picture must not push it off the screen.
        EXPECT_GE(place.bottom, -360) << control->name;
    }
}

}  // namespace
}  // namespace zimbly
