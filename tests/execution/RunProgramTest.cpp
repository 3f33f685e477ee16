#include "tests/execution/LevelRunTest.h"
#include "tests/engine/PointerScript.h"

#include "editor/ChangeParam.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/Counter.h"
#include "execution/ExecutionHelpers.h"
#include "execution/TogglePlayButton.h"
#include "execution/ToggleSpeedButton.h"
#include "execution/ToggleSprite.h"
#include "scoring/DisplayPreviousRating.h"
#include "sound/SoundClips.h"

#include <set>

namespace zimbly::testing {
namespace {

class RunProgramTest : public LevelRunTest {
protected:
    CanvasGroup& Group(std::string_view name) { return On<CanvasGroup>(name); }
    const std::string& RunPicture() { return On<TogglePlayButton>("Execute Button").ShownSprite(); }
    // Whether the editor takes the pointer: the palette and the Function box.
    bool EditorEnabled() {
        return Group("Commands").blocksRaycasts && Group("Commands").interactable && Group("Function").blocksRaycasts;
    }
};

TEST_F(RunProgramTest, PauseLetsTheRobotFinishItsTileAndRunGoesOnWithTheNextCommand) {
    Open(kOpenFloor, "Program=W,1,W,1,W,1-Function=");
    EXPECT_EQ(RunPicture(), "button-run");
    run().ButtonClick();
    platform.StepFrames(10);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    EXPECT_EQ(RunPicture(), "button-pause");
    EXPECT_FALSE(EditorEnabled());
    // The Function box stops taking the pointer but keeps its interactable setting.
    EXPECT_TRUE(Group("Function").interactable);
    EXPECT_FALSE(step().IsInteractable());
    EXPECT_EQ(resetButton().mode, ResetOrReloadLevel::Mode::Reset);

    run().ButtonClick();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    EXPECT_EQ(RunPicture(), "button-run");
    EXPECT_TRUE(EditorEnabled());
    EXPECT_TRUE(step().IsInteractable());
    platform.RunSeconds(3);
    EXPECT_EQ(IssuedLetters(), "W");
    EXPECT_FLOAT_EQ(RobotTile().z, -2);
    EXPECT_TRUE(robot().IsStationary());

    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "WWW");
    EXPECT_FLOAT_EQ(RobotTile().z, 0);
    EXPECT_EQ(platform.audio().Count(ClipNames::runCommand), 3);
}

TEST_F(RunProgramTest, AStepInAPausedRunGoesOneCommandFurtherAndRunContinues) {
    Open(kOpenFloor, "Program=W,1,W,1,W,1-Function=");
    run().ButtonClick();
    platform.StepFrames(10);
    run().ButtonClick();
    ASSERT_TRUE(platform.RunUntil([this] { return robot().IsStationary(); }, 3));
    step().ButtonClick();
    ASSERT_TRUE(FinishStep());
    EXPECT_EQ(IssuedLetters(), "WW");
    EXPECT_FLOAT_EQ(RobotTile().z, -1);
    // A step leaves the run button offering to run, and the editor usable.
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    EXPECT_TRUE(EditorEnabled());

    run().ButtonClick();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "WWW");
}

