#include "platform/openal/OpenAlAudio.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace zimbly {
namespace {

// OpenAL Soft's null output mixes in real time without a sound card, so voices play as on a real
// device (CI machines have none).
class OpenAlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        audio = OpenAlAudio::Create();
        if (!audio) GTEST_SKIP() << "OpenAL has no null output here";
    }
    void TearDown() override { unsetenv("ALSOFT_DRIVERS"); }

    static AudioClip Clip(const char* name, float seconds) {
        AudioClip clip;
        clip.name = name;
        clip.samples.assign(static_cast<std::size_t>(seconds * clip.sampleRate), 0.25f);
        return clip;
    }

    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, CuesOverlapEachAtItsVolume) {
    AudioClip coin = Clip("coin", 3), star = Clip("star", 3);
    audio->Play(coin, 1);
    audio->Play(star, 0.6f);
    audio->Play(coin, 0.3f);
    std::vector<float> volumes = audio->PlayingVolumes();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_FLOAT_EQ(volumes[0], 1);
    EXPECT_FLOAT_EQ(volumes[1], 0.6f);
    EXPECT_FLOAT_EQ(volumes[2], 0.3f);
}

TEST_F(OpenAlAudioTest, WhenEveryVoiceIsBusyTheOldestGivesWay) {
    AudioClip clip = Clip("long", 3);
    LogCapture log;
    for (int i = 0; i < OpenAlAudio::voiceCount + 4; ++i) audio->Play(clip, 0.5f + 0.01f * static_cast<float>(i));
    std::vector<float> volumes = audio->PlayingVolumes();
    ASSERT_EQ(volumes.size(), static_cast<std::size_t>(OpenAlAudio::voiceCount));
    // The four first were stopped for the four last.
    EXPECT_FLOAT_EQ(volumes.front(), 0.54f);
    EXPECT_FLOAT_EQ(volumes.back(), 0.5f + 0.01f * (OpenAlAudio::voiceCount + 3));
    EXPECT_EQ(log.CountLevel(Log::Level::Warning), 0);
}

TEST_F(OpenAlAudioTest, OddClipsAndVolumesAreSafe) {
    AudioClip empty;
    audio->Play(empty, 1);
    AudioClip noRate = Clip("no rate", 1);
    noRate.sampleRate = 0;
    audio->Play(noRate, 1);
    EXPECT_TRUE(audio->PlayingVolumes().empty());

    AudioClip wild = Clip("wild", 3);
    wild.samples[0] = std::numeric_limits<float>::quiet_NaN();
    wild.samples[1] = 40;
    wild.samples[2] = -std::numeric_limits<float>::infinity();
    audio->Play(wild, 7);
    audio->Play(wild, -1);
    std::vector<float> volumes = audio->PlayingVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[0], 1) << "volumes are clamped to 0..1";
    EXPECT_FLOAT_EQ(volumes[1], 0);
}

}  // namespace
}  // namespace zimbly
