/*
 * Builds small interface trees in a headless engine and checks the flat list of draw items UiList
 * makes from them: order, corners, colours, picture parts and kinds. The fixture owns the engine;
 * its helpers add canvases and images, and its Build() runs a frame, then collects the items for
 * one screen size. A list holds the state at its build, so a test that changes a component builds
 * again. Expected corners are pixels with y counted up from the bottom, running from bottom left
 * by way of bottom right and top right to top left.
 */
#include "engine/ui/UiList.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

class UiListTest : public ::testing::Test {
protected:
    // The scene's builder adds nothing, so item counts come only from the objects a test creates.
    // Loading and stepping happen here because the helpers add to whichever scene is active.
    UiListTest() {
        platform.engine().LoadScene(platform.engine().Scenes().Register("Test", [](Scene&) {}));
        platform.Step();
    }
    Scene& scene() { return platform.engine().ActiveScene(); }

    GameObject* AddCanvas(const char* name, int order = 0) {
        GameObject* canvas = scene().CreateObject(name);
        canvas->AddComponent<Canvas>().sortingOrder = order;
        return canvas;
    }
    // Size and position are in interface units. A position of {0, 0} centres the image on its
    // parent, which the expected corners rely on. Calls under one parent also set the sibling
    // order, and so the drawing order.
    GameObject* AddImage(GameObject* parent, const char* name, Vector2 size, Vector2 at, Color colour = Color::White()) {
        GameObject* object = scene().CreateObject(name, parent);
        auto& rect = object->AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(at);
        object->AddComponent<Image>().color = colour;
        return object;
    }
    // Steps a frame before collecting. The default screen has a scale of 1, so expected pixels can
    // be written as 640 or 360 plus interface units.
    UiList Build(int width = 1280, int height = 720) {
        platform.Step();
        UiList list;
        list.Build(platform.engine(), width, height);
        return list;
    }

    HeadlessPlatform platform;
};

TEST_F(UiListTest, InterfaceUnitsFitTheScreenAroundItsCentre) {
    GameObject* canvas = AddCanvas("Canvas");
    AddImage(canvas, "Block", {100, 100}, {0, 0});
    struct Case {
        int width, height;
        float scale;
    };
    // The reference screen, full HD (larger), the smallest supported (limited by its width) and
    // an ultra-wide one (limited by its height).
    for (Case c : {Case{1280, 720, 1}, Case{1920, 1080, 1.5f}, Case{1024, 600, 0.8f}, Case{2560, 720, 1}}) {
        // The scene stays the same, so only the screen can change the result. The scale is the
        // smaller of width / 1280 and height / 720: 1024 x 600 gives 0.8 and 0.833, so the block's
        // left edge is 512 - 40 = 472.
        UiList list = Build(c.width, c.height);
        ASSERT_EQ(list.Items().size(), 1u);
        const auto& corners = list.Items()[0].corners;
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(corners[0].x, c.width / 2.0f - 50 * c.scale, 0.01f);
        EXPECT_NEAR(corners[0].y, c.height / 2.0f - 50 * c.scale, 0.01f);
        EXPECT_NEAR(corners[2].x, c.width / 2.0f + 50 * c.scale, 0.01f);
        EXPECT_NEAR(corners[2].y, c.height / 2.0f + 50 * c.scale, 0.01f);
    }
}

TEST_F(UiListTest, ChildrenFollowTheirParentsPositionScaleAndPivot) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* box = AddImage(canvas, "Box", {400, 100}, {100, -200});
    box->transform.SetLocalScale({2, 2, 1});
    GameObject* element = AddImage(box, "Element", {66, 66}, {10, 0});
    // The anchored position places the pivot, so this moves the element: its left edge lands at
    // 740 + 20 = 760, where a centred pivot would put it at 760 - 66 = 694.
    element->GetComponent<RectTransform>()->pivot = {0, 0.5f};
    auto& text = element->AddComponent<Text>();
    text.text = "3";
    text.fontSize = 24;

    UiList list = Build();
    // The box, the element's panel, then the element's text: an object with both gives its image
    // first.
    ASSERT_EQ(list.Items().size(), 3u);
    const UiItem& child = list.Items()[1];
    // The element's pivot (its left edge) sits 10 units right of the box's centre, doubled.
    EXPECT_NEAR(child.corners[0].x, 640 + 100 + 20, 0.01f);
    EXPECT_NEAR(child.corners[1].x - child.corners[0].x, 132, 0.01f);
    EXPECT_NEAR(child.corners[3].y - child.corners[0].y, 132, 0.01f);
    const UiItem& label = list.Items()[2];
    EXPECT_EQ(label.kind, UiItem::Kind::Label);
    EXPECT_NEAR(label.fontPixels, 48, 0.01f);
}

