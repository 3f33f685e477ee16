/*
 * Checks how percentages on placed elements become sizes and positions, using small trees built in
 * a headless engine whose screen starts at 1280 by 720. The tests build a canvas or a root of a
 * given size, hang elements under it, step the platform so that a placement can run, and read the
 * results back from the RectTransforms. An element's fields take effect only through a placement,
 * so a test can change a field first and then see whether a frame brought one. The last test lets
 * a list scroller write those fields.
 */
#include "ui_layout/PlaceCanvas.h"

#include "LayoutScene.h"
#include "engine/Log.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui_layout/AchievementsListScroller.h"
#include "ui_layout/PlaceUIElement.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

class PlaceCanvasTest : public ::testing::Test, public testing::LayoutScene {};

// The panel's 10 % and 20 % give x = 128 and y = -144, because y grows upwards while the
// percentages count downwards. The button's 5 % is taken from the screen's 1280 and not from the
// panel's 640, so it stands 64 units from the panel instead of 32.
TEST_F(PlaceCanvasTest, SizesFollowTheParentAndPositionsTheScreenMeasuredFromTheParent) {
    PlaceCanvas& canvas = AddCanvas();
    PlaceUIElement& panel = AddElement(canvas, "Panel", 10, 20, 50, 50);
    PlaceUIElement& button = AddElement(panel, "Button", 5, 10, 50, 20);
    platform.Step();
    EXPECT_FLOAT_EQ(PlaceCanvas::Statics().ScreenWidth, 1280);
    EXPECT_FLOAT_EQ(PlaceCanvas::Statics().ScreenHeight, 720);
    EXPECT_EQ(Size(panel), Vector2(640, 360));
    EXPECT_EQ(At(panel), Vector3(128, -144, 0));
    // Half the panel's width, a fifth of its height; 5 % and 10 % of the screen from the panel.
    EXPECT_EQ(Size(button), Vector2(320, 72));
    EXPECT_EQ(At(button), Vector3(128 + 64, -144 - 72, 0));
}

TEST_F(PlaceCanvasTest, PortraitValuesOnlyWithRotationAllowedAndPortraitSet) {
    struct Case {
        bool allowRotation, allowPortrait;
        float width;  // of the element
    };
    for (Case c : {Case{true, true, 25}, Case{false, true, 50}, Case{true, false, 50}}) {
        // A new engine for each case, with the screen turned upright before the canvas is added,
        // so that the canvas meets the portrait size from its first frame.
        testing::LayoutScene fresh;
        fresh.engine().SetScreenSize(720, 1280);
        PlaceCanvas& canvas = fresh.AddCanvas(c.allowRotation);
        PlaceUIElement& element = fresh.AddElement(canvas, "Element", 10, 0, 50, 10);
        element.AllowPortrait = c.allowPortrait;
        element.portraitHorizontalSize = 25;
        element.portraitHorizontalPosition = 40;
        fresh.platform.Step();
        SCOPED_TRACE(std::to_string(c.allowRotation) + " " + std::to_string(c.allowPortrait));
        EXPECT_EQ(PlaceCanvas::IsLandscape(), !c.allowRotation);
        const float screenWidth = PlaceCanvas::Statics().ScreenWidth;
        EXPECT_FLOAT_EQ(Size(element).x, screenWidth * c.width / 100);
        // The expected width also marks the case: 25 means that the portrait fields apply, so x is
        // 40 %; with 50 the ordinary 10 % holds.
        EXPECT_FLOAT_EQ(At(element).x, screenWidth * (c.width == 25 ? 40 : 10) / 100);
    }
}

TEST_F(PlaceCanvasTest, AChangeBelowHalfAUnitIsNoChangeAndPlacingStopsASecondAfterOne) {
    PlaceCanvas& root = AddRoot({1280, 720});
    PlaceUIElement& element = AddElement(root, "Element", 10, 0, 50, 50);
    // Longer than the second for which a new root goes on placing. After it, an edited field shows
    // on screen only if something starts a placement again.
    platform.RunSeconds(1.1f);
    ASSERT_FLOAT_EQ(At(element).x, 128);
    RectTransform& rect = *root.GetComponent<RectTransform>();
    element.horizontalPosition = 20;  // seen only by a placement

    rect.SetSizeDelta({1280.4f, 719.6f});
    platform.Step();
    EXPECT_FLOAT_EQ(At(element).x, 128) << "0.4 either way is no change";
    // The size is compared with the one last taken over, 1280, and not with the previous frame's
    // 1280.4, from which 1280.6 would be only 0.2 away. The new x is 1280.6 * 0.2 = 256.12.
    rect.SetSizeDelta({1280.6f, 720});
    platform.Step();
    EXPECT_FLOAT_EQ(At(element).x, 1280.6f * 20 / 100) << "0.6 is";
    EXPECT_FLOAT_EQ(root.Width, 1280.6f);

    platform.RunSeconds(1.1f);
    element.horizontalPosition = 30;
    platform.Step();
    EXPECT_FLOAT_EQ(At(element).x, 1280.6f * 20 / 100) << "a second later nothing is placed";
    PlaceCanvas::ForceRefresh();
    platform.Step();
    EXPECT_FLOAT_EQ(At(element).x, 1280.6f * 30 / 100) << "until ForceRefresh";
}

