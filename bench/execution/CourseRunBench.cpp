// Headless runs as the command-line tool plays them: how many simulated seconds a wall-clock second
// runs for the longest official program of each course (played on its own level, the course
// loaded), and for a walk of 64 commands along one straight column; and `zimbly-cli verify-course`
// of each course timed as a whole command. The goal for the runs is 10,000 simulated seconds a
// second or more; for verify-course, under 0.2 s a course.

#include "editor/DetermineActiveCommands.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerLevelData.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "scenes/SamplerCourseStart.h"
#include "world/LevelFileParser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace zimbly {
namespace {

using Course = SamplerChooseCourse::Course;

struct Level {
    int position = 0;
    std::string program;
    std::shared_ptr<const LevelWorld> world;
};

// Opens the course's level at `position` with `program` on `platform`, as zimbly-cli's Play does;
// returns its run button.
RunProgram* OpenCourseLevel(HeadlessPlatform& platform, Course course, const Level& level) {
    static int opened = 0;
    Engine& engine = platform.engine();
    if (!GameManager::instance) {
        if (!PrepareSamplerCourse(engine, course)) return nullptr;
        platform.Step();
    }
    if (!GameManager::instance) return nullptr;
    GameManager::instance->SetLevelIndex(level.position);
    LevelSceneOptions options;
    options.world = level.world;
    options.level = GameManager::instance->GetActiveLevelProgress();
    options.program = level.program;
    const std::string name = "Bench Course Level " + std::to_string(++opened);
    engine.Scenes().Register(name, [options](Scene& scene) { BuildLevelScene(scene, options); });
    engine.LoadScene(name);
    platform.Step();
    GameObject* button = engine.Find("Execute Button");
    return button ? button->GetComponent<RunProgram>() : nullptr;
}

// Presses run and steps until the run is over; the simulated seconds it took, or nothing.
std::optional<double> RunToTheEnd(HeadlessPlatform& platform, RunProgram& run) {
    const double start = platform.engine().TimeSinceStart();
    run.ButtonClick();
    if (!platform.RunUntil([&run] { return run.CurrentState() == RunProgram::State::Reset; }, 600)) return std::nullopt;
    return platform.engine().TimeSinceStart() - start;
}

// The course's official program that runs longest, found by playing each once.
const Level* LongestOfficialLevel(Course course) {
    static std::optional<Level> found[2];
    static bool searched[2] = {false, false};
    const int slot = course == Course::Hard ? 1 : 0;
    if (searched[slot]) return found[slot] ? &*found[slot] : nullptr;
    searched[slot] = true;
    const auto& table = course == Course::Hard ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
    double longest = 0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        Result<LevelProgress> record = ParseLevelRecord(table[i], LevelRecordForm::Sampler);
        if (!record || record->OfficialSolution.empty()) continue;
        Result<std::string> file = LevelFilePathForScene(std::string(ZIMBLY_CONTENT_DIR) + "/levels", record->LevelFilename);
        if (!file) continue;
        Result<LevelWorld> world = LoadLevelFile(*file);
        if (!world) continue;
        Level level{static_cast<int>(i) - 1, record->OfficialSolution, std::make_shared<const LevelWorld>(std::move(*world))};
        HeadlessPlatform platform;
        platform.UseTemporaryDataFolder();
        RunProgram* run = OpenCourseLevel(platform, course, level);
        if (!run) continue;
        const std::optional<double> seconds = RunToTheEnd(platform, *run);
        if (seconds && *seconds > longest) {
            longest = *seconds;
            found[slot] = level;
        }
    }
    return found[slot] ? &*found[slot] : nullptr;
}

// Runs `level` again and again, each time on a freshly loaded scene, and reports the rate.
void RunLevelRepeatedly(benchmark::State& state, Course course, const Level& level) {
    HeadlessPlatform platform;
    platform.UseTemporaryDataFolder();
    double simulatedSeconds = 0;
    bool finished = true;
    for (auto _ : state) {
        state.PauseTiming();
        RunProgram* run = OpenCourseLevel(platform, course, level);
        const CommandBox* box = platform.engine().Find("Program") ? platform.engine().Find("Program")->GetComponent<CommandBox>() : nullptr;
        state.ResumeTiming();
        if (!run || !box) {
            state.SkipWithError("the level scene has no run button or Program box");
            return;
        }
        const std::optional<double> seconds = RunToTheEnd(platform, *run);
        state.PauseTiming();
        finished = finished && seconds && box->IsComplete();
        simulatedSeconds += seconds.value_or(0);
        state.ResumeTiming();
    }
    if (!finished) state.SkipWithError("the program did not run to its end");
    state.counters["simulated_s_per_s"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
    state.counters["simulated_s_per_run"] = simulatedSeconds / static_cast<double>(state.iterations());
}

// range(0): 0 the easy course, 1 the hard one.
void BM_CourseRunOfTheLongestOfficialProgram(benchmark::State& state) {
    Log::SetEcho(false);
    const Course course = state.range(0) == 0 ? Course::Easy : Course::Hard;
    const Level* level = LongestOfficialLevel(course);
    if (!level) {
        state.SkipWithError("no official program of the course could be played");
        return;
    }
    state.SetLabel(std::string(course == Course::Hard ? "hard" : "easy") + " level " + std::to_string(level->position) + ": " +
                   level->program);
    RunLevelRepeatedly(state, course, *level);
}
BENCHMARK(BM_CourseRunOfTheLongestOfficialProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 64 Forward commands up a column of 32 tiles with a wall at its top (the finish beside it): 30 steps, then 34 bumps
// against the wall, each a command of the same length as a step. Run on the easy course's first
// level's record (so the boxes hold any program the reader takes).
void BM_RunOfA64CommandStraightWalk(benchmark::State& state) {
    Log::SetEcho(false);
    std::string board = "board\nF.#..\n";
    for (int row = 0; row < 30; ++row) board += ".....\n";
    board += "..^..\n";
    Result<LevelWorld> world = ParseLevelFile(board, "walk.level");
    if (!world) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    std::string program = "Program=";
    for (int i = 0; i < 64; ++i) program += std::string(i ? "," : "") + "W,1";
    program += "-Function=";
    const Level* any = LongestOfficialLevel(Course::Easy);
    Level level{any ? any->position : 0, program, std::make_shared<const LevelWorld>(std::move(*world))};
    RunLevelRepeatedly(state, Course::Easy, level);
}
BENCHMARK(BM_RunOfA64CommandStraightWalk)->Unit(benchmark::kMillisecond);

// `zimbly-cli verify-course easy|hard` as a whole command, start to exit.
void BM_VerifyCourseCommand(benchmark::State& state) {
    const std::string command =
        std::string(ZIMBLY_CLI_PATH) + " verify-course " + (state.range(0) == 0 ? "easy" : "hard") + " > /dev/null 2>&1";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status != 0) {
            state.SkipWithError("verify-course failed or found a failing level");
            return;
        }
    }
}
BENCHMARK(BM_VerifyCourseCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zimbly
