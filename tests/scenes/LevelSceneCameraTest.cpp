// The camera of the real level scene on a big board and on one that fits: how large the cat is
// drawn at 1280 x 720, the camera following it, and the child's zoom gestures, made through the
// wheel, the fingers and the buttons where they are drawn.
#include "tests/execution/LevelRunTest.h"
#include "tests/engine/PointerScript.h"

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "presentation/CatModel.h"
#include "world/CameraViewpoints.h"
#include "world/CameraZoom.h"

#include <algorithm>
#include <filesystem>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";
// 7 x 4 tiles: at the whole board's framing the cat is about 50 px high.
const std::filesystem::path kCapitalS = kLevels / "Sampler-Function-Capital-S.level";
// 5 x 6 tiles: the whole board's framing shows the cat large enough.
const std::filesystem::path kForwardDemo = kLevels / "Sampler-Forward-Demo.level";
constexpr const char* kCapitalSOfficial =
    "Program=F,1,L,1,F,1,L,1,F,1,R,1,F,1,R,1,W,1,W,1,W,1-Function=W,1,W,1,W,1,P,1";

class LevelSceneCameraTest : public LevelRunTest {
protected:
    void OpenFile(const std::filesystem::path& file, const char* program = nullptr) {
        LevelSceneOptions options;
        options.levelFile = file;
        if (program) options.program = program;
        Open(options);
        world = *LoadLevelFile(file.string());
    }
    Camera& camera() { return *Camera::main(); }
    CameraZoom& zoom() { return On<CameraZoom>("Main Camera"); }
    float WholeBoardFieldOfView() const { return FieldOfViewToFrame(world.rows, world.columns, 2.5f); }

    // The screen's rows the cat covers: its model's box, turned the way the robot faces, projected
    // by the main camera on this screen, in interface units (pixels at 1280 x 720).
    float CatPixels() {
        const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
        const Transform& cat = robot().transform();
        const Vector3 size = CatModel::drawnSize;
        float low = 1e9f, high = -1e9f;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{corner & 1 ? size.x / 2 : -size.x / 2, corner & 2 ? size.y : 0,
                                corner & 4 ? size.z / 2 : -size.z / 2};
            const float y = camera().WorldToScreenPoint(cat.Position() + cat.Rotation() * local, width, height).y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        return (high - low) / CanvasSpace::ForScreen(width, height).scale;
    }
    // The middle of the cat as drawn, in interface units.
    Vector2 CatOnScreen() {
        const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
        const Vector3 pixel = camera().WorldToScreenPoint(robot().transform().Position() + Vector3{0, 0.4f, 0}, width, height);
        return CanvasSpace::ForScreen(width, height).ToCanvas({pixel.x, pixel.y});
    }
    // Between the palette and the boxes, clear of the screen's edges.
    bool InTheFreeView(Vector2 point) { return point.x > -600 && point.x < 600 && point.y > -180 && point.y < 300; }
    Vector2 Centre(std::string_view object) {
        return engine().Find(object)->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    bool Shown(std::string_view object) { return engine().Find(object) != nullptr; }
    void Wheel(Vector2 over, float notches) {
        mouse.MoveTo(over);
        engine().PlatformInput().PushScroll(notches);
        platform.Step();
    }
    void Settle() { platform.StepFrames(120); }

    LevelWorld world;
    PointerScript mouse{platform};
};

TEST_F(LevelSceneCameraTest, ABigBoardBringsTheCatCloseAndABoardThatFitsKeepsItsFraming) {
    OpenFile(kCapitalS);
    EXPECT_GE(CatPixels(), 60);
    EXPECT_LT(camera().fieldOfView, WholeBoardFieldOfView());
    EXPECT_TRUE(Shown("Zoom In Button"));
    EXPECT_TRUE(Shown("Zoom Out Button"));
    EXPECT_TRUE(InTheFreeView(CatOnScreen())) << CatOnScreen();
    // The viewpoint's direction stays.
    EXPECT_LT(Quaternion::Angle(camera().transform().Rotation(), Quaternion::Euler(cameraViewpointRotations[0])), 0.01f);

    OpenFile(kForwardDemo);
    EXPECT_GE(CatPixels(), 60);
    EXPECT_EQ(camera().fieldOfView, WholeBoardFieldOfView());
    EXPECT_EQ(camera().transform().Position(), cameraViewpointPositions[0]);
    EXPECT_FALSE(Shown("Zoom In Button"));
    EXPECT_FALSE(Shown("Zoom Out Button"));
}

TEST_F(LevelSceneCameraTest, TheCameraFollowsTheWalkingCatCloseUpAndKeepsItInView) {
    OpenFile(kCapitalS, kCapitalSOfficial);
    for (int i = 0; i < 4; ++i) mouse.Tap(Centre("Zoom In Button"));
    Settle();
    ASSERT_GT(zoom().Zoom(), 2);
    const Vector3 startedAt = camera().transform().Position();
    mouse.Tap(Centre("Execute Button"));
    int framesOutOfView = 0;
    Vector2 strayedTo;
    const bool ended = platform.RunUntil([&] {
        if (!InTheFreeView(CatOnScreen())) {
            ++framesOutOfView;
            strayedTo = CatOnScreen();
        }
        return Ended();
    }, 120);
    ASSERT_TRUE(ended);
    EXPECT_EQ(framesOutOfView, 0) << "the cat strayed to " << strayedTo;
    EXPECT_GT((camera().transform().Position() - startedAt).Magnitude(), 1) << "the camera went along";
    EXPECT_GE(CatPixels(), 60);
}

TEST_F(LevelSceneCameraTest, TheChildZoomsWithTheWheelAPinchAndTheButtons) {
    OpenFile(kCapitalS);
    const float start = zoom().TargetZoom();
    ASSERT_GT(start, 1);
    const Vector2 overTheWorld{-150, 60};

    Wheel(overTheWorld, 1);
    EXPECT_FLOAT_EQ(zoom().TargetZoom(), start * CameraZoom::zoomStep);
    Wheel(Centre("Program"), 1);
    EXPECT_FLOAT_EQ(zoom().TargetZoom(), start * CameraZoom::zoomStep) << "the wheel over the boxes zooms nothing";
    Wheel(overTheWorld, -1);
    EXPECT_FLOAT_EQ(zoom().TargetZoom(), start);

    // Two fingers drawn apart to twice their distance: twice as close; together again: back.
    PointerScript first(platform, 0), second(platform, 1);
    first.MoveTo(overTheWorld + Vector2{-40, 0});
    second.MoveTo(overTheWorld + Vector2{40, 0});
    first.Press();
    second.Press();
    first.MoveTo(overTheWorld + Vector2{-80, 0});
    second.MoveTo(overTheWorld + Vector2{80, 0});
    EXPECT_NEAR(zoom().TargetZoom(), start * 2, 0.01f);
    first.MoveTo(overTheWorld + Vector2{-40, 0});
    second.MoveTo(overTheWorld + Vector2{40, 0});
    EXPECT_NEAR(zoom().TargetZoom(), start, 0.01f);
    first.Release();
    second.Release();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run) << "a pinch runs nothing";

