// What a frame of a large level costs to gather and to draw: the RenderList of a 12 x 12 board
// with things on a third of its tiles and the cat, and the whole frame at 1280 x 720.

#include "engine/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderList.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "presentation/GamePresentation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zimbly {
namespace {

void AddShape(Scene& scene, GameObject* parent, const char* mesh, Vector3 at, Color colour = Color::White()) {
    GameObject* object = scene.CreateObject(mesh, parent);
    object->transform.SetPosition(at);
    auto& renderer = object->AddComponent<MeshRenderer>();
    renderer.meshName = mesh;
    renderer.color = colour;
}

// A board like the largest levels, seen from a corner viewpoint over a gradient camera.
void BuildLargeBoard(Scene& scene) {
    GameObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->tag = Tags::MainCamera;
    cameraObject->transform.SetPosition({-15, 12, -15});
    cameraObject->transform.SetEulerAngles({30, 45, 0});
    auto& camera = cameraObject->AddComponent<Camera>();
    camera.fieldOfView = 38;
    camera.clearFlags = CameraClearFlags::Depth;
    camera.cullingMask &= ~(1u << 7);
    auto& background = scene.CreateObject("Gradient Cam")->AddComponent<Camera>();
    background.depth = -1;
    background.cullingMask = 1u << 7;

    GameObject* world = scene.CreateObject("World");
    const char* things[] = {"coin", "wall", "diamond", "crate"};
    const int size = 12;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            Vector3 top{column - 5.5f, 0.5f * static_cast<float>((row / 3 + column / 4) % 4), row - 5.5f};
            AddShape(scene, world, (row + column) % 17 == 0 ? "teleporter" : "tile", top, Color::FromBytes(61, 153, 112));
            if ((row * size + column) % 3 == 0) AddShape(scene, world, things[(row + column) % 4], top);
        }
    }
    AddShape(scene, world, "cat", {-5.5f, 0, -5.5f});
    world->Find("cat")->AddComponent<Animator>().SetInteger("Status", 2);
    for (int i = 0; i < 6; ++i) AddShape(scene, world, i % 2 ? "tree" : "rock", {-8.0f + 3 * i, 0, 7.5f});
}

void BM_RenderListOfALargeBoard(benchmark::State& state) {
    RegisterGamePresentation();
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    engine.LoadScene(engine.Scenes().Register("Board", BuildLargeBoard));
    platform.Step();
    RenderList list;
    for (auto _ : state) {
        list.Build(engine, 1280, 720);
        benchmark::DoNotOptimize(list.Passes().data());
    }
    state.counters["items"] = list.ItemCount();
}
BENCHMARK(BM_RenderListOfALargeBoard)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameOfALargeBoardAt1280x720(benchmark::State& state) {
    RegisterGamePresentation();
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    DesktopOptions options;
    options.visible = false;
    options.resizable = false;
    options.audio = false;
    options.swapInterval = 0;
    auto platform = DesktopPlatform::Create(options);
    if (!platform) {
        state.SkipWithError(platform.error().c_str());
        return;
    }
    Engine& engine = (*platform)->engine();
    engine.LoadScene(engine.Scenes().Register("Board", BuildLargeBoard));
    (*platform)->RunFrame();
    for (auto _ : state) (*platform)->RunFrame();
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrameOfALargeBoardAt1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
}  // namespace zimbly
