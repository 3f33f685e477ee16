// Undo and redo of the child's edits, through the buttons at their drawn places and Ctrl+Z.

#include "editor/EditHistory.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "execution/RunProgram.h"
#include "tests/editor/GestureTestScene.h"

namespace zimbly::testing {
namespace {

class EditHistoryTest : public GestureTest {
protected:
    Vector2 UndoButton() { return CentreOf(engine().Find("Undo Button")); }
    Vector2 RedoButton() { return CentreOf(engine().Find("Redo Button")); }
    // Faded while there is nothing to go back or forward to.
    bool LooksEnabled(const char* button) { return engine().Find(button)->GetComponent<Image>()->color.a == 1.0f; }
    void Undo() { Tap(UndoButton()); }
    void Redo() { Tap(RedoButton()); }

    void PressWithControl(Key key, bool shift = false) {
        platform.PressKey(Key::LeftControl);
        if (shift) platform.PressKey(Key::LeftShift);
        platform.PressKey(key);
        platform.Step();
        platform.ReleaseKey(key);
        platform.ReleaseKey(Key::LeftControl);
        if (shift) platform.ReleaseKey(Key::LeftShift);
        Settle();
    }
};
ZIMBLY_GESTURE_TESTS(EditHistoryTest);

TEST_P(EditHistoryTest, EveryKindOfEditIsUndoneAndRedoneInTurn) {
    EXPECT_FALSE(LooksEnabled("Undo Button"));
    EXPECT_FALSE(LooksEnabled("Redo Button"));

    // A dropped loop, a command tapped into it, its count tapped up, a command dragged in after it.
    DragFromPalette('D', EndOf(program()));
    Tap(BodyOf(program()->Child(0)));
    TapPalette('W');
    Tap(ValueOf(program()->Child(0)));
    DragFromPalette('L', EndOf(program()));
    const std::vector<std::string> steps = {"Program=-Function=", "Program=D,,2-Function=", "Program=D,W,1,2-Function=",
                                            "Program=D,W,1,3-Function=", "Program=D,W,1,3,L,1-Function="};
    ASSERT_EQ(ProgramText(), steps.back());
    EXPECT_TRUE(LooksEnabled("Undo Button"));

    // A tap on the placed loop takes it out as ever, body and all; undo brings it back whole.
    Tap(HeaderOf(program()->Child(0)));
    ASSERT_EQ(ProgramText(), "Program=L,1-Function=");
    Undo();
    EXPECT_EQ(ProgramText(), steps.back());
    EXPECT_TRUE(LooksEnabled("Redo Button"));

    for (std::size_t i = steps.size() - 1; i-- > 0;) {
        Undo();
        EXPECT_EQ(ProgramText(), steps[i]);
    }
    EXPECT_FALSE(LooksEnabled("Undo Button"));
    platform.audio().Clear();
    Undo();
    EXPECT_EQ(Cues("errorCommand"), 1);
    EXPECT_EQ(ProgramText(), steps.front());

    Redo();
    Redo();
    EXPECT_EQ(ProgramText(), steps[2]);
    // The rebuilt loop is a loop like any other: its count still steps.
    Tap(ValueOf(program()->Child(0)));
    EXPECT_EQ(ProgramText(), "Program=D,W,1,3-Function=");
    // A new edit forgets what was undone.
    EXPECT_FALSE(LooksEnabled("Redo Button"));
}

TEST_P(EditHistoryTest, AMoveIsOneEdit) {
    TapPalette('W');
    TapPalette('L');
    ASSERT_EQ(ProgramText(), "Program=W,1,L,1-Function=");
    Drag(HeaderOf(program()->Child(0)), EndOf(program()));
    ASSERT_EQ(ProgramText(), "Program=L,1,W,1-Function=");
    Undo();
    EXPECT_EQ(ProgramText(), "Program=W,1,L,1-Function=");
}

TEST_P(EditHistoryTest, TheReloadToTheStartProgramCanBeUndone) {
    auto level = std::make_shared<LevelProgress>();
    level->StartSolution = "Program=W,1-Function=";
    OpenLevel(level);
    TapPalette('R');
    TapPalette('R');
    ASSERT_EQ(ProgramText(), "Program=W,1,R,1,R,1-Function=");

    Tap(CentreOf(engine().Find("Reset Button")));
    platform.StepFrames(3);
    ASSERT_EQ(ProgramText(), "Program=W,1-Function=");
    Undo();
    EXPECT_EQ(ProgramText(), "Program=W,1,R,1,R,1-Function=");
    Undo();
    EXPECT_EQ(ProgramText(), "Program=W,1,R,1-Function=");

    // Another level starts with a history of its own.
    OpenLevel(level);
    EXPECT_FALSE(LooksEnabled("Undo Button"));
}

TEST_P(EditHistoryTest, ControlZAndYAndNothingWhileTheProgramRuns) {
    TapPalette('W');
    TapPalette('W');
    PressWithControl(Key::Z);
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=");
    PressWithControl(Key::Y);
    EXPECT_EQ(ProgramText(), "Program=W,1,W,1-Function=");
    PressWithControl(Key::Z);
    PressWithControl(Key::Z, true);
    EXPECT_EQ(ProgramText(), "Program=W,1,W,1-Function=");
    // Z alone is no undo.
    platform.PressKey(Key::Z);
    platform.Step();
    platform.ReleaseKey(Key::Z);
    EXPECT_EQ(ProgramText(), "Program=W,1,W,1-Function=");

    Tap(CentreOf(engine().Find("Execute Button")));
    ASSERT_EQ(engine().Find("Execute Button")->GetComponent<RunProgram>()->CurrentState(), RunProgram::State::Pause);
    EXPECT_FALSE(LooksEnabled("Undo Button"));
    PressWithControl(Key::Z);
    Undo();
    EXPECT_EQ(ProgramText(), "Program=W,1,W,1-Function=");

    // Once the run is over, undo puts the world back and the program before the last edit.
    platform.RunSeconds(4);
    ASSERT_NE(engine().Find("Execute Button")->GetComponent<RunProgram>()->CurrentState(), RunProgram::State::Pause);
    Undo();
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=");
    EXPECT_FALSE(engine().Find("Execute Button")->GetComponent<RunProgram>()->HasProgramStarted());
}

TEST_P(EditHistoryTest, AtLeastTheLastFiftyEditsAreKept) {
    TapPalette('D');
    for (int i = 0; i < 60; ++i) pointer().Tap(ValueOf(program()->Child(0)));
    Settle();
    EXPECT_GE(engine().Find("Edit History")->GetComponent<EditHistory>()->UndoTexts().size(), 61u);
    for (int i = 0; i < 61; ++i) pointer().Tap(UndoButton());
    Settle();
    EXPECT_EQ(ProgramText(), "Program=-Function=");
}

TEST_P(EditHistoryTest, TheButtonsCoverNoOtherControl) {
    auto noFunction = std::make_shared<LevelProgress>();
    noFunction->Commands = "W,L,R,P";
    for (auto level : {std::shared_ptr<LevelProgress>(), noFunction}) {
        OpenLevel(level);
        GameObject* canvas = engine().Find("Canvas");
        for (const char* name : {"Undo Button", "Redo Button"}) {
            const CanvasRect button = engine().Find(name)->GetComponent<RectTransform>()->CanvasBounds();
            for (GameObject* other : canvas->Children()) {
                // The editor area lies under the whole bottom of the screen, invisible.
                if (other->name == name || other->name == "DropZoneDetector" || !other->ActiveInHierarchy()) continue;
                const RectTransform* rect = other->GetComponent<RectTransform>();
                if (rect) {
                    EXPECT_FALSE(button.Overlaps(rect->CanvasBounds())) << name << " covers " << other->name;
                }
            }
            for (GameObject* box : {program(), function()}) {
                if (box) {
                    EXPECT_FALSE(button.Overlaps(box->GetComponent<RectTransform>()->CanvasBounds())) << name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zimbly::testing
