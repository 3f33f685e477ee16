// Recording a tutorial: a real level scene drawn at 1280 x 720 on the desktop platform, its
// official program run by the run button, every frame and sound encoded at 30 frames a second for
// 30 s. Reports the file's size (the tutorials' budget is 2 MB for 40 s) and where the time goes.
// It draws real frames, so it needs a display: scripts/with-xvfb build/bench/zimbly_bench
// --benchmark_filter=RecordLevelRun.

#include "editor/CommandTemplates.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "execution/RunProgram.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/FfmpegEncoder.h"
#include "platform/desktop/SoundRecorder.h"
#include "presentation/GamePresentation.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelScene.h"
#include "world/LevelFileParser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

// The easy course's level with the longest official program: the most robot movement to encode.
std::shared_ptr<LevelProgress> BusiestLevel(const fs::path& levels) {
    std::shared_ptr<LevelProgress> chosen;
    for (std::string_view text : SamplerLevelData::courseEasy) {
        Result<LevelProgress> record = ParseLevelRecord(text, LevelRecordForm::Sampler);
        if (!record || record->OfficialSolution.empty()) continue;
        Result<std::string> path = LevelFilePathForScene(levels.string(), record->LevelFilename);
        if (!path || !fs::exists(*path)) continue;
        if (!chosen || record->OfficialSolution.size() > chosen->OfficialSolution.size()) {
            chosen = std::make_shared<LevelProgress>(*record);
        }
    }
    return chosen;
}

void BM_RecordLevelRun(benchmark::State& state) {
    RegisterGamePresentation();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under scripts/with-xvfb)");
        return;
    }
    constexpr int kFramesPerSecond = 30, kSeconds = 30;
    const bool withSound = state.range(0) != 0;
    const fs::path file = fs::temp_directory_path() / ("zimbly-recording-bench-" + std::to_string(getpid()) + ".mp4");
    using Clock = std::chrono::steady_clock;
    double drawSeconds = 0, encodeSeconds = 0;
    std::uintmax_t bytes = 0;
    std::string label;
    for (auto _ : state) {
        DesktopOptions options;
        options.visible = false;
        options.resizable = false;
        options.audio = false;
        options.samples = 0;
        options.swapInterval = 0;
        options.fixedFrameTime = true;
        options.fixedFrameSeconds = 1.0f / kFramesPerSecond;
        auto made = DesktopPlatform::Create(options);
        if (!made) {
            state.SkipWithError(made.error().c_str());
            return;
        }
        DesktopPlatform& platform = **made;
        SoundRecorder recorder;
        platform.SetAudioBackend(&recorder);
        Engine& engine = platform.engine();
        RegisterGameScenes(engine);
        RegisterCommandTemplates(engine.Templates());
        const fs::path levels = GameContentFolder() / "levels";
        std::shared_ptr<LevelProgress> level = BusiestLevel(levels);
        if (!level) {
            state.SkipWithError("no level with an official program and a world file");
            return;
        }
        label = level->LevelFilename;
        engine.Scenes().Register("RecordingBench", [level, levels](Scene& scene) {
            LevelSceneOptions sceneOptions;
            sceneOptions.levelFile = *LevelFilePathForScene(levels.string(), level->LevelFilename);
            sceneOptions.level = level;
            sceneOptions.program = level->OfficialSolution;
            BuildLevelScene(scene, sceneOptions);
        });
        engine.LoadScene("RecordingBench");

        VideoEncoderOptions encoding;
        encoding.audioSampleRate = withSound ? recorder.SampleRate() : 0;
        auto encoder = FfmpegEncoder::Create(file, encoding);
        if (!encoder) {
            state.SkipWithError(encoder.error().c_str());
            return;
        }
        label += ", " + (*encoder)->VideoCodecName();
        platform.KeepFramePixels(true);
        for (int frame = 0; frame < kFramesPerSecond * kSeconds; ++frame) {
            Clock::time_point began = Clock::now();
            platform.RunFrame();
            // Half a second in, the run button is pressed as a child presses it.
            if (frame == kFramesPerSecond / 2) {
                if (auto* run = engine.FindObjectOfType<RunProgram>()) run->ButtonClick();
            }
            recorder.Advance(1.0 / kFramesPerSecond);
            Clock::time_point drawn = Clock::now();
            // The encoder reads exactly width x height pixels: a window the desktop made smaller
            // would not have them.
            if (platform.FramePixels().size() != static_cast<std::size_t>(encoding.width) * encoding.height * 4) {
                state.SkipWithError("the window's frame is not 1280 x 720");
                return;
            }
            Status added = (*encoder)->AddFrame(platform.FramePixels().data());
            std::vector<float> samples = recorder.TakeSamples();
            if (added && withSound) added = (*encoder)->AddAudio(samples.data(), samples.size());
            if (!added) {
                state.SkipWithError(added.error().c_str());
                return;
            }
            encodeSeconds += std::chrono::duration<double>(Clock::now() - drawn).count();
            drawSeconds += std::chrono::duration<double>(drawn - began).count();
        }
        Clock::time_point finishing = Clock::now();
        Status finished = (*encoder)->Finish();
        encodeSeconds += std::chrono::duration<double>(Clock::now() - finishing).count();
        if (!finished) {
            state.SkipWithError(finished.error().c_str());
            return;
        }
        bytes = fs::file_size(file);
        fs::remove(file);
    }
    const double frames = static_cast<double>(state.iterations()) * kFramesPerSecond * kSeconds;
    state.counters["MB_per_30s"] = static_cast<double>(bytes) / 1e6;
    state.counters["MB_per_40s"] = static_cast<double>(bytes) / 1e6 * 40 / kSeconds;
    state.counters["draw_ms_per_frame"] = drawSeconds * 1000 / frames;
    state.counters["encode_ms_per_frame"] = encodeSeconds * 1000 / frames;
    state.SetLabel(label);
}
BENCHMARK(BM_RecordLevelRun)->Arg(1)->Arg(0)->ArgName("sound")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zimbly
