// The guess of where the cat will stop, in the real level scene of a Sampler course: tiles
// pressed where the camera draws them, the run started with the run button where it is drawn.
#include "scenes/LevelScenePrediction.h"

#include "tests/execution/LevelRunTest.h"
#include "tests/engine/PointerScript.h"

#include "editor/KeyboardPlay.h"
#include "engine/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "game_state/SamplerChooseCourse.h"
#include "scoring/LevelCompletePopup.h"
#include "scoring/SamplerLevelCompleteDetector.h"
#include "scoring/StopPrediction.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace zimbly::testing {
namespace {

// The path is built from the ZIMBLY_SOURCE_DIR macro, so the levels are found whatever folder the
// tests are run from.
const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";
// Forward-Demo, the first level of the easy course: the finish four tiles ahead of the cat.
constexpr int kForwardDemo = 1;
// Four steps of one tile each end on the flag, four tiles ahead. With the start tile that makes
// five tiles under the cat, the count the footprint checks rely on.
const std::string kToTheFlag = "Program=W,1,W,1,W,1,W,1-Function=";

// The fixture needs the course's progress loaded, which SetUp does, and then a call of
// OpenCourseLevel. The helpers look their objects up in the open scene, and the taps are aimed
// from the start position stored there.
class LevelScenePredictionTest : public LevelRunTest {
protected:
    // The order matters: the temporary data folder is set before the Boot scene is loaded, and
    // SamplerLevelSelect is registered as an empty scene before the course button goes there. The
    // Step after each change of scene lets it take effect before the next line depends on it.
    void SetUp() override {
        LevelRunTest::SetUp();
        platform.UseTemporaryDataFolder();
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        engine().LoadScene("Boot");
        platform.Step();
        auto& button = engine().ActiveScene().CreateObject("Course")->AddComponent<SamplerChooseCourse>();
        button.course = SamplerChooseCourse::Course::Easy;
        button.GoToLevelSelect();
        platform.Step();
        // Without loaded progress the tests would index a level list that is not there, so the
        // set-up stops here with a fatal failure.
        ASSERT_TRUE(manager().hasProgressLoaded);
    }
    // The index is set first, because the active record, and from it the file name, is read
    // through it. Both positions are taken before any run: the cat will walk away from its start,
    // and the finish tile is moved away once the level is completed.
    void OpenCourseLevel(int position, const std::string& programText) {
        manager().SetLevelIndex(position);
        LevelSceneOptions options;
        options.level = manager().GetActiveLevelProgress();
        options.levelFile = kLevels / (options.level->LevelFilename + ".level");
        options.program = programText;
        Open(options);
        start = robot().transform().Position();
        flag = engine().FindWithTag(Tags::TileFinish)->transform.Position();
    }

    // Looked up afresh on each call, so a test that opens several levels gets the one in the
    // current scene. The result is dereferenced unchecked, so a level must be open.
    StopPrediction& Prediction() { return *engine().FindObjectOfType<StopPrediction>(); }
    // The words over the board, while their panel is shown.
    std::string Words() {
        // Find does not return an object that is hidden with its panel, so an empty string here
        // means that no words are on view.
        GameObject* words = engine().Find("Prediction Words");
        return words ? words->GetComponent<Text>()->text : "";
    }
    // Where a world point is drawn, in interface units.
    Vector2 Drawn(Vector3 world) {
        // Two conversions in a row: the camera turns the world point into screen pixels, and the
        // canvas space turns those into the interface units that the pointer script taps in. The
        // depth in pixel.z is dropped.
        const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
        const Vector3 pixel = Camera::main()->WorldToScreenPoint(world, width, height);
        return CanvasSpace::ForScreen(width, height).ToCanvas({pixel.x, pixel.y});
    }
    // A press on the middle of the top of the tile `ahead` tiles in front of the cat's start.
    void TapTileAhead(float ahead) { mouse.Tap(Drawn(start + Vector3{0, 0, ahead})); }
    // The ASSERT lines leave only this helper when they fail, not the test that called it. Waiting
    // until the popup has finished opening means the checks that follow see the settled scene, not
    // one still moving.
    void RunToThePopup() {
        mouse.Tap(engine().Find("Execute Button")->GetComponent<RectTransform>()->CanvasBounds().Centre());
        ASSERT_TRUE(RunToEnd(60));
        ASSERT_TRUE(platform.RunUntil([&] { return Popup() && Popup()->HasFinishedOpening(); }, 8));
    }
    // Null until the level is completed and the popup exists, which is why the wait above tests
    // the pointer before using it.
    LevelCompletePopup* Popup() { return engine().FindObjectOfType<LevelCompletePopup>(); }
    SamplerLevelCompleteDetector* Detector() { return engine().FindObjectOfType<SamplerLevelCompleteDetector>(); }
    // Height is left out, so a ghost, a cat and a tile count as being in the same place when they
    // share a tile. The tolerance of 0.05 is far below the tile spacing of 1.
    static bool Near(Vector3 a, Vector3 b) { return std::fabs(a.x - b.x) < 0.05f && std::fabs(a.z - b.z) < 0.05f; }
    // Counts active objects at the root of the scene only, each comparison adding 0 or 1. A hidden
    // ghost therefore counts as none, and a second one left behind by a move would be noticed,
    // which a look-up by name would miss.
    int Count(std::string_view name) {
        int n = 0;
        for (GameObject* root : engine().ActiveScene().RootObjects()) n += root->name == name && root->ActiveSelf();
        return n;
    }

