/*
 * Checks RecordTutorial by letting it film a real level in a headless engine, without encoding a
 * video. The fixture opens the level on a fresh platform, and a test then builds NumberedFrames on
 * that platform and passes it to RecordTutorial. NumberedFrames steps the engine and supplies the
 * pictures and sound, while the encoder it creates just adds up what it receives. Those totals
 * live in the recorder's Written, so a test can compare them with the returned result, or see
 * after a failure that the video was not finished.
 */
#include "tutorial/TutorialRecording.h"

#include "engine/Engine.h"
#include "engine/video/FrameRecorder.h"
#include "game_state/GameManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "scenes/SamplerCourseStart.h"
#include "scoring/FinishDetector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zimbly {
namespace {

constexpr int kFramesPerSecond = 30;
// At 30 frames per second this makes 1470 * 30 = 44100 samples a second, the rate SampleRate
// reports.
constexpr int kSamplesPerFrame = 1470;

// What the recording wrote into its video.
struct Written {
    int frames = 0;
    std::size_t samples = 0;
    bool finished = false;
};

class CountingEncoder : public VideoEncoder {
public:
    explicit CountingEncoder(Written& written) : written(written) {}
    Status AddFrame(const std::uint8_t*) override {
        ++written.frames;
        return Success();
    }
    Status AddAudio(const float*, std::size_t count) override {
        written.samples += count;
        return Success();
    }
    Status Finish() override {
        written.finished = true;
        return Success();
    }
    std::string VideoCodecName() const override { return "counting"; }

private:
    // Refers to the recorder's own totals, because the encoder is handed away as a unique_ptr; the
    // recorder must outlive it.
    Written& written;
};

// The headless engine filmed: each frame's picture is one colour that tells its number (red the
// low byte, green the high), so a thumbnail says which frame it was taken from.
class NumberedFrames : public FrameRecorder {
public:
    // Paints frame 0 at once, so FramePixels holds a full picture of 16 * 9 * 4 = 576 bytes before
    // the first RunFrame.
    explicit NumberedFrames(HeadlessPlatform& platform) : platform(platform) { Paint(); }

    Engine& RecordedEngine() override { return platform.engine(); }
    bool RunFrame() override {
        // With closesAtFrame 20, nineteen frames run and the twentieth call returns false without
        // stepping the engine. The default of -1 never matches, since frame + 1 starts at 1.
        if (frame + 1 == closesAtFrame) return false;
        platform.engine().Step(1.0f / kFramesPerSecond);
        ++frame;
        // Must come before Paint, which then makes a buffer of 32 * 9 * 4 = 1152 bytes. FrameWidth
        // still answers 16, so the change shows in the buffer's size.
        if (frame == resizedAtFrame) width = 32;
        // Keeps the first frame on which a detector is complete; later frames must not move it, as
        // the thumbnail is measured from it.
        if (completedAtFrame < 0) {
            for (FinishDetector* detector : platform.engine().FindObjectsOfType<FinishDetector>()) {
                if (detector->isComplete) completedAtFrame = frame;
            }
        }
        Paint();
        return true;
    }
    const std::vector<std::uint8_t>& FramePixels() const override { return pixels; }
    int FrameWidth() const override { return 16; }
    int FrameHeight() const override { return 9; }
    std::vector<float> TakeSamples() override { return std::vector<float>(kSamplesPerFrame, 0.25f); }
    int SampleRate() const override { return kSamplesPerFrame * kFramesPerSecond; }
    Result<std::unique_ptr<VideoEncoder>> CreateEncoder(const std::filesystem::path&, const VideoEncoderOptions& options) override {
        EXPECT_EQ(options.width, 16);
        EXPECT_EQ(options.framesPerSecond, kFramesPerSecond);
        return std::unique_ptr<VideoEncoder>(std::make_unique<CountingEncoder>(written));
    }

    // One pixel is enough because the whole picture has one colour. Frame 300 is painted red 44,
    // green 1, and reads back as 44 + 256 = 300.
    static int FrameOf(const std::vector<std::uint8_t>& rgba) { return rgba[0] + 256 * rgba[1]; }