TEST_F(UiListTest, CanvasesDrawBySortingOrderAndObjectsInHierarchyOrder) {
    // Created before the other canvas but sorted after it, so creation order cannot pass for
    // sorting order.
    GameObject* front = AddCanvas("Front", 5);
    GameObject* back = AddCanvas("Back", -1);
    AddImage(front, "Popup", {10, 10}, {});
    GameObject* panel = AddImage(back, "Panel", {10, 10}, {});
    AddImage(panel, "On the panel", {10, 10}, {});
    AddImage(back, "Later sibling", {10, 10}, {});
    AddImage(back, "Moved first", {10, 10}, {})->SetAsFirstSibling();

    UiList list = Build();
    std::vector<std::string> colourOrder;
    ASSERT_EQ(list.Items().size(), 5u);
    // Identify items by their place: walk the same objects in the expected order.
    const std::vector<std::string> expected = {"Moved first", "Panel", "On the panel", "Later sibling", "Popup"};
    std::vector<GameObject*> objects;
    for (const std::string& name : expected) objects.push_back(platform.engine().Find(name));
    // Marks each object with its expected place as a red value, from 0 to 0.4. The list is then
    // built again, because the earlier one was made before the marks.
    for (std::size_t i = 0; i < expected.size(); ++i) objects[i]->GetComponent<Image>()->color.r = static_cast<float>(i) / 10;
    list = Build();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(list.Items()[i].color.r, static_cast<float>(i) / 10, 1e-6f) << expected[i];
    }
}

TEST_F(UiListTest, CanvasGroupsFadeEverythingBelowAndHiddenThingsAreLeftOut) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* dragged = AddImage(canvas, "Dragged", {10, 10}, {}, {1, 1, 1, 0.8f});
    // A group's alpha multiplies into its own object and those below it: Dragged gets 0.8 * 0.5 =
    // 0.4, and Inner, under both groups, 1 * 0.5 * 0.5 = 0.25.
    dragged->AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject* inner = AddImage(dragged, "Inner", {10, 10}, {});
    inner->AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject* gone = AddImage(canvas, "Faded out", {10, 10}, {});
    gone->AddComponent<CanvasGroup>().alpha = 0;
    AddImage(gone, "Under the faded", {10, 10}, {});
    AddImage(canvas, "Inactive", {10, 10}, {})->SetActive(false);
    AddImage(canvas, "Disabled image", {10, 10}, {})->GetComponent<Image>()->SetEnabled(false);
    // Active and enabled, but without a RectTransform it has no rectangle to draw.
    GameObject* bare = scene().CreateObject("No rectangle", canvas);
    bare->AddComponent<Image>();

    UiList list = Build();
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_NEAR(list.Items()[0].color.a, 0.4f, 1e-6f);
    EXPECT_NEAR(list.Items()[1].color.a, 0.25f, 1e-6f);
}

TEST_F(UiListTest, SpritesBecomePicturesAndEmptyTextsAreSkipped) {
    GameObject* canvas = AddCanvas("Canvas");
    AddImage(canvas, "Icon", {66, 66}, {})->GetComponent<Image>()->sprite = "command-forward";
    // Without a sprite the image is a plain panel, and the Text, left without a string, adds no
    // item of its own.
    AddImage(canvas, "Label", {66, 66}, {})->AddComponent<Text>();
    UiList list = Build();
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.Items()[0].kind, UiItem::Kind::Picture);
    EXPECT_EQ(list.Items()[0].name, "command-forward");
    EXPECT_EQ(list.Items()[1].kind, UiItem::Kind::Panel);
}