    PointerScript mouse{platform};
    Vector3 start;
    Vector3 flag;
};

TEST_F(LevelScenePredictionTest, ATapOnADrawnTilePutsTheGhostThereAndAnotherTapMovesIt) {
    OpenCourseLevel(kForwardDemo, kToTheFlag);
    ASSERT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Guessing);
    EXPECT_EQ(Words(), StopPrediction::askWords);
    EXPECT_EQ(Prediction().Ghost(), nullptr);

    TapTileAhead(2);
    ASSERT_NE(Prediction().Ghost(), nullptr);
    EXPECT_TRUE(Near(Prediction().Ghost()->transform.Position(), start + Vector3{0, 0, 2}));
    EXPECT_EQ(Prediction().Ghost()->GetComponent<MeshRenderer>()->meshName, "ghost cat");
    EXPECT_EQ(Words(), StopPrediction::guessedWords);

    TapTileAhead(3);
    EXPECT_TRUE(Near(Prediction().Ghost()->transform.Position(), start + Vector3{0, 0, 3}));
    EXPECT_EQ(Count("Prediction Ghost"), 1) << "one ghost, moved";

    // A press on the interface is the interface's, and one on the cat runs the program.
    mouse.Tap(engine().Find("Reset Button")->GetComponent<RectTransform>()->CanvasBounds().Centre());
    EXPECT_TRUE(Near(Prediction().Ghost()->transform.Position(), start + Vector3{0, 0, 3}));
    // Two presses on tiles and one on a button have been made by now, and none of them gave the
    // cat a command.
    EXPECT_TRUE(issued.empty());
}

