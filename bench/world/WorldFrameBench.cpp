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

// The largest board the level format allows, 32 x 32, with 74 crates: rows of crates every third
// row and column over most of the board, and one in the robot's way so that every walk shoves it.
std::string LargestBoardWith74Crates() {
    std::string text = "board\n";
    int crates = 0;
    for (int r = 0; r < 32; ++r) {
        std::string row(32, '.');
        if (r == 0) row[16] = 'F';
        if (r % 3 == 1 && r < 27) {
            for (int c = 1; c < 32 && crates < 73; c += 3) {
                row[static_cast<std::size_t>(c)] = 'x';
                ++crates;
            }
        }
        if (r == 29) {
            row[16] = 'x';
            ++crates;
        }
        if (r == 31) row[16] = '^';
        text += row + "\n";
    }
    return text;
}

// The game logic of one frame (no drawing) on that board while the robot walks three tiles into
// the crate ahead and the board is reset, over and over. Goal: under 1 % of a 60 Hz frame (167 us).
void BM_WorldFrame_32x32_74Crates(benchmark::State& state) {
    Log::SetEcho(false);
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    GameManager::RegisterTemplate(engine.Templates());
    SoundPlayer::RegisterTemplate(engine.Templates());
    Result<LevelWorld> world = ParseLevelFile(LargestBoardWith74Crates(), "bench.level");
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
    state.counters["crates"] = static_cast<double>(engine.FindGameObjectsWithTag(Tags::Crate).size());
    state.counters["colliders"] = engine.Physics().ColliderCount();
    Log::SetEcho(true);
}
BENCHMARK(BM_WorldFrame_32x32_74Crates)->Unit(benchmark::kMicrosecond);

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