// A 200 x 100 bar at the screen's centre (1280 x 720: interface units are pixels), filled every way.
TEST_F(UiListTest, AFilledImageGivesOnlyItsFilledPartWithThatPartOfThePicture) {
    GameObject* canvas = AddCanvas("Canvas");
    Image& bar = *AddImage(canvas, "Bar", {200, 100}, {})->GetComponent<Image>();
    bar.sprite = "star";
    bar.type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        Image::FillOrigin origin;
        float amount;
        float left, right, bottom, top;  // the drawn rectangle, in pixels
        float uLeft, uRight, vBottom, vTop;  // the picture's part (v counts from the top)
    };
    using M = Image::FillMethod;
    using O = Image::FillOrigin;
    // The whole bar spans x 540 to 740 and y 310 to 410. A quarter from the left ends at 540 + 50
    // = 590 and shows u 0 to 0.25; the lower half ends at 310 + 50 = 360 and shows v 1 to 0.5.
    const Case cases[] = {
        {M::Horizontal, O::LeftOrBottom, 0.25f, 540, 590, 310, 410, 0, 0.25f, 1, 0},
        {M::Horizontal, O::RightOrTop, 0.25f, 690, 740, 310, 410, 0.75f, 1, 1, 0},
        {M::Vertical, O::LeftOrBottom, 0.5f, 540, 740, 310, 360, 0, 1, 1, 0.5f},
        {M::Vertical, O::RightOrTop, 0.5f, 540, 740, 360, 410, 0, 1, 0.5f, 0},
        {M::Horizontal, O::LeftOrBottom, 3, 540, 740, 310, 410, 0, 1, 1, 0},  // clamped to all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(static_cast<int>(c.origin)) + " " +
                     std::to_string(c.amount));
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.fillAmount = c.amount;
        UiList list = Build();
        ASSERT_EQ(list.Items().size(), 1u);
        const UiItem& item = list.Items()[0];
        EXPECT_NEAR(item.corners[0].x, c.left, 0.01f);
        EXPECT_NEAR(item.corners[2].x, c.right, 0.01f);
        EXPECT_NEAR(item.corners[0].y, c.bottom, 0.01f);
        EXPECT_NEAR(item.corners[2].y, c.top, 0.01f);
        EXPECT_NEAR(item.uvs[0].x, c.uLeft, 1e-5f);
        EXPECT_NEAR(item.uvs[2].x, c.uRight, 1e-5f);
        EXPECT_NEAR(item.uvs[0].y, c.vBottom, 1e-5f);
        EXPECT_NEAR(item.uvs[2].y, c.vTop, 1e-5f);
    }
    // Nothing filled, nothing drawn; a simple image ignores the amount.
    bar.fillAmount = 0;
    EXPECT_TRUE(Build().Items().empty());
    bar.type = Image::Type::Simple;
    // The amount is still 0 here, yet the right edge is back at 740.
    EXPECT_NEAR(Build().Items()[0].corners[2].x, 740, 0.01f);
}

TEST_F(UiListTest, ATiledPictureIsSquareCopiesWithTheLastOneCut) {
    GameObject* canvas = AddCanvas("Canvas");
    Image& strip = *AddImage(canvas, "Strip", {250, 100}, {})->GetComponent<Image>();
    strip.sprite = "ground-meadow";
    strip.type = Image::Type::Tiled;
    UiList list = Build();
    ASSERT_EQ(list.Items().size(), 3u);
    // A copy is as wide as the strip is high, 100, starting from the left edge at 640 - 125 = 515.
    // The third starts at 715 and has only 50 pixels left before 765, so its u stops at 0.5.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(list.Items()[i].corners[0].x, 515 + 100 * static_cast<float>(i), 0.01f);
    EXPECT_NEAR(list.Items()[1].uvs[1].x, 1, 1e-5f);
    EXPECT_NEAR(list.Items()[2].corners[1].x, 765, 0.01f);
    EXPECT_NEAR(list.Items()[2].uvs[1].x, 0.5f, 1e-5f) << "the last copy shows the picture's left half";
    // A rectangle without a picture stays one panel.
    strip.sprite.clear();
    // The type is still Tiled, so only the missing picture keeps this to one item.
    EXPECT_EQ(Build().Items().size(), 1u);
}

TEST_F(UiListTest, AnOutlineIsDrawnOverItsSiblingsOnlyWhileEnabled) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* box = AddImage(canvas, "Box", {400, 100}, {});
    GameObject* running = AddImage(box, "Running", {66, 66}, {-40, 0});
    AddImage(box, "Next", {66, 66}, {40, 0});
    AddImage(canvas, "Over the box", {10, 10}, {});
    // Running comes before Next, so a ring drawn together with its own image would be covered by a
    // later sibling. It waits until the box's children are done, but not for the box's own
    // siblings.
    Outline& ring = running->AddComponent<Outline>();
    ring.width = 10;

    UiList list = Build();
    ASSERT_EQ(list.Items().size(), 5u);
    // Box, Running, Next, then the ring, then what follows the box.
    const UiItem& drawn = list.Items()[3];
    EXPECT_EQ(drawn.kind, UiItem::Kind::Outline);
    // The item keeps the image's own rectangle; the ring's width travels separately in
    // outlinePixels.
    EXPECT_NEAR(drawn.corners[0].x, 640 - 40 - 33, 0.01f);
    EXPECT_NEAR(drawn.outlinePixels, 10, 0.01f);
    EXPECT_EQ(list.Items()[4].kind, UiItem::Kind::Panel);

    ring.SetEnabled(false);
    EXPECT_EQ(Build().Items().size(), 4u);
}

}  // namespace
}  // namespace zimbly
