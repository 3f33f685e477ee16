// The robot under the pointer in the real level scene: the pointer is put where the camera draws
// the cat, as a child's mouse or finger would be.
#include "tests/execution/LevelRunTest.h"
#include "tests/engine/PointerScript.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiList.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "execution/RobotControls.h"

#include <filesystem>

namespace zimbly::testing {
namespace {

const std::filesystem::path kForwardDemo =
    std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels" / "Sampler-Forward-Demo.level";
const Color kGreen{0, 1, 0, 1};

class RobotControlsTest : public LevelRunTest {
protected:
    void SetUp() override {
        LevelRunTest::SetUp();
        LevelSceneOptions options;
        options.levelFile = kForwardDemo;
        options.program = "Program=W,1-Function=";
        Open(options);
        original = Cat().color;
        start = robot().transform().Position();
    }

    MeshRenderer& Cat() { return *engine().FindWithTag(Tags::Player)->GetComponentInChildren<MeshRenderer>(); }
    // Where a world point is drawn, in interface units.
    Vector2 Drawn(Vector3 world) {
        const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
        const Vector3 pixel = Camera::main()->WorldToScreenPoint(world, width, height);
        return CanvasSpace::ForScreen(width, height).ToCanvas({pixel.x, pixel.y});
    }
    // The middle of the cat's body as drawn, wherever the robot is now.
    Vector2 OnTheCat() { return Drawn(robot().transform().Position() + Vector3{0, 0.4f, 0}); }
    // Board, not cat: two tiles East of the start.
    Vector2 BesideTheCat() { return Drawn(start + Vector3{2, 0, 0}); }

    PointerScript mouse{platform};
    Color original;
    Vector3 start;
};

TEST_F(RobotControlsTest, TheCatLightsUpGreenUnderThePointerAndNotElsewhere) {
    ASSERT_NE(original, kGreen);
    mouse.MoveTo(BesideTheCat());
    EXPECT_EQ(Cat().color, original);
    mouse.MoveTo(OnTheCat());
    EXPECT_EQ(Cat().color, kGreen);
    platform.StepFrames(5);
    EXPECT_EQ(Cat().color, kGreen) << "it stays lit while the pointer rests on it";
    mouse.MoveTo(BesideTheCat());
    EXPECT_EQ(Cat().color, original);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run) << "passing over the cat runs nothing";
    EXPECT_TRUE(issued.empty());
}

TEST_F(RobotControlsTest, APressOnTheCatRunsPausesAndResetsAsTheRunButtonDoes) {
    mouse.MoveTo(OnTheCat());
    mouse.Press();
    mouse.Release();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause) << "the program runs";
    // It walks on even though the pointer stays: pressing again pauses it.
    mouse.MoveTo(OnTheCat());
    mouse.Press();
    mouse.Release();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run) << "paused";
    mouse.Press();
    mouse.Release();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "W");
    EXPECT_NEAR(robot().transform().Position().z - start.z, 1, 0.05f);

    // The cat walked out from under the pointer, which no longer lights it.
    EXPECT_EQ(Cat().color, original);
    mouse.MoveTo(OnTheCat());
    EXPECT_EQ(Cat().color, kGreen);
    mouse.Press();
    mouse.Release();
    platform.StepFrames(2);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run) << "the ended run was reset";
    EXPECT_NEAR(robot().transform().Position().z, start.z, 0.05f) << "and the robot is back at the start";
}

TEST_F(RobotControlsTest, AFingerOnTheCatLightsItAndItsTouchStartsTheRun) {
    PointerScript finger(platform, 0);
    finger.MoveTo(OnTheCat());  // a finger in the air is nowhere
    EXPECT_EQ(Cat().color, original);
    finger.Press();
    EXPECT_EQ(Cat().color, kGreen);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    finger.Release();
    EXPECT_EQ(Cat().color, original) << "a lifted finger leaves the cat";
}

// A picture of the interface drawn over the cat (a popup's backdrop, a button) takes the
// pointer: the cat behind it neither lights up nor starts the run.
TEST_F(RobotControlsTest, TheInterfaceOverTheCatKeepsThePointerForItself) {
    GameObject* cover = engine().ActiveScene().CreateObject("Backdrop", engine().Find("Canvas"));
    auto& rect = cover->AddComponent<RectTransform>();
    rect.SetSizeDelta({300, 300});
    rect.SetAnchoredPosition(OnTheCat());
    cover->AddComponent<Image>();
    platform.Step();

    mouse.MoveTo(OnTheCat());
    mouse.Press();
    mouse.Release();
    EXPECT_EQ(Cat().color, original);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
}

}  // namespace
}  // namespace zimbly::testing
