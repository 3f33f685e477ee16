// The guess of where the cat stops as the window draws it: the ghost cat where the mouse pressed
// on the board, the paw prints the run leaves, and the two endings. With ZIMBLY_SCREENSHOT_DIR
// set, each picture is kept there for a person to look at.
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "execution/RunProgram.h"
#include "game_state/GameTags.h"
#include "game_state/LevelProgress.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/LevelScene.h"
#include "scoring/StopPrediction.h"
#include "world/MoveRobotScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace zimbly {
namespace {

const std::filesystem::path kForwardDemo =
    std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels" / "Sampler-Forward-Demo.level";

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

class PredictionOnScreen {
public:
    PredictionOnScreen() {
        auto made = DesktopPlatform::Create(DesktopOptions::Offscreen(960, 540));
        if (!made) {
            error = made.error();
            return;
        }
        platform = std::move(*made);
    }
    explicit operator bool() const { return platform != nullptr; }

    // Forward-Demo as the first level of a course's first topic, which asks for a guess.
    void Open(const std::string& program) {
        auto level = std::make_shared<LevelProgress>();
        level->LevelFilename = "Sampler-Forward-Demo";
        level->MovesTarget = 4;
        level->Commands = "W";
        engine().Scenes().Register("Level", [program, level](Scene& scene) {
            LevelSceneOptions options;
            options.levelFile = kForwardDemo;
            options.program = program;
            options.level = level;
            BuildLevelScene(scene, options);
        });
        engine().LoadScene("Level");
        Frames(30);
        start = engine().FindWithTag(Tags::Player)->transform.Position();
    }

    Engine& engine() { return platform->engine(); }
    StopPrediction& Prediction() { return *engine().FindObjectOfType<StopPrediction>(); }
    RunProgram& Run() { return *engine().Find("Execute Button")->GetComponent<RunProgram>(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
        pixels.clear();
    }
    bool FramesUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    CanvasSpace Space() const { return CanvasSpace::ForScreen(platform->FramebufferWidth(), platform->FramebufferHeight()); }
    // Where the camera draws a world point, in interface units.
    Vector2 Drawn(Vector3 world) {
        const Vector3 pixel = Camera::main()->WorldToScreenPoint(world, platform->FramebufferWidth(), platform->FramebufferHeight());
        return Space().ToCanvas({pixel.x, pixel.y});
    }
    // The mouse's press and release at an interface point, a frame each.
    void Click(Vector2 point) {
        engine().PlatformInput().PushMousePosition(Space().ToScreen(point));
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, true);
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, false);
        Frames(1);
    }
    void ClickTileAhead(float ahead) { Click(Drawn(start + Vector3{0, 0, ahead})); }
    void ClickRun() { Click(engine().Find("Execute Button")->GetComponent<RectTransform>()->CanvasBounds().Centre()); }

    // The last frame's pixels within `reach` interface units of a world point that pass a test.
    int CountNear(Vector3 world, float reach, const std::function<bool(int, int, int)>& test) {
        if (pixels.empty()) pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
        const int width = platform->FramebufferWidth(), height = platform->FramebufferHeight();
        const Vector2 centre = Space().ToScreen(Drawn(world));
        const int r = static_cast<int>(reach * Space().scale);
        int found = 0;
        for (int y = static_cast<int>(centre.y) - r; y <= static_cast<int>(centre.y) + r; ++y) {
            for (int x = static_cast<int>(centre.x) - r; x <= static_cast<int>(centre.x) + r; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                                                 static_cast<std::size_t>(x)) * 4];
                found += test(p[0], p[1], p[2]);
            }
        }
        return found;
    }
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(platform->SaveScreenshot(std::filesystem::path(folder) / (name + ".png")));
        }
    }

    std::string error;
    Vector3 start;

private:
    std::unique_ptr<DesktopPlatform> platform;
    std::vector<std::uint8_t> pixels;
};

// The paw prints' brown, as lit on a pale tile.
bool IsPawBrown(int r, int g, int b) { return r > 80 && r < 190 && g > 40 && g < 130 && b < 110 && r - b > 40; }
// The ghost: pale blue-white over the tile's green (the water's blue is darker).
bool IsGhostPale(int r, int g, int b) { return b > 140 && r > 110 && b > g + 5; }

TEST(PredictionPicturesTest, TheGhostThePawPrintsAndBothEndingsAreDrawnOnTheBoard) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        PredictionOnScreen screen;
        ASSERT_TRUE(screen) << screen.error;
        screen.Open("Program=W,1,W,1,W,1,W,1-Function=");
        const float guessAhead = right ? 4 : 2;
        const Vector3 guessTile = screen.start + Vector3{0, 0, guessAhead};
        // On a plain tile (the finish's chequers are pale themselves).
        const int paleBefore = screen.CountNear(guessTile + Vector3{0, 0.35f, 0}, 14, IsGhostPale);
        screen.ClickTileAhead(guessAhead);
        ASSERT_NE(screen.Prediction().Ghost(), nullptr);
        screen.Frames(5);
        if (!right) {
            screen.Keep("prediction-ghost");
            EXPECT_GT(screen.CountNear(guessTile + Vector3{0, 0.35f, 0}, 14, IsGhostPale), paleBefore + 20)
                << "the ghost cat is drawn where the mouse pressed";
        }
        const Vector3 passed = screen.start + Vector3{0, 0, 1};
        EXPECT_EQ(screen.CountNear(passed, 12, IsPawBrown), 0) << "no prints before the run";

        screen.ClickRun();
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Prediction().CurrentPhase() == StopPrediction::Phase::Shown; }, 600));
        screen.Frames(right ? 20 : 5);
        screen.Keep(right ? "prediction-right" : "prediction-wrong");
        EXPECT_GT(screen.CountNear(passed, 12, IsPawBrown), 10) << "paw prints on a tile the cat walked over";
        if (!right) {
            EXPECT_GT(screen.CountNear(guessTile + Vector3{0, 0.35f, 0}, 14, IsGhostPale), paleBefore + 20)
                << "the ghost stays on the guess, beside the path";
        }
    }
}

}  // namespace
}  // namespace zimbly
