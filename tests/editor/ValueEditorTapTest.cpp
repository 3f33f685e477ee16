// Taps on the value displays: ChangeParam, ChangeChoice and ChangeVariable.

#include "tests/editor/GestureTestScene.h"

#include "engine/ui/RectTransform.h"

namespace zimbly::testing {
namespace {

using ValueEditorTapTest = GestureTest;
ZIMBLY_GESTURE_TESTS(ValueEditorTapTest);

TEST_P(ValueEditorTapTest, ATapStepsTheValueAndWrapsAtTheEndOfItsRange) {
    struct Case {
        char letter;
        int taps;
        const char* text;
    };
    // A For Loop starts at 2: seven taps reach 9, the eighth goes to its minimum. A condition has
    // five pictures from its default 1: the fourth tap reaches the last, the fifth goes to 0. The
    // counter choice goes c, d, c.
    const Case cases[] = {
        {'D', 7, "Program=D,,9-Function="}, {'D', 8, "Program=D,,1-Function="}, {'I', 3, "Program=I,,4-Function="},
        {'I', 4, "Program=I,,0-Function="}, {'M', 1, "Program=M,,1-Function="}, {'M', 2, "Program=M,,0-Function="},
        {'B', 9, "Program=B,,1-Function="}, {'C', 1, "Program=C,0-Function="},  {'S', 3, "Program=S,4-Function="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " tapped " + std::to_string(c.taps) + " times");
        for (GameObject* child : program()->Children()) engine().Destroy(child);
        platform.Step();
        Tap(EndOf(program()));
        TapPalette(c.letter);
        GameObject* element = program()->Child(0);
        for (int i = 0; i < c.taps; ++i) pointer().Tap(ValueOf(element));
        EXPECT_EQ(ProgramText(), c.text);
    }
}

TEST_P(ValueEditorTapTest, ALoopsCountIsABadgeOfItsOwnThatATapMeantForItCannotMiss) {
    TapPalette('D');
    GameObject* loop = program()->Child(0);
    const CanvasRect badge = loop->Find("Parameter")->GetComponent<RectTransform>()->CanvasBounds();
    // A thumb's width on a 1280 x 720 screen, where an interface unit is a pixel.
    EXPECT_GE(badge.Width(), 44);
    EXPECT_GE(badge.Height(), 44);
    // Every corner of the badge steps the count: 2 becomes 6, and the loop stays.
    const float in = 2;
    for (Vector2 corner : {Vector2{badge.left + in, badge.bottom + in}, Vector2{badge.right - in, badge.bottom + in},
                           Vector2{badge.left + in, badge.top - in}, Vector2{badge.right - in, badge.top - in}}) {
        pointer().Tap(corner);
    }
    EXPECT_EQ(ProgramText(), "Program=D,,6-Function=");
    // Just above the badge, the header takes the loop out, as a tap on a placed block does.
    Tap({badge.Centre().x, badge.top + 6});
    EXPECT_EQ(ProgramText(), "Program=-Function=");
}

}  // namespace
}  // namespace zimbly::testing
