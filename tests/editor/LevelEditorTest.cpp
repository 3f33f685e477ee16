#include "tests/editor/GestureTestScene.h"

#include "editor/ClickCommandBox.h"
#include "editor/CustomPointerInputModule.h"
#include "editor/DragCommand.h"
#include "editor/DragDetector.h"
#include "engine/ui/PointerRaycaster.h"
#include "game_state/GameTags.h"

namespace zimbly::testing {
namespace {

using LevelEditorTest = GestureTest;
ZIMBLY_GESTURE_TESTS(LevelEditorTest);

// The corners of an object's rectangle in interface units.
struct Box {
    Vector2 min, max;
};
Box BoundsOf(const GameObject* object) {
    const CanvasRect r = object->GetComponent<RectTransform>()->CanvasBounds();
    return {{r.left, r.bottom}, {r.right, r.top}};
}
bool OnCanvas(const Box& box) { return box.min.x >= -640 && box.min.y >= -360 && box.max.x <= 640 && box.max.y <= 360; }
bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_P(LevelEditorTest, EverythingLiesOnTheCanvasAndThePaletteIsNeitherABoxNorAProgram) {
    EXPECT_TRUE(engine().FindObjectOfType<CustomPointerInputModule>());
    // The boxes are in the editor area, so that entering one keeps the pointer in the area.
    EXPECT_EQ(program()->Parent(), engine().Find("DropZoneDetector"));
    EXPECT_EQ(function()->Parent(), engine().Find("DropZoneDetector"));
    for (GameObject* object : {program(), function(), engine().Find("DropZoneDetector")}) EXPECT_TRUE(OnCanvas(BoundsOf(object))) << object->name;
    // Even widened for a level without a Function box, the Program box stays on the screen.
    Box widened = BoundsOf(program());
    widened.max.x = widened.min.x + (widened.max.x - widened.min.x) * 1.48f;
    EXPECT_TRUE(OnCanvas(widened));
    EXPECT_FALSE(Overlap(BoundsOf(program()), BoundsOf(function())));

    ASSERT_EQ(palette()->ChildCount(), static_cast<int>(commandTable.size()));
    for (GameObject* element : palette()->Children()) {
        SCOPED_TRACE(element->name);
        EXPECT_TRUE(OnCanvas(BoundsOf(element)));
        EXPECT_FALSE(Overlap(BoundsOf(element), BoundsOf(engine().Find("DropZoneDetector"))));
        EXPECT_NE(element->tag, Tags::CommandBox);
        EXPECT_NE(element->tag, Tags::Command);
        EXPECT_FALSE(element->GetComponent<DragCommand>()->Enabled());
        EXPECT_TRUE(element->GetComponent<DragDetector>());
        // A tap anywhere on its header reaches the header, not the value shown over it.
        auto hits = PointerRaycaster::RaycastAll(engine(), ValueOf(element));
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front().gameObject->name, "Button");
    }
}

TEST_P(LevelEditorTest, GesturesWorkTheSameOnATabletsScreen) {
    engine().SetScreenSize(1024, 768);
    DragFromPalette('W', EndOf(program()));
    TapPalette('D');
    pointer().Tap(ValueOf(program()->Child(1)));
    Settle();
    EXPECT_EQ(ProgramText(), "Program=W,1,D,,3-Function=");
}

TEST_P(LevelEditorTest, ThePaletteClosesUpOverHiddenCommands) {
    for (GameObject* element : palette()->Children()) {
        const CommandInfo* row = FindCommandByName(element->name);
        element->SetActive(row->letter == 'W' || row->letter == 'H' || row->letter == 'F');
    }
    LayOutPalette(palette());
    // Forward, Function and While Loop stand side by side in the first cells.
    EXPECT_LT(CentreOf(PaletteElement('W')).x, CentreOf(PaletteElement('F')).x);
    EXPECT_LT(CentreOf(PaletteElement('F')).x, BoundsOf(PaletteElement('H')).min.x);
    EXPECT_LT(BoundsOf(PaletteElement('H')).max.x, -630 + 3 * LevelEditorLayout::paletteCell + 1);
    TapPalette('H');
    EXPECT_EQ(ProgramText(), "Program=H,,1-Function=");
}

}  // namespace
}  // namespace zimbly::testing
