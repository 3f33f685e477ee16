#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zimbly {
namespace {

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.engine().Scenes().Register("Ui", [this](Scene& scene) {
            row = scene.CreateObject("Row");
            auto& rect = row->AddComponent<RectTransform>();
            rect.SetSizeDelta({400, 100});
            layout = &row->AddComponent<HorizontalLayoutGroup>();
            layout->spacing = 10;
            layout->paddingLeft = 5;
        });
        platform.engine().LoadScene("Ui");
        platform.Step();
    }

    RectTransform& AddChild(const char* name, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* child = row->GetScene().CreateObject(name, row);
        auto& rect = child->AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        rect.pivot = pivot;
        return rect;
    }

    HeadlessPlatform platform;
    GameObject* row = nullptr;
    HorizontalLayoutGroup* layout = nullptr;
};

TEST_F(UiLayoutTest, PlacesActiveChildrenLeftToRightInSiblingOrderEachFrame) {
    RectTransform& a = AddChild("A", {50, 20});
    RectTransform& b = AddChild("B", {30, 40}, {0, 0.5f});
    RectTransform& hidden = AddChild("Hidden", {500, 20});
    hidden.gameObject().SetActive(false);
    RectTransform& header = AddChild("Header", {66, 66});
    header.gameObject().AddComponent<LayoutElement>().ignoreLayout = true;
    header.SetAnchoredPosition({-167, 3});
    RectTransform& e = AddChild("E", {20, 20});
    b.transform().SetLocalPosition({0, 0, 7});

    platform.Step();
    // The row's left edge is at -200 (its pivot is its centre), then 5 of padding.
    EXPECT_EQ(a.AnchoredPosition(), (Vector2{-170, 0}));
    EXPECT_EQ(b.AnchoredPosition(), (Vector2{-135, 0}));
    EXPECT_EQ(b.transform().LocalPosition().z, 7);
    EXPECT_EQ(e.AnchoredPosition(), (Vector2{-85, 0}));
    EXPECT_EQ(header.AnchoredPosition(), (Vector2{-167, 3}));
    EXPECT_EQ(hidden.AnchoredPosition(), (Vector2{0, 0}));
    // The world position follows: a dragged element compares horizontal positions in the world.
    row->transform.SetLocalPosition({1000, 0, 0});
    EXPECT_EQ(a.transform().Position().x, 830);

    // A new sibling order is laid out in the next frame; sizes stay as they are.
    e.gameObject().SetAsFirstSibling();
    a.gameObject().SetSiblingIndex(2);
    platform.Step();
    EXPECT_EQ(e.AnchoredPosition().x, -185);
    EXPECT_EQ(b.AnchoredPosition().x, -185 + 10 + 10);
    EXPECT_EQ(a.AnchoredPosition().x, -165 + 30 + 10 + 25);
    EXPECT_EQ(a.SizeDelta(), (Vector2{50, 20}));
    EXPECT_EQ(row->GetComponent<RectTransform>()->SizeDelta(), (Vector2{400, 100}));
}

TEST_F(UiLayoutTest, FollowsTheRowsPivotAndCentresChildrenVertically) {
    RectTransform& rect = *row->GetComponent<RectTransform>();
    rect.pivot = {0, 0};
    RectTransform& child = AddChild("Child", {40, 20}, {0, 0});
    platform.Step();
    EXPECT_EQ(child.AnchoredPosition(), (Vector2{5, 40}));

    // A disabled row leaves its children where they are.
    layout->SetEnabled(false);
    child.SetAnchoredPosition({-1000, 0});
    platform.Step();
    EXPECT_EQ(child.AnchoredPosition(), (Vector2{-1000, 0}));
    layout->SetLayoutHorizontal();
    EXPECT_EQ(child.AnchoredPosition(), (Vector2{5, 40}));
}