TEST_F(RunProgramTest, AfterTheEndTheRunButtonResetsTheWorldAndTheBoxes) {
    Open("legend 2 = coins 2\nboard\n.F.\n.2.\n.c.\n.^.\n", "Program=W,1,P,1,W,1,P,1-Function=");
    DisplayPreviousRating& stars = *engine().Find("Previous Rating")->GetComponent<DisplayPreviousRating>();
    // The single coin, on the robot's first tile.
    GameObject* coin = nullptr;
    for (GameObject* star : engine().FindGameObjectsWithTag(Tags::Star)) {
        if (star->transform.Position().z < 0) coin = star;
    }
    ASSERT_TRUE(coin);
    const Vector3 coinAt = coin->transform.Position();
    EXPECT_EQ(manager().NumberOfStarsOnLevel(), 2);

    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(program().IsComplete());
    EXPECT_EQ(manager().NumberOfStarsCollected(), 1);  // the stack of two still holds one
    EXPECT_EQ(RunPicture(), "button-reset");
    EXPECT_FALSE(step().IsInteractable());
    EXPECT_EQ(resetButton().mode, ResetOrReloadLevel::Mode::Reload);
    EXPECT_FALSE(On<ToggleSprite>("Reset Button").IsShowingNewSprite());
    EXPECT_TRUE(EditorEnabled());
    EXPECT_NE(coin->transform.Position().x, coinAt.x);
    // Marked, so that the reset can be seen to show the earlier stars again.
    for (auto& star : stars.stars) star->color = Color::White();

    run().ButtonClick();
    EXPECT_EQ(platform.audio().Count(ClipNames::levelReset), 1);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    EXPECT_EQ(RunPicture(), "button-run");
    EXPECT_TRUE(step().IsInteractable());
    EXPECT_FALSE(run().HasProgramStarted());
    for (auto& star : stars.stars) EXPECT_EQ(star->color, stars.NoStarColour());
    EXPECT_EQ(program().currentStep, 0);
    EXPECT_FALSE(program().IsComplete());
    EXPECT_TRUE(program().IsCurrentlyActive());
    EXPECT_FLOAT_EQ(RobotTile().z, -1.5f);
    EXPECT_EQ(coin->transform.Position(), coinAt);
    EXPECT_EQ(manager().NumberOfStarsCollected(), 0);
    EXPECT_EQ(manager().NumberOfStarsOnLevel(), 2);

    // The same program again gives the same run.
    issued.clear();
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "WPWP");
    EXPECT_EQ(manager().NumberOfStarsCollected(), 1);
}

TEST_F(RunProgramTest, AChangeToTheProgramAfterTheStartPutsTheRunButtonToReset) {
    Open(kOpenFloor, "Program=D,W,1,3-Function=");
    // Before any run an edit changes nothing.
    Helpers::SetExecuteButtonToReset();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);

    run().ButtonClick();
    platform.StepFrames(10);
    run().ButtonClick();  // pause: the editor is open again
    CommandAt(program(), 0)->Find("Parameter")->GetComponent<ChangeParam>()->UpdateParam(2);
    Helpers::SetExecuteButtonToReset();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Reset);
    EXPECT_EQ(RunPicture(), "button-reset");
    EXPECT_FALSE(step().IsInteractable());

    // The press resets; the next run takes the changed program from its start.
    run().ButtonClick();
    EXPECT_FLOAT_EQ(RobotTile().z, -3);
    issued.clear();
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "DWW");
}

TEST_F(RunProgramTest, TheArrowOfAFailedRunGoesWhenTheChildEditsTheProgram) {
    // Off the West edge of the board: the run fails on the walk.
    Open(kOpenFloor, "Program=L,1,W,1,W,1,W,1,W,1-Function=");
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    GameObject* arrow = engine().Find("Program Indicator");
    ASSERT_TRUE(arrow);
    const auto arrowOnScreen = [&] { return arrow->GetComponent<RectTransform>()->CanvasBounds().Centre().x > -700; };
    ASSERT_TRUE(arrowOnScreen()) << "the failed run's arrow shows where it stopped";
    // The child taps the last command away where it is drawn.
    PointerScript mouse(platform);
    GameObject* last = CommandAt(program(), 4);
    mouse.Tap(last->Find("Button")->GetComponent<RectTransform>()->CanvasBounds().Centre());
    platform.RunSeconds(0.2f);
    EXPECT_EQ(program().GetCommandString(), "L,1,W,1,W,1,W,1");
    EXPECT_FALSE(arrowOnScreen());
    EXPECT_EQ(arrow->GetComponent<Image>()->color, Color::White());
}

