#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "world/LevelFileParser.h"
#include "world/LevelWorldBuilder.h"
#include "world/MoveRobotScript.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zimbly;

// A 20 x 20 board: walls round two sides, holes, coins, a teleporter pair and ten crates, one of
// them in the robot's way so that every run pushes it.
std::string BigBoard() {
    std::string text = "board\n";
    for (int r = 0; r < 20; ++r) {
        std::string row(20, '.');
        if (r == 0) row = "F..................#";
        if (r == 3) row.replace(2, 9, "x.x.x.x.x");
        if (r == 6) row.replace(12, 4, "OcOc");
        if (r == 10) row[0] = 'T';
        if (r == 12) row.replace(2, 8, "x.x.x.dT");
        if (r == 15) row[10] = 'x';
        if (r == 19) row[10] = '^';
        text += row + "\n";
    }
    return text;
}

void BM_WorldFrame_20x20_10Crates(benchmark::State& state) {
    Log::SetEcho(false);
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    GameManager::RegisterTemplate(engine.Templates());
    SoundPlayer::RegisterTemplate(engine.Templates());
    Result<LevelWorld> world = ParseLevelFile(BigBoard(), "bench.level");
    if (!world) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    LevelWorldObjects objects;
    engine.Scenes().Register("Level", [&](Scene& scene) {
        scene.CreateObject("Loader")->AddComponent<Loader>();
        objects = BuildLevelWorld(scene, *world);
    });
    engine.LoadScene("Level");
    platform.Step();
    MoveRobotScript& robot = *objects.robotScript;

    // The interpreter's part: a walk of three tiles that pushes the crate, then a level reset.
    bool walked = false;
    for (auto _ : state) {
        if (robot.IsStationary()) {
            if (walked) {
                for (std::string_view tag : {Tags::Player, Tags::Crate}) {
                    for (GameObject* object : engine.FindGameObjectsWithTag(tag)) object->SendMessage(Messages::ResetPosition);
                }
            } else {
                robot.moveForward(3);
            }
            walked = !walked;
        }
        platform.Step();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["colliders"] = engine.Physics().ColliderCount();
    Log::SetEcho(true);
}
BENCHMARK(BM_WorldFrame_20x20_10Crates);

void BM_BuildWorld_20x20(benchmark::State& state) {
    Log::SetEcho(false);
    Result<LevelWorld> world = ParseLevelFile(BigBoard(), "bench.level");
    for (auto _ : state) {
        HeadlessPlatform platform;
        platform.engine().Scenes().Register("Level", [&](Scene& scene) { BuildLevelWorld(scene, *world); });
        platform.engine().LoadScene("Level");
        platform.Step();
    }
    Log::SetEcho(true);
}
BENCHMARK(BM_BuildWorld_20x20);

}  // namespace
