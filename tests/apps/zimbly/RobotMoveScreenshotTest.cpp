#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiList.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameTags.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/LevelScene.h"
#include "world/MoveRobotScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace zimbly {
namespace {

const std::filesystem::path kForwardDemo =
    std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels" / "Sampler-Forward-Demo.level";

// An interface object's rectangle in interface units (the canvas is the 1280 x 720 reference).
using Rect = CanvasRect;
Rect RectOf(const GameObject& object) { return object.GetComponent<RectTransform>()->CanvasBounds(); }

// The level scene in a real window, driven by the mouse as a child drives it.
class LevelOnScreen {
public:
    LevelOnScreen() {
        DesktopOptions options = DesktopOptions::Offscreen(640, 360);
        auto made = DesktopPlatform::Create(options);
        if (!made) {
            error = made.error();
            return;
        }
        platform = std::move(*made);
    }
    explicit operator bool() const { return platform != nullptr; }

    void Open(const std::string& program) {
        engine().Scenes().Register("Level", [program](Scene& scene) {
            LevelSceneOptions options;
            options.levelFile = kForwardDemo;
            options.program = program;
            BuildLevelScene(scene, options);
        });
        engine().LoadScene("Level");
        Frames(30);
    }

    Engine& engine() { return platform->engine(); }
    GameObject& Find(const std::string& name) {
        GameObject* found = engine().Find(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    MoveRobotScript& Robot() { return *engine().FindWithTag(Tags::Player)->GetComponent<MoveRobotScript>(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // The mouse's press and release over an interface point, a frame each, as the window reports
    // them (framebuffer pixels from the bottom).
    void Click(Vector2 point) {
        const Vector2 pixel = Space().ToScreen(point);
        engine().PlatformInput().PushMousePosition(pixel);
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, true);
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, false);
        Frames(1);
    }
    void Click(const GameObject& object) { Click(RectOf(object).Centre()); }

    CanvasSpace Space() const { return CanvasSpace::ForScreen(platform->FramebufferWidth(), platform->FramebufferHeight()); }

    // The last frame's pixel under an interface point (rows of the picture count from the top).
    std::array<int, 3> PixelAt(Vector2 point) {
        if (pixels.empty()) pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
        const Vector2 at = Space().ToScreen(point);
        const int width = platform->FramebufferWidth(), height = platform->FramebufferHeight();
        const int x = std::clamp(static_cast<int>(at.x), 0, width - 1);
        const int y = std::clamp(height - 1 - static_cast<int>(at.y), 0, height - 1);
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Counts the last frame's pixels inside an interface rectangle that pass a test.
    int Count(const Rect& area, const std::function<bool(std::array<int, 3>)>& test) {
        int found = 0;
        const float step = 1 / Space().scale;
        for (float y = area.bottom; y < area.top; y += step) {
            for (float x = area.left; x < area.right; x += step) found += test(PixelAt({x, y}));
        }
        return found;
    }
    // Forgets the pixels read, after more frames have run.
    void Refresh() { pixels.clear(); }

    // With ZIMBLY_SCREENSHOT_DIR set, the frame is kept there for a person to look at.
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(platform->SaveScreenshot(std::filesystem::path(folder) / (name + ".png")));
        }
    }

    std::string error;

private:
    std::unique_ptr<DesktopPlatform> platform;
    std::vector<std::uint8_t> pixels;
};

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// The cat's orange fur as the renderer lights it, looked for on the board only (the interface has
// orange controls too).
struct CatPixels {
    int count = 0;
    Vector2 centre;
};
CatPixels FindCat(LevelOnScreen& screen) {
    const Rect board{-300, 380, -200, 260};
    CatPixels cat;
    const float step = 1 / screen.Space().scale;
    for (float y = board.bottom; y < board.top; y += step) {
        for (float x = board.left; x < board.right; x += step) {
            auto p = screen.PixelAt({x, y});
            if (p[0] > 170 && p[1] > 90 && p[1] < 190 && p[2] < 110 && p[0] - p[2] > 110) {
                ++cat.count;
                cat.centre += Vector2(x, y);
            }
        }
    }
    if (cat.count > 0) cat.centre = cat.centre / static_cast<float>(cat.count);
    return cat;
}

bool IsIndicatorYellow(std::array<int, 3> p) { return p[0] > 220 && p[1] > 170 && p[2] < 90; }
bool IsWhite(std::array<int, 3> p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

// The first level, played as a child plays it: one Forward tapped into the Program box from the
// palette, the run button clicked; the cat's pixels move up the screen.
TEST(RobotMoveScreenshotTest, OneForwardMovesTheCatOnTheScreen) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    LevelOnScreen screen;
    ASSERT_TRUE(screen) << screen.error;
    screen.Open("Program=-Function=");
    GameObject* forward = nullptr;
    for (GameObject* element : screen.Find("Commands").Children()) {
        if (element->name.find("Forward") != std::string::npos) forward = element;
    }
    ASSERT_NE(forward, nullptr);
    screen.Click(*forward->Find("Button"));
    ASSERT_EQ(screen.Find("Program").GetComponent<CommandBox>()->GetCommandString(), "W,1") << "the tap added one Forward";

    screen.Frames(10);
    ASSERT_TRUE(screen.Robot().IsStationary());
    CatPixels before = FindCat(screen);
    const Vector3 from = screen.Robot().transform().Position();

    screen.Click(screen.Find("Execute Button"));
    RunProgram& run = *screen.Find("Execute Button").GetComponent<RunProgram>();
    ASSERT_TRUE(screen.FramesUntil([&] { return run.CurrentState() == RunProgram::State::Reset; }, 300))
        << "the program did not end";
    screen.Frames(10);
    screen.Refresh();
    CatPixels after = FindCat(screen);
    screen.Keep("forward-after");

    EXPECT_NEAR(screen.Robot().transform().Position().z - from.z, 1, 0.05f) << "the robot walked one tile North";
    ASSERT_GT(before.count, 30) << "the cat is on the screen before";
    ASSERT_GT(after.count, 30) << "and after";
    // From the first viewpoint North is up the screen (interface y grows upwards).
    EXPECT_GT(Vector2::Distance(before.centre, after.centre), 4) << "the cat's pixels moved";
    EXPECT_GT(after.centre.y, before.centre.y);
}

// While a program runs, the command being run is ringed in bright yellow with its header lit
// white, and the yellow arrow above the Program box points at it; the next command waits plain.
// At the end of the program both are gone.
TEST(RobotMoveScreenshotTest, TheRunningCommandLightsUpAndTheArrowPointsAtIt) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    LevelOnScreen screen;
    ASSERT_TRUE(screen) << screen.error;
    screen.Open("Program=W,1,W,1-Function=");
    GameObject& program = screen.Find("Program");
    ASSERT_EQ(program.ChildCount(), 2);
    const Rect first = RectOf(*program.Child(0)), second = RectOf(*program.Child(1));
    const Rect arrowBand{first.left, first.right, first.top, first.top + 40};
    auto ringLeftOf = [](const Rect& r) { return Rect{r.left - 7, r.left - 2, r.bottom + 10, r.top - 10}; };
    auto headerCorner = [](const Rect& r) { return Vector2{r.left + 8, r.top - 8}; };
    EXPECT_EQ(screen.Count(arrowBand, IsIndicatorYellow), 0) << "no arrow before the run";

