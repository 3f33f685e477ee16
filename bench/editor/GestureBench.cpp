// The pointer in the level scene: a ray cast into the whole interface (palette, controls, boxes
// holding a child's largest program), and a frame while a palette copy is dragged over the full
// Program box, which casts twice (the module and the drop-zone detector) and moves the placeholder.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/UiList.h"
#include "engine/ui/PointerRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "world/LevelFileParser.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zimbly {
namespace {

const bool quietLog = (Log::SetEcho(false), true);

constexpr const char* kBoard =
    "board\n"
    "..F..\n"
    ".....\n"
    "..^..\n";
// Twelve moves in the Program box, blocks three deep, and the Function box's share.
constexpr const char* kProgram = "Program=W,1,D,W,1,I,L,1,H,W,1,R,1,0,2,3,T,1-Function=W,1,L,1,R,1,P,1,G,1,T,1";

class LevelScene {
public:
    LevelScene() {
        platform.engine().Scenes().Register("Level", [](Scene& scene) {
            LevelSceneOptions options;
            options.levelFile = "bench.level";
            options.world = std::make_shared<const LevelWorld>(*ParseLevelFile(kBoard, "bench.level"));
            options.program = kProgram;
            BuildLevelScene(scene, options);
        });
        platform.engine().LoadScene("Level");
        platform.StepFrames(3);
    }

    Vector2 EndOfProgramBox() {
        GameObject* box = platform.engine().Find("Program");
        const RectTransform* rect = box->GetComponent<RectTransform>();
        const Vector3 at = box->transform.TransformPoint({rect->LocalLeft() + rect->Width() - 12, 0, 0});
        return {at.x, at.y};
    }
    Vector2 PaletteForward() {
        GameObject* palette = platform.engine().Find("Commands");
        const Vector3 at = palette->Child(0)->transform.Position();
        return {at.x, at.y};
    }
    void MoveMouse(Vector2 point) {
        const CanvasSpace space = CanvasSpace::ForScreen(platform.engine().ScreenWidth(), platform.engine().ScreenHeight());
        platform.engine().PlatformInput().PushMousePosition(space.ToScreen(point));
    }

    HeadlessPlatform platform;
};

void BM_RaycastLevelInterface(benchmark::State& state) {
    LevelScene level;
    const Vector2 point = level.EndOfProgramBox();
    for (auto _ : state) {
        auto hits = PointerRaycaster::RaycastAll(level.platform.engine(), point);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastLevelInterface);

void BM_FrameWhileDraggingOverTheProgramBox(benchmark::State& state) {
    LevelScene level;
    const Vector2 from = level.PaletteForward();
    const Vector2 over = level.EndOfProgramBox();
    level.MoveMouse(from);
    level.platform.Step();
    level.platform.PressMouseButton();
    level.platform.Step();
    level.MoveMouse(over);
    level.platform.Step();
    float wobble = 1;
    for (auto _ : state) {
        // A small move every frame keeps the drag going and the placeholder looking for its place.
        wobble = -wobble;
        level.MoveMouse(over + Vector2{wobble, 0});
        level.platform.Step();
    }
    level.platform.ReleaseMouseButton();
    level.platform.Step();
}
BENCHMARK(BM_FrameWhileDraggingOverTheProgramBox);

}  // namespace
}  // namespace zimbly