TEST_F(PlaceCanvasTest, ARootOfNoSizeDoesNothingAndAnElementWithoutParentIsReported) {
    // One side below half a unit is enough to stop the root, although the other has its full 1280.
    PlaceCanvas& root = AddRoot({1280, 0.4f});
    PlaceUIElement& element = AddElement(root, "Element", 10, 0, 50, 50);
    platform.Step();
    EXPECT_EQ(PlaceCanvas::Statics().ScreenWidth, 0);
    EXPECT_EQ(Size(element), Vector2(100, 100)) << "never placed";

    // The capture has to exist before the component is added: the report comes during
    // AddComponent, without a frame being stepped.
    LogCapture log;
    GameObject* lonely = engine().ActiveScene().CreateObject("Lonely");
    lonely->AddComponent<RectTransform>();
    lonely->AddComponent<PlaceUIElement>();
    EXPECT_TRUE(log.Contains("No UIElement component has been found in any parent of Lonely."));
}

}  // namespace
}  // namespace zimbly

namespace zimbly {
namespace {

TEST_F(PlaceCanvasTest, TheListScrollerMovesBothColumnsWithTheScroller) {
    PlaceCanvas& canvas = AddCanvas();
    PlaceUIElement& left = AddElement(canvas, "Left", 0, 0, 30, 50);
    PlaceUIElement& right = AddElement(canvas, "Right", 30, 0, 30, 50);
    auto& column = left.gameObject().AddComponent<VerticalLayoutGroup>();
    column.spacing = 10;
    for (int row = 0; row < 3; ++row) {
        GameObject* entry = engine().ActiveScene().CreateObject("Row", &left.gameObject());
        entry->AddComponent<RectTransform>();
        entry->AddComponent<LayoutElement>().preferredHeight = 50;
    }
    GameObject* scroller = engine().ActiveScene().CreateObject("Scroller", &canvas.gameObject());
    scroller->AddComponent<RectTransform>().SetSizeDelta({40, 10});
    GameObject* bar = engine().ActiveScene().CreateObject("Bar", &canvas.gameObject());
    Scrollbar& scrollBar = bar->AddComponent<Scrollbar>();
    GameObject* frame = engine().ActiveScene().CreateObject("Frame", &canvas.gameObject());
    // Kept inactive until the references below are set, so that the scroller component does not
    // wake without them.
    frame->SetActive(false);
    frame->AddComponent<RectTransform>().SetSizeDelta({400, 100});
    auto& list = frame->AddComponent<AchievementsListScroller>();
    list.Scroller = scroller->GetComponent<RectTransform>();
    list.ListLeft = &left;
    list.ListRight = &right;
    list.ListLeftLayoutGroup = &column;
    list.ScrollBar = &scrollBar;
    frame->SetActive(true);
    platform.Step();

    // Three rows of 50 with 10 between them are taller than the frame of 100.
    EXPECT_EQ(list.scrollHeight, 170);
    EXPECT_EQ(Size(*scroller->GetComponent<RectTransform>()), Vector2(40, 170));
    // This is the centre: half of 40 to the right and half of 170 down. The list's top left corner
    // therefore stays at the canvas's corner.
    EXPECT_EQ(At(*scroller->GetComponent<RectTransform>()), Vector3(20, -85, 0));

    // The scroller moved up by a tenth of the screen: the columns follow once the bar moves.
    scroller->transform.SetPosition({20, -85 + 72, 0});
    // The bar's value only sets off the update. How far the columns go comes from the scroller's
    // offset: 72 of 720 units up is -10 %, as the percentages count downwards.
    scrollBar.value = 0.5f;
    platform.StepFrames(2);
    EXPECT_FLOAT_EQ(left.verticalPosition, -10);
    EXPECT_FLOAT_EQ(right.verticalPosition, -10);
    EXPECT_FLOAT_EQ(At(left).y, 72);
}

}  // namespace
}  // namespace zimbly