// The same program runs three times with only the guess differing, so equal scores in all three
// passes show that the guess has no influence on the stars.
TEST_F(LevelScenePredictionTest, ARightGuessCelebratesAWrongOneShowsBothWithThePathAndNeitherChangesTheStars) {
    struct Case {
        const char* name;
        float guessAhead;  // < 0: no guess
        bool right;
    };
    // The cat stops four tiles ahead. A guess of 4 is therefore right and 2 is wrong, while the
    // negative value leaves the tap out.
    for (const Case& c : {Case{"right", 4, true}, Case{"wrong", 2, false}, Case{"skipped", -1, false}}) {
        SCOPED_TRACE(c.name);
        Preferences::Current().calmMotion = false;
        // The stored score is cleared on each pass. Otherwise the 300 found in the record after
        // the run could be left from the pass before.
        manager().LevelProgressList()[kForwardDemo]->Score = 0;
        OpenCourseLevel(kForwardDemo, kToTheFlag);
        if (c.guessAhead >= 0) TapTileAhead(c.guessAhead);
        RunToThePopup();

        // The stars are the program's alone, and the popup came as it always does.
        EXPECT_EQ(Detector()->score, 300);
        EXPECT_EQ(Popup()->starRating, 3);
        EXPECT_EQ(manager().GetActiveLevelProgress()->Score, 300);
        if (c.guessAhead < 0) {
            EXPECT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Off) << "running without a tap skips the guess";
            EXPECT_EQ(Count("Footprints"), 0);
            EXPECT_EQ(Detector()->data.size(), 10u) << "no guess, the record every server reads";
            continue;
        }
        ASSERT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Shown);
        // Footprints on the start tile and on each tile the cat walked onto, in order.
        ASSERT_EQ(Prediction().Footprints().size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(Near(Prediction().Footprints()[i], start + Vector3{0, 0, float(i)})) << i;
        EXPECT_EQ(Count("Footprints"), 5);
        EXPECT_EQ(Prediction().GuessIsRight(), c.right);
        // A guess adds an eleventh entry at the end, index 10, holding "1" or "0". The first ten
        // keep their places, so the record without a guess is simply the shorter one.
        ASSERT_EQ(Detector()->data.size(), 11u);
        EXPECT_EQ(Detector()->data[10], c.right ? "1" : "0");
        if (c.right) {
            EXPECT_EQ(Words(), StopPrediction::rightWords);
            // The ghost is hidden and not destroyed, so Ghost() still gives an object to ask.
            EXPECT_FALSE(Prediction().Ghost()->ActiveSelf()) << "the ghost and the cat are one";
            EXPECT_NE(engine().Find("Right Guess Effect"), nullptr);
        } else {
            EXPECT_EQ(Words(), StopPrediction::wrongWords);
            ASSERT_TRUE(Prediction().Ghost()->ActiveSelf());
            EXPECT_TRUE(Near(Prediction().Ghost()->transform.Position(), start + Vector3{0, 0, 2})) << "the guess";
            EXPECT_TRUE(Near(robot().transform().Position(), flag)) << "beside the cat where it stopped";
        }
    }
}

// The setting is made before the level opens and before the run. The guess of four tiles is right,
// so a celebration is due, and the test tells its two forms apart by which object exists.
TEST_F(LevelScenePredictionTest, CalmMotionCelebratesWithAStillStarInsteadOfTheBurst) {
    Preferences::Current().calmMotion = true;
    OpenCourseLevel(kForwardDemo, kToTheFlag);
    TapTileAhead(4);
    RunToThePopup();
    EXPECT_EQ(Words(), StopPrediction::rightWords);
    EXPECT_EQ(engine().Find("Right Guess Effect"), nullptr);
    EXPECT_NE(engine().Find("Prediction Star"), nullptr);
    Preferences::Current().calmMotion = false;
}

TEST_F(LevelScenePredictionTest, TheResetTakesTheGuessAwayAndTheNextRunAsksNothing) {
    // Only two steps, so the cat stops two tiles short of the flag. The guess is judged by where
    // the cat stops, not by the flag.
    OpenCourseLevel(kForwardDemo, "Program=W,1,W,1-Function=");
    TapTileAhead(2);
    mouse.Tap(engine().Find("Execute Button")->GetComponent<RectTransform>()->CanvasBounds().Centre());
    // The wait is for the end of the run only: this program does not complete the level, so
    // waiting for the popup as RunToThePopup does would fail.
    ASSERT_TRUE(RunToEnd(60));
    ASSERT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Shown);
    EXPECT_EQ(Prediction().GuessIsRight(), true) << "two steps, on the guessed tile, off the flag";
    run().ButtonClick();  // the reset
    platform.StepFrames(2);
    EXPECT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Off);
    EXPECT_EQ(Count("Footprints"), 0);
    EXPECT_EQ(Count("Prediction Ghost"), 0);
    EXPECT_FALSE(engine().Find("Prediction Panel")) << "hidden";
    TapTileAhead(3);
    EXPECT_EQ(Count("Prediction Ghost"), 0) << "a guess belongs to the first run only";
}