// A row lays out again only when something it reads has changed; each change here comes after
// the row has settled (several frames with nothing changing), by every way it can be made.
TEST_F(UiLayoutTest, ARowThatHasSettledFollowsEveryChangeOfWhatItReads) {
    struct Case {
        const char* change;
        std::function<void(RectTransform& a, RectTransform& b)> make;
        float expectedBx;  // b's x after the change
        int frames = 1;    // a component destroyed goes at the end of its frame
    };
    // Settled: a (50 wide) at -170, b (30 wide) at -120.
    const std::vector<Case> cases = {
        {"a wider", [](RectTransform& a, RectTransform&) { a.SetWidth(70); }, -100},
        {"a resized", [](RectTransform& a, RectTransform&) { a.SetSizeDelta({10, 20}); }, -160},
        {"spacing", [this](RectTransform&, RectTransform&) { layout->spacing = 0; }, -130},
        {"padding", [this](RectTransform&, RectTransform&) { layout->paddingLeft = 25; }, -100},
        {"b's pivot", [](RectTransform&, RectTransform& b) { b.pivot = {0, 0.5f}; }, -135},
        {"a ignored", [](RectTransform& a, RectTransform&) { a.gameObject().GetComponent<LayoutElement>()->ignoreLayout = true; }, -180},
        {"a hidden", [](RectTransform& a, RectTransform&) { a.gameObject().SetActive(false); }, -180},
        {"b moved away", [](RectTransform&, RectTransform& b) { b.SetAnchoredPosition({300, 9}); }, -120},
        {"b moved in the world", [](RectTransform&, RectTransform& b) { b.transform().SetPosition({300, 9, 0}); }, -120},
        {"b first", [](RectTransform&, RectTransform& b) { b.gameObject().SetAsFirstSibling(); }, -180},
        {"a destroyed", [](RectTransform& a, RectTransform&) { a.engine().Destroy(&a.gameObject()); }, -180},
        {"a's rectangle removed", [](RectTransform& a, RectTransform&) { a.engine().Destroy(&a); }, -180, 2},
        {"a moved out", [](RectTransform& a, RectTransform&) { a.gameObject().SetParent(nullptr); }, -180},
        {"row's pivot", [this](RectTransform&, RectTransform&) { row->GetComponent<RectTransform>()->pivot = {0, 0.5f}; }, 80},
        {"row resized", [this](RectTransform&, RectTransform&) { row->GetComponent<RectTransform>()->SetWidth(200); }, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        layout->spacing = 10;
        layout->paddingLeft = 5;
        auto& rowRect = *row->GetComponent<RectTransform>();
        rowRect.pivot = {0.5f, 0.5f};
        rowRect.SetWidth(400);
        for (GameObject* child : row->Children()) {
            child->SetParent(nullptr);
            platform.engine().Destroy(child);
        }
        RectTransform& a = AddChild("A", {50, 20});
        a.gameObject().AddComponent<LayoutElement>();
        RectTransform& b = AddChild("B", {30, 40});
        platform.StepFrames(3);
        ASSERT_EQ(b.AnchoredPosition(), (Vector2{-120, 0}));

        c.make(a, b);
        platform.StepFrames(c.frames);
        EXPECT_EQ(b.AnchoredPosition().x, c.expectedBx);
    }
}

// What the pointer, the renderer and the tests aim at: the rectangle with its pivot, its parents'
// places and their scale.
TEST_F(UiLayoutTest, ARectanglesCanvasBoundsFollowItsPivotAndItsParentsScale) {
    row->transform.SetPosition({100, 50, 0});
    row->transform.SetLocalScale({2, 2, 1});
    // Read before the next frame, so the row has not laid the child out.
    RectTransform& child = AddChild("Child", {40, 20}, {0, 1});
    child.SetAnchoredPosition({10, 5});

    const CanvasRect bounds = child.CanvasBounds();
    EXPECT_FLOAT_EQ(bounds.left, 120);
    EXPECT_FLOAT_EQ(bounds.right, 200);
    EXPECT_FLOAT_EQ(bounds.top, 60);
    EXPECT_FLOAT_EQ(bounds.bottom, 20);
    EXPECT_TRUE(bounds.Contains(bounds.Centre()));
    EXPECT_FALSE(bounds.Overlaps({200, 260, 20, 60})) << "touching edges do not overlap";
}

}  // namespace
}  // namespace zimbly