    screen.Click(screen.Find("Execute Button"));
    screen.Frames(12);
    screen.Refresh();
    screen.Keep("running-first-command");
    EXPECT_GT(screen.Count(arrowBand, IsIndicatorYellow), 40) << "the arrow points at the first command";
    EXPECT_GT(screen.Count(ringLeftOf(first), IsIndicatorYellow), 20) << "the first command is ringed";
    EXPECT_EQ(screen.Count(ringLeftOf(second), IsIndicatorYellow), 0) << "the second is not";
    EXPECT_TRUE(IsWhite(screen.PixelAt(headerCorner(first)))) << "the running header is lit white";
    EXPECT_FALSE(IsWhite(screen.PixelAt(headerCorner(second))));

    RunProgram& run = *screen.Find("Execute Button").GetComponent<RunProgram>();
    ASSERT_TRUE(screen.FramesUntil([&] { return run.CurrentState() == RunProgram::State::Reset; }, 400));
    screen.Frames(2);
    screen.Refresh();
    screen.Keep("program-ended");
    const Rect wholeBand{first.left - 20, second.right + 20, first.top, first.top + 40};
    EXPECT_EQ(screen.Count(wholeBand, IsIndicatorYellow), 0) << "the arrow went at the end";
    EXPECT_EQ(screen.Count(ringLeftOf(first), IsIndicatorYellow) + screen.Count(ringLeftOf(second), IsIndicatorYellow), 0)
        << "and so did the rings";
}

// The mouse on the cat lights its fur green, there on the screen; moved off, the cat is orange
// again. The pointer goes where the camera puts the cat's body, and the picture shows whether
// that is where the cat is drawn.
TEST(RobotMoveScreenshotTest, TheCatUnderTheMouseLightsUpGreen) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    LevelOnScreen screen;
    ASSERT_TRUE(screen) << screen.error;
    screen.Open("Program=W,1-Function=");
    Engine& engine = screen.engine();
    const Vector3 body = screen.Robot().transform().Position() + Vector3{0, 0.4f, 0};
    const Vector3 pixel = Camera::main()->WorldToScreenPoint(body, engine.ScreenWidth(), engine.ScreenHeight());
    const Vector2 onCat = screen.Space().ToCanvas({pixel.x, pixel.y});
    // The cat's body fills this little square round the pointer.
    const Rect around{onCat.x - 16, onCat.x + 16, onCat.y - 16, onCat.y + 16};
    auto green = [](std::array<int, 3> p) { return p[1] > 120 && p[0] < 90 && p[2] < 90; };
    auto orange = [](std::array<int, 3> p) { return p[0] > 170 && p[1] > 90 && p[1] < 190 && p[2] < 110 && p[0] - p[2] > 110; };
    const int orangeBefore = screen.Count(around, orange);
    ASSERT_GT(orangeBefore, 10) << "the cat is drawn where the pointer goes";
    EXPECT_LT(screen.Count(around, green), 3);

    engine.PlatformInput().PushMousePosition({pixel.x, pixel.y});
    screen.Frames(2);
    screen.Refresh();
    screen.Keep("cat-lit");
    EXPECT_GT(screen.Count(around, green), orangeBefore / 2) << "the fur under the pointer turned green";
    EXPECT_LT(screen.Count(around, orange), 3);

    engine.PlatformInput().PushMousePosition(screen.Space().ToScreen({onCat.x + 250, onCat.y}));
    screen.Frames(2);
    screen.Refresh();
    EXPECT_GT(screen.Count(around, orange), orangeBefore * 3 / 4) << "the cat is orange again";
}

}  // namespace
}  // namespace zimbly