    mouse.Tap(Centre("Zoom In Button"));
    EXPECT_FLOAT_EQ(zoom().TargetZoom(), start * CameraZoom::zoomStep);
    Settle();
    EXPECT_LT(camera().fieldOfView, WholeBoardFieldOfView() * 0.8f);

    // An administrator's D turns the viewpoint and the camera stays close.
    manager().SetIsAdmin(true);
    platform.TapKey(Key::D);
    Settle();
    EXPECT_LT(Quaternion::Angle(camera().transform().Rotation(), Quaternion::Euler(cameraViewpointRotations[1])), 0.01f);
    EXPECT_GE(CatPixels(), 60);
    EXPECT_TRUE(InTheFreeView(CatOnScreen())) << CatOnScreen();

    // All the way out: the whole board, exactly as the viewpoint frames it, where the cat is small.
    for (int i = 0; i < 6; ++i) mouse.Tap(Centre("Zoom Out Button"));
    EXPECT_EQ(zoom().TargetZoom(), 1);
    Settle();
    EXPECT_EQ(camera().fieldOfView, WholeBoardFieldOfView());
    EXPECT_EQ(camera().transform().Position(), cameraViewpointPositions[1]);
    EXPECT_LT(CatPixels(), 60);
}

// Every control of the level screen, shown now or later (the next-level and skip buttons, the
// hint, the c display), keeps clear of the zoom buttons; the interface scales alike on every
// screen (1280 x 720, 1024 x 768, 1024 x 600), so interface units tell for all.
TEST_F(LevelSceneCameraTest, TheZoomButtonsCoverNoOtherControl) {
    OpenFile(kCapitalS);
    GameObject* canvas = engine().Find("Canvas");
    std::vector<RectTransform*> zoomButtons, others;
    for (GameObject* child : canvas->Children()) {
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect || !child->GetComponent<Image>()) continue;
        (child->name.rfind("Zoom ", 0) == 0 ? zoomButtons : others).push_back(rect);
    }
    ASSERT_EQ(zoomButtons.size(), 2u);
    ASSERT_GT(others.size(), 10u);
    for (RectTransform* zoomButton : zoomButtons) {
        const CanvasRect r = zoomButton->CanvasBounds();
        EXPECT_GE(r.right - r.left, 56) << "large enough for a child's finger";
        EXPECT_LE(r.right, levelCanvasWidth / 2);
        for (RectTransform* other : others) {
            EXPECT_FALSE(r.Overlaps(other->CanvasBounds())) << zoomButton->gameObject().name << " and " << other->gameObject().name;
        }
    }
}

}  // namespace
}  // namespace zimbly::testing