TEST_F(LevelScenePredictionTest, TheArrowKeysMoveTheGhostWhileTheRingIsOnTheGuess) {
    OpenCourseLevel(kForwardDemo, kToTheFlag);
    KeyboardPlay& keys = *engine().FindObjectOfType<KeyboardPlay>();
    // The short run after each key gives the game frames to act on it before the next key or
    // check.
    auto press = [&](Key key) {
        platform.TapKey(key);
        platform.RunSeconds(0.2f);
    };
    press(Key::Tab);
    // Shift goes down a frame before Tab and is let go after it, so that it counts as held when
    // Tab arrives. The first Tab put the ring on the Program box, and this one takes it back to
    // the board.
    platform.PressKey(Key::LeftShift);
    platform.Step();
    press(Key::Tab);
    platform.ReleaseKey(Key::LeftShift);
    platform.Step();
    ASSERT_EQ(keys.FocusedArea(), KeyboardPlay::Area::Board) << "Shift+Tab from the Program box";
    const GameObject* ring = engine().Find("Keyboard Focus")->Find("Area Ring");
    ASSERT_TRUE(ring && ring->ActiveInHierarchy());

    // Up the screen and back down, wherever the camera looks from.
    press(Key::UpArrow);
    ASSERT_NE(Prediction().Ghost(), nullptr);
    const Vector3 up = Prediction().Ghost()->transform.Position();
    // The sum of both distances is 1 only for a straight move to a neighbouring tile; a diagonal
    // one would give 2.
    EXPECT_NEAR(std::fabs(up.x - start.x) + std::fabs(up.z - start.z), 1, 0.05f) << "one tile from the cat";
    // Which world direction is "up" depends on the camera, so the test compares the drawn heights
    // instead of expecting a certain axis.
    EXPECT_GT(Drawn(up).y, Drawn(start).y) << "drawn higher on the screen";
    EXPECT_EQ(Words(), StopPrediction::guessedWords);
    press(Key::DownArrow);
    // The cat's own start tile is a valid guess too: the ghost comes back to it and is not
    // removed.
    EXPECT_TRUE(Near(Prediction().Ghost()->transform.Position(), start));

    // Space runs: the guess is over and the ring goes back to the program.
    press(Key::Space);
    EXPECT_EQ(Prediction().CurrentPhase(), StopPrediction::Phase::Watching);
    EXPECT_EQ(keys.FocusedArea(), KeyboardPlay::Area::Program);
}

// Three things decide together: the player's setting, the course record's own answer if it has
// one, and otherwise the level's topic. The four cases cover a no from each and a record that
// overrules the topic.
TEST_F(LevelScenePredictionTest, NothingIsAskedWhenTheSettingOrTheCourseSaysNo) {
    struct Case {
        const char* name;
        bool setting;
        std::optional<bool> record;
        int level;
    };
    // The Pick Up topic is the easy course's third: later topics do not ask unless their course says so.
    for (const Case& c : {Case{"setting off", false, std::nullopt, kForwardDemo},
                          Case{"course says no", true, false, kForwardDemo}, Case{"a later topic", true, std::nullopt, 11},
                          Case{"a later topic the course asks for", true, true, 11}}) {
        SCOPED_TRACE(c.name);
        Preferences::Current().predictStop = c.setting;
        manager().LevelProgressList()[c.level]->PredictStop = c.record;
        OpenCourseLevel(c.level, "Program=W,1-Function=");
        // The setting can only forbid; the record's answer comes before the default. Level 11 with
        // no answer gives false, and with an answer of true it gives true, while level 1 needs no
        // answer to ask.
        const bool asks = c.setting && c.record.value_or(c.level == kForwardDemo);
        EXPECT_EQ(Prediction().CurrentPhase() == StopPrediction::Phase::Guessing, asks);
        EXPECT_EQ(engine().Find("Prediction Panel") != nullptr, asks);
        TapTileAhead(1);
        // A tap on the tile must leave no ghost when nothing was asked, so the phase governs the
        // input and not just the panel.
        EXPECT_EQ(Prediction().Ghost() != nullptr, asks);
        // The record belongs to the loaded course and not to the opened scene, so its answer is
        // taken out again after each case.
        manager().LevelProgressList()[c.level]->PredictStop.reset();
    }
    Preferences::Current().predictStop = true;
}

}  // namespace
}  // namespace zimbly::testing