    Written written;
    int frame = 0;
    int completedAtFrame = -1;
    int closesAtFrame = -1;
    int resizedAtFrame = -1;

private:
    void Paint() {
        pixels.assign(static_cast<std::size_t>(width) * 9 * 4, 0);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(frame & 0xff);
            pixels[i + 1] = static_cast<std::uint8_t>(frame >> 8);
            pixels[i + 3] = 255;
        }
    }

    HeadlessPlatform& platform;
    int width = 16;
    std::vector<std::uint8_t> pixels;
};

// The first level of the easy course, opened as the recorder opens it, on an engine of its own.
class TutorialRecordingTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void Open() {
        // Destroys the old platform before the new one is built; assignment alone would have both
        // alive for a moment.
        platform.reset();
        platform = std::make_unique<HeadlessPlatform>();
        platform->UseTemporaryDataFolder();
        ASSERT_TRUE(PrepareSamplerCourse(platform->engine(), SamplerChooseCourse::Course::Easy).ok());
        GameManager& manager = *GameManager::instance;
        const LevelList& levels = manager.LevelProgressList();
        // SetLevelIndex takes a position in the list, so the level's id has to be looked up first.
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (levels[i]->LevelID == 132) manager.SetLevelIndex(static_cast<int>(i));
        }
        LevelSceneOptions options;
        options.level = manager.GetActiveLevelProgress();
        ASSERT_TRUE(options.level);
        options.levelFile = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels" / (options.level->LevelFilename + ".level");
        // Captures options by value, as the registered function stays with the engine after this
        // local is gone.
        platform->engine().Scenes().Register(options.level->LevelFilename, [options](Scene& scene) { BuildLevelScene(scene, options); });
        platform->engine().LoadScene(options.level->LevelFilename);
        recording.video = "tutorial.mp4";
        recording.thumbnail = true;
        recording.framesPerSecond = kFramesPerSecond;
    }

    std::unique_ptr<HeadlessPlatform> platform;
    TutorialRecording recording;
};

TEST_F(TutorialRecordingTest, EveryFrameAndItsSoundGoIntoTheVideoAndTheThumbnailIsAMomentBeforeTheFinish) {
    NumberedFrames frames(*platform);
    Result<RecordedTutorial> made = RecordTutorial(frames, recording);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_TRUE(frames.written.finished);
    EXPECT_EQ(made->frames, frames.written.frames);
    EXPECT_EQ(frames.written.samples, static_cast<std::size_t>(made->frames) * kSamplesPerFrame);
    EXPECT_DOUBLE_EQ(made->seconds, static_cast<double>(made->frames) / kFramesPerSecond);
    EXPECT_EQ(made->videoCodec, "counting");
    ASSERT_EQ(made->thumbnail.size(), std::size_t{RecordedTutorial::thumbnailWidth * RecordedTutorial::thumbnailHeight * 4});
    ASSERT_GT(frames.completedAtFrame, 0);
    // 0.3 s before the run completes: the cat on the finish, the result not yet over the board.
    EXPECT_EQ(NumberedFrames::FrameOf(made->thumbnail), frames.completedAtFrame - 9);
}

TEST_F(TutorialRecordingTest, ARecordingThatBreaksOffLeavesNoVideo) {
    struct Case {
        const char* what;
        int closesAtFrame, resizedAtFrame;
        float maxSeconds;
        const char* error;
    };
    const Case cases[] = {
        {"the window closes", 20, -1, 60, "the window closed during the recording"},
        {"the window's size changes", -1, 20, 60, "the window's size changed during the recording"},
        {"the tutorial takes too long", -1, -1, 1, "the tutorial did not finish within 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case an unplayed level. The previous case's recorder, which refers to the old
        // platform, has already gone out of scope.
        Open();
        NumberedFrames frames(*platform);
        frames.closesAtFrame = c.closesAtFrame;
        frames.resizedAtFrame = c.resizedAtFrame;
        recording.maxSeconds = c.maxSeconds;
        Result<RecordedTutorial> made = RecordTutorial(frames, recording);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error(), c.error);
        EXPECT_FALSE(frames.written.finished);
    }
}

}  // namespace
}  // namespace zimbly