TEST_F(RunProgramTest, TheSpeedButtonShowsX1OrX2AndTheSettingStaysWithThePlayer) {
    Open(kOpenFloor, "Program=W,1-Function=");
    GameObject* button = engine().Find("Speed Button");
    Text& label = *button->Find("Text")->GetComponent<Text>();
    EXPECT_EQ(label.text, "x1");
    button->GetComponent<ToggleSpeedButton>()->ButtonClick();
    EXPECT_EQ(label.text, "x2");
    EXPECT_FALSE(manager().ShouldMoveAtNormalSpeed());
    EXPECT_FLOAT_EQ(robot().moveSpeed, 6);

    // A new level keeps it.
    Open(kOpenFloor, "Program=W,1-Function=");
    EXPECT_EQ(engine().Find("Speed Button")->Find("Text")->GetComponent<Text>()->text, "x2");
    EXPECT_FLOAT_EQ(robot().moveSpeed, 6);

    // A disabled button only sounds the error cue.
    ToggleSpeedButton& speed = *engine().Find("Speed Button")->GetComponent<ToggleSpeedButton>();
    speed.DisableButton();
    speed.ButtonClick();
    EXPECT_FALSE(manager().ShouldMoveAtNormalSpeed());
    EXPECT_EQ(platform.audio().Count(ClipNames::errorCommand), 1);
    speed.EnableButton();
    speed.ButtonClick();
    EXPECT_TRUE(manager().ShouldMoveAtNormalSpeed());
    EXPECT_EQ(engine().Find("Speed Button")->Find("Text")->GetComponent<Text>()->text, "x1");
}

TEST_F(RunProgramTest, ADisabledStepButtonOnlySoundsTheErrorCue) {
    Open(kOpenFloor, "Program=W,1,W,1-Function=");
    run().ButtonClick();
    platform.Step();
    ASSERT_FALSE(step().IsInteractable());
    step().ButtonClick();
    EXPECT_EQ(platform.audio().Count(ClipNames::errorCommand), 1);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    EXPECT_FALSE(program().IsInStepMode());
}

TEST_F(RunProgramTest, ReloadStartsTheLevelAgainFromItsStartProgram) {
    auto level = std::make_shared<LevelProgress>();
    level->LevelFilename = "Test";
    level->StartSolution = "Program=W,1-Function=";
    level->PlayerSolution = "Program=L,1,L,1-Function=";
    manager().LevelProgressList().push_back(level);
    manager().SetLevelIndex(0);

    // The player's own program first.
    Open(kOpenFloor, "");
    EXPECT_EQ(program().GetCommandString(), "L,1,L,1");
    ASSERT_EQ(resetButton().mode, ResetOrReloadLevel::Mode::Reload);
    resetButton().ButtonClick();
    EXPECT_EQ(platform.audio().Count(ClipNames::levelReload), 1);
    EXPECT_TRUE(level->PlayerSolution.empty());
    platform.Step();
    EXPECT_EQ(program().GetCommandString(), "W,1");
}

TEST_F(RunProgramTest, ACounterWithAQuestionMarkHidesANewNumberAtEveryResetAndShowsItAtTheStart) {
    Open("legend n = counter ?\nlegend k = counter 5\nboard\nnFk\n...\n.^.\n", "Program=W,1-Function=");
    TextMesh* hidden = nullptr;
    TextMesh* fixed = nullptr;
    Counter* random = nullptr;
    for (GameObject* sign : engine().FindGameObjectsWithTag(Tags::Counter)) {
        Counter* counter = sign->GetComponent<Counter>();
        ASSERT_TRUE(counter);
        if (counter->isRandomNumber) {
            random = counter;
            hidden = sign->GetComponent<TextMesh>();
        } else {
            fixed = sign->GetComponent<TextMesh>();
        }
    }
    ASSERT_TRUE(random && hidden && fixed);
    std::vector<int> drawn;
    for (int round = 0; round < 12; ++round) {
        EXPECT_EQ(hidden->text, "?");
        EXPECT_EQ(fixed->text, "5");
        run().ButtonClick();
        EXPECT_EQ(hidden->text, std::to_string(random->startValue));
        drawn.push_back(random->startValue);
        EXPECT_GE(random->startValue, 1);
        EXPECT_LE(random->startValue, 4);
        ASSERT_TRUE(RunToEnd());
        run().ButtonClick();  // reset
    }
    EXPECT_GT(std::set<int>(drawn.begin(), drawn.end()).size(), 1u);
}

}  // namespace
}  // namespace zimbly::testing
