// Running programs on the real level scene, headless: how many simulated seconds a wall-clock
// second runs for the longest of the built-in levels' official programs, and what a frame costs
// (time and allocations) when every box of a deeply nested program is active.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameTags.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "world/LevelFileParser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// Every allocation of the benchmark program is counted, so that a figure can say how many a frame
// makes. The replacement only counts and forwards to malloc, as the default does.
namespace {
std::atomic<long long> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// GCC takes the replacement's own free for a mismatched pair once it is inlined into a caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace zimbly {
namespace {

// The longest run among the official programs of the two courses: TurnAround's loop of three
// passes calls a Function box that runs twice, 50 commands in all. Its level file has not been
// drawn yet, so the bench draws a board the program solves: three coins East and three West of
// the path, picked on the way out and back, and the finish eight tiles North.
constexpr const char* kLongestLevel = "Sampler-TurnAround";
constexpr const char* kLongestWorld =
    "board\n"
    "..F..\n"
    ".....\n"
    "c...c\n"
    ".....\n"
    "c...c\n"
    ".....\n"
    "c...c\n"
    ".....\n"
    "..^..\n";

std::string OfficialProgramOf(const char* sceneName) {
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::string_view text : *course) {
            Result<LevelProgress> record = ParseLevelRecord(text, LevelRecordForm::Sampler);
            if (record && record->LevelFilename == sceneName) return record->OfficialSolution;
        }
    }
    return "";
}

// Opens a level scene of `worldText` with `program` in its boxes; returns its run button.
RunProgram* OpenLevel(HeadlessPlatform& platform, const char* worldText, const std::string& program) {
    static int opened = 0;
    Result<LevelWorld> world = ParseLevelFile(worldText, "bench.level");
    if (!world) return nullptr;
    LevelSceneOptions options;
    options.world = std::make_shared<const LevelWorld>(std::move(*world));
    options.program = program;
    const std::string name = "Bench Level " + std::to_string(++opened);
    platform.engine().Scenes().Register(name, [options](Scene& scene) { BuildLevelScene(scene, options); });
    platform.engine().LoadScene(name);
    platform.Step();
    GameObject* button = platform.engine().Find("Execute Button");
    return button ? button->GetComponent<RunProgram>() : nullptr;
}

void BM_LevelRunOfTheLongestOfficialProgram(benchmark::State& state) {
    Log::SetEcho(false);
    const std::string program = OfficialProgramOf(kLongestLevel);
    HeadlessPlatform platform;
    double simulatedSeconds = 0;
    long long frames = 0;
    bool finished = true;
    for (auto _ : state) {
        state.PauseTiming();
        RunProgram* run = OpenLevel(platform, kLongestWorld, program);
        const CommandBox* box = platform.engine().Find("Program")->GetComponent<CommandBox>();
        const double start = platform.engine().TimeSinceStart();
        const int startFrame = platform.engine().FrameCount();
        state.ResumeTiming();
        run->ButtonClick();
        platform.RunUntil([run] { return run->CurrentState() == RunProgram::State::Reset; }, 600);
        state.PauseTiming();
        finished = finished && box->IsComplete();
        simulatedSeconds += platform.engine().TimeSinceStart() - start;
        frames += platform.engine().FrameCount() - startFrame;
        state.ResumeTiming();
    }
    if (!finished) state.SkipWithError("the official program did not run to its end");
    state.counters["simulated_s_per_s"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["simulated_s_per_run"] = simulatedSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelRunOfTheLongestOfficialProgram)->Unit(benchmark::kMillisecond);

// The deepest nesting the boxes hold: ten While Loops around a call in the Program box, eleven
// around nothing in the Function box. On a white tile every condition holds, so every box stays
// active and the innermost loop passes again every few frames, forever; the robot never moves.
std::string NestedWhileLoops(int depth, const std::string& inside) {
    std::string text = inside;
    for (int i = 0; i < depth; ++i) text = "H," + text + ",2";
    return text;
}

constexpr const char* kWhiteStart =
    "legend s = white + start N\n"
    "board\n"
    "..F..\n"
    ".....\n"
    "..s..\n";

// range(0): 1 while the program runs, 0 for the same scene with the run paused (the frame's cost
// without the interpreter's work).
void BM_FrameWithEveryBoxOfANestedProgramActive(benchmark::State& state) {
    Log::SetEcho(false);
    HeadlessPlatform platform;
    const std::string program =
        "Program=" + NestedWhileLoops(10, "F,1") + "-Function=" + NestedWhileLoops(11, "");
    RunProgram* run = OpenLevel(platform, kWhiteStart, program);
    int boxes = 0;
    for (GameObject* object : platform.engine().FindGameObjectsWithTag(Tags::CommandBox)) {
        boxes += object->GetComponent<CommandBox>() != nullptr;
    }
    run->ButtonClick();
    if (state.range(0) == 0) run->ButtonClick();
    // Into the innermost loop of the Function box, and through a few of its passes.
    platform.RunSeconds(2);
    const long long allocationsBefore = allocationCount.load();
    for (auto _ : state) platform.Step();
    const long long allocations = allocationCount.load() - allocationsBefore;
    if (state.range(0) != 0 && run->CurrentState() != RunProgram::State::Pause) state.SkipWithError("the run ended");
    state.counters["boxes"] = boxes;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithEveryBoxOfANestedProgramActive)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// range(0) Turn Left commands in the Program box, running: a frame's cost should not follow the
// number of elements in the boxes (the cat turns on the spot, a second a command, so every
// length still runs through the 300 frames timed).
void BM_RunningFrameByProgramLength(benchmark::State& state) {
    Log::SetEcho(false);
    HeadlessPlatform platform;
    std::string program = "Program=";
    for (int i = 0; i < state.range(0); ++i) program += std::string(i ? "," : "") + "L,1";
    program += "-Function=";
    RunProgram* run = OpenLevel(platform, kWhiteStart, program);
    run->ButtonClick();
    platform.RunSeconds(1);
    for (auto _ : state) platform.Step();
    if (run->CurrentState() != RunProgram::State::Pause) state.SkipWithError("the run ended");
    state.counters["elements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RunningFrameByProgramLength)->Arg(8)->Arg(64)->Arg(256)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zimbly
