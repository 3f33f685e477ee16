#include "tests/editor/GestureTestScene.h"

#include "editor/ClickCommandBox.h"
#include "editor/DragCommand.h"
#include "editor/DropZoneDetector.h"
#include "engine/Log.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RectTransform.h"

namespace zimbly::testing {
namespace {

using DragCommandTest = GestureTest;
ZIMBLY_GESTURE_TESTS(DragCommandTest);

float WidthOf(const GameObject* object) { return object->GetComponent<RectTransform>()->Width(); }

// A point over the world, outside the editor and the palette.
constexpr Vector2 kWorld{0, 100};

TEST_P(DragCommandTest, PaletteCopiesLandWhereTheyAreDroppedAndBlocksTakeCommands) {
    DragFromPalette('W', EndOf(program()));
    DragFromPalette('D', EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=W,1,D,,2-Function=");
    GameObject* loop = program()->Child(1);
    DragFromPalette('L', BodyOf(loop));
    DragFromPalette('P', BodyOf(loop));
    // Into a block inside a block, and into the Function box.
    DragFromPalette('I', BodyOf(loop));
    DragFromPalette('R', BodyOf(loop->Child(2)));
    DragFromPalette('T', EndOf(function()));
    EXPECT_EQ(ProgramText(), "Program=W,1,D,L,1,P,1,I,R,1,1,2-Function=T,1");
    EXPECT_EQ(Cues("addCommand"), 7);
    EXPECT_EQ(Cues("removeCommand"), 0);
    // The drop made the block it landed in the tap target; the placeholders are gone.
    EXPECT_EQ(engine().Find(DragCommand::placeholderName), nullptr);
    // Every block keeps its header last, where the interpreter expects it.
    EXPECT_EQ(loop->Child(loop->ChildCount() - 1)->name, "Parameter");
    EXPECT_EQ(loop->Child(loop->ChildCount() - 2)->name, "Button");
    // The full pass counts every simple command as 66 wide.
    EXPECT_EQ(WidthOf(loop), 66 + 66 + 66 + (66 + 66 + 2) + 2 * 3);
}

TEST_P(DragCommandTest, APaletteCopyReleasedOutsideEveryBoxGoesWithTheRemoveCue) {
    DragFromPalette('W', EndOf(program()));
    for (Vector2 outside : {kWorld, HeaderOf(PaletteElement('L')), Vector2{600, -140}}) {
        DragFromPalette('R', outside);
    }
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=");
    EXPECT_EQ(Cues("removeCommand"), 3);
    EXPECT_EQ(Cues("addCommand"), 1);
    // Nothing is left floating on the canvas.
    for (GameObject* child : engine().Find("Canvas")->Children()) EXPECT_EQ(child->name.find("Right Turn"), std::string::npos);
    EXPECT_EQ(engine().Find(DragCommand::placeholderName), nullptr);
}

TEST_P(DragCommandTest, ABoxThatRefusesAFunctionCallShowsNoGapAndTheCallFliesBack) {
    // Over the Function box a Function element opens no gap and lights nothing.
    pointer().Drag(HeaderOf(PaletteElement('F')), EndOf(function()), 6, false);
    EXPECT_EQ(function()->Find(std::string(DragCommand::placeholderName)), nullptr);
    const float functionWidth = WidthOf(function());
    pointer().MoveTo(EndOf(function()) - Vector2{4, 0});
    EXPECT_EQ(WidthOf(function()), functionWidth);
    pointer().Release();
    EXPECT_FALSE(function()->GetComponent<ClickCommandBox>()->isHighlighted);
    // Let go, it flies back towards the palette, in view, and then it is gone.
    GameObject* flying = nullptr;
    for (GameObject* child : engine().Find("Canvas")->Children()) {
        if (child->name.find("Function") != std::string::npos && child->GetComponent<DragCommand>()) flying = child;
    }
    ASSERT_NE(flying, nullptr);
    const float startDistance = (CentreOf(flying) - HeaderOf(PaletteElement('F'))).Magnitude();
    platform.RunSeconds(0.15f);
    EXPECT_LT((CentreOf(flying) - HeaderOf(PaletteElement('F'))).Magnitude(), startDistance);
    platform.RunSeconds(DragCommand::flyBackSeconds);
    EXPECT_EQ(ProgramText(), "Program=-Function=");
    EXPECT_EQ(Cues("errorCommand"), 1);
    EXPECT_EQ(Cues("addCommand") + Cues("removeCommand"), 0);
    // Into the Program box it stays.
    DragFromPalette('F', EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=F,1-Function=");

    // A loop holding a Function element, moved onto the Function box, flies back to its place.
    DragFromPalette('D', EndOf(program()));
    GameObject* loop = program()->Child(1);
    DragFromPalette('F', BodyOf(loop));
    DragFromPalette('W', EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=F,1,D,F,1,2,W,1-Function=");
    Drag(HeaderOf(loop), EndOf(function()));
    platform.RunSeconds(DragCommand::flyBackSeconds);
    EXPECT_EQ(ProgramText(), "Program=F,1,D,F,1,2,W,1-Function=");
    EXPECT_EQ(loop->Parent(), program());
    EXPECT_EQ(loop->SiblingIndex(), 1);
    EXPECT_EQ(engine().Find(DragCommand::placeholderName), nullptr);
    // It can be dragged again where it is welcome.
    Drag(HeaderOf(loop), EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=F,1,W,1,D,F,1,2-Function=");

    // A Function element over a loop directly inside the Function box is refused too.
    DragFromPalette('H', EndOf(function()));
    DragFromPalette('F', BodyOf(function()->Child(0)));
    platform.RunSeconds(DragCommand::flyBackSeconds);
    EXPECT_EQ(ProgramText(), "Program=F,1,W,1,D,F,1,2-Function=H,,1");
    EXPECT_EQ(WidthOf(function()->Child(0)), 134);
    EXPECT_EQ(Cues("errorCommand"), 3);
}

TEST_P(DragCommandTest, CounterCommandsDoNotGoIntoAForLoopVarBlock) {
    DragFromPalette('M', EndOf(program()));
    DragFromPalette('S', BodyOf(program()->Child(0)));
    DragFromPalette('Y', BodyOf(program()->Child(0)));
    EXPECT_EQ(ProgramText(), "Program=M,,0-Function=");
    // Beside the block they are welcome.
    DragFromPalette('S', EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=M,,0,S,1-Function=");
}

TEST_P(DragCommandTest, ADropThatTheCapacityRuleRefusesIsNotTakenAndTheCopyGoes) {
    for (int i = 0; i < 11; ++i) TapPalette('W');
    ASSERT_EQ(BoxOf(program()).GetNumberOfCommmandsUsed(), 11);
    // A loop costs two moves: it does not fit in the one that is left.
    DragFromPalette('D', EndOf(program()));
    platform.RunSeconds(DragCommand::flyBackSeconds);
    EXPECT_EQ(BoxOf(program()).GetNumberOfCommmandsUsed(), 11);
    // Refused, not removed: it flies back to the palette.
    EXPECT_EQ(Cues("removeCommand"), 0);
    EXPECT_EQ(Cues("errorCommand"), 1);
    // A simple command does.
    DragFromPalette('L', EndOf(program()));
    EXPECT_EQ(BoxOf(program()).GetNumberOfCommmandsUsed(), 12);
    EXPECT_EQ(ProgramText(), "Program=W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,L,1-Function=");
}

TEST_P(DragCommandTest, PlacedCommandsMoveWithinTheirBoxAndGoWhenDraggedOut) {
    for (char letter : {'W', 'L', 'R'}) DragFromPalette(letter, EndOf(program()));
    GameObject* forward = program()->Child(0);
    Drag(HeaderOf(forward), EndOf(program()));
    EXPECT_EQ(ProgramText(), "Program=L,1,R,1,W,1-Function=");
    // Before the first command.
    Drag(HeaderOf(forward), HeaderOf(program()->Child(0)) - Vector2{20, 0});
    EXPECT_EQ(ProgramText(), "Program=W,1,L,1,R,1-Function=");
    // From one box to the other.
    Drag(HeaderOf(program()->Child(1)), EndOf(function()));
    EXPECT_EQ(ProgramText(), "Program=W,1,R,1-Function=L,1");
    // Out of the editor: taken out of the program, with the remove cue.
    const int removed = Cues("removeCommand");
    Drag(HeaderOf(program()->Child(1)), kWorld);
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=L,1");
    EXPECT_EQ(Cues("removeCommand"), removed + 1);
    EXPECT_EQ(program()->Child(0)->transform.LocalScale(), Vector3::one());
}

TEST_P(DragCommandTest, ACommandDraggedOutOfABlockAndBackLeavesItsWidthAsBefore) {
    DragFromPalette('D', EndOf(program()));
    GameObject* loop = program()->Child(0);
    DragFromPalette('W', BodyOf(loop));
    DragFromPalette('L', BodyOf(loop));
    const float before = WidthOf(loop);
    EXPECT_EQ(before, 66 + 66 + 66 + 4);

    GameObject* forward = loop->Child(0);
    pointer().Drag(HeaderOf(forward), EndOf(program()), 6, false);
    // Out of the block, the placeholder went with the command: the block shrank.
    EXPECT_EQ(WidthOf(loop), 66 + 66 + 2);
    for (int i = 1; i <= 4; ++i) pointer().MoveTo(EndOf(program()) + (BodyOf(loop) - EndOf(program())) * (i / 4.0f));
    // Back over it, the placeholder holds the command's place again.
    EXPECT_EQ(WidthOf(loop), before);
    pointer().Release();
    // Right after the drop, before the full re-layout, and after it.
    EXPECT_EQ(WidthOf(loop), before);
    Settle();
    EXPECT_EQ(WidthOf(loop), before);
    EXPECT_EQ(ProgramText(), "Program=D,L,1,W,1,2-Function=");
}

TEST_P(DragCommandTest, AReleaseWithoutAnEndOfDragStillEndsTheDragOnTheNextFrame) {
    auto* module = engine().FindObjectOfType<PointerInputModule>();
    // Over the Program box: the drop the platform never reported is made, so the command stays.
    pointer().Drag(HeaderOf(PaletteElement('W')), EndOf(program()), 6, false);
    module->SetEnabled(false);
    LogCapture log;
    pointer().Release();
    EXPECT_TRUE(log.Contains("the input module is missing"));
    module->SetEnabled(true);
    Settle();
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=");
    EXPECT_EQ(engine().Find(DragCommand::placeholderName), nullptr);
    for (DragCommand* drag : engine().FindObjectsOfType<DragCommand>()) EXPECT_FALSE(drag->isBeingDragged);

    // Over the world: the copy goes, as a release outside every box does.
    pointer().Drag(HeaderOf(PaletteElement('L')), kWorld, 6, false);
    module->SetEnabled(false);
    pointer().Release();
    module->SetEnabled(true);
    Settle();
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=");
    EXPECT_EQ(Cues("removeCommand"), 1);
}

}  // namespace
}  // namespace zimbly::testing
