#include "platform/desktop/SoundRecorder.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zimbly {
namespace {

AudioClip Flat(float level, int count, int rate = 44100) {
    AudioClip clip;
    clip.name = "flat";
    clip.samples.assign(static_cast<std::size_t>(count), level);
    clip.sampleRate = rate;
    return clip;
}

// Every sample of [from, to) is `level`.
void ExpectLevel(const std::vector<float>& samples, std::size_t from, std::size_t to, float level) {
    ASSERT_LE(to, samples.size());
    for (std::size_t i = from; i < to; ++i) {
        ASSERT_NEAR(samples[i], level, 1e-6) << "sample " << i;
    }
}

TEST(SoundRecorderTest, OverlappingClipsMixAtTheTimeTheyArePlayedTimesTheirVolume) {
    SoundRecorder recorder(1000);
    AudioClip first = Flat(0.25f, 100, 1000), second = Flat(0.5f, 100, 1000);
    recorder.Play(first, 1);
    recorder.Advance(0.05);
    recorder.Play(second, 0.5f);
    recorder.Advance(0.2);
    std::vector<float> samples = recorder.TakeSamples();
    ASSERT_EQ(samples.size(), 250u);
    ExpectLevel(samples, 0, 50, 0.25f);
    ExpectLevel(samples, 50, 100, 0.5f);  // both at once
    ExpectLevel(samples, 100, 150, 0.25f);
    ExpectLevel(samples, 150, 250, 0);
}

TEST(SoundRecorderTest, SamplesComeOutOnceFrameByFrameAndAClipGoesOnAcrossTakes) {
    SoundRecorder recorder(44100);
    AudioClip clip = Flat(0.1f, 4410);
    recorder.Play(clip, 1);
    std::vector<float> all;
    for (int frame = 0; frame < 30; ++frame) {
        recorder.Advance(1.0 / 30);
        std::vector<float> taken = recorder.TakeSamples();
        EXPECT_NEAR(static_cast<double>(taken.size()), 1470, 1) << "frame " << frame;
        all.insert(all.end(), taken.begin(), taken.end());
    }
    EXPECT_TRUE(recorder.TakeSamples().empty()) << "nothing twice, nothing ahead of the time";
    ASSERT_EQ(all.size(), 44100u) << "one second of frames is one second of samples";
    ExpectLevel(all, 0, 4410, 0.1f);
    ExpectLevel(all, 4410, all.size(), 0);
}

TEST(SoundRecorderTest, AClipAtAnotherRateLastsAsLongAsAtItsOwn) {
    SoundRecorder recorder(44100);
    AudioClip ramp;
    ramp.name = "ramp";
    ramp.sampleRate = 22050;
    for (int i = 0; i < 2205; ++i) ramp.samples.push_back(static_cast<float>(i) / 4410);
    recorder.Play(ramp, 1);
    recorder.Advance(0.2);
    std::vector<float> samples = recorder.TakeSamples();
    ASSERT_EQ(samples.size(), 8820u);
    EXPECT_NEAR(samples[4409], ramp.samples.back(), 1e-3) << "0.1 s of clip is 0.1 s of recording";
    EXPECT_EQ(samples[4410], 0);
    EXPECT_NEAR(samples[1000], ramp.samples[500], 1e-6);
    EXPECT_NEAR(samples[1001], (ramp.samples[500] + ramp.samples[501]) / 2, 1e-6) << "between two samples";
}

TEST(SoundRecorderTest, LoudMixesBendBelowFullScaleInsteadOfWrapping) {
    SoundRecorder recorder(1000);
    AudioClip loud = Flat(0.9f, 10, 1000), low = Flat(-0.9f, 10, 1000);
    for (int i = 0; i < 3; ++i) recorder.Play(loud, 1);
    recorder.Advance(0.01);
    for (int i = 0; i < 3; ++i) recorder.Play(low, 1);
    recorder.Advance(0.01);
    std::vector<float> samples = recorder.TakeSamples();
    ASSERT_EQ(samples.size(), 20u);
    EXPECT_GT(samples[0], 0.95f);
    EXPECT_LE(samples[0], 1.0f);
    EXPECT_LT(samples[15], -0.95f);
    EXPECT_GE(samples[15], -1.0f);

    struct Case {
        float in, low, high;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{0.5f, 0.5f, 0.5f}, Case{-0.7f, -0.7f, -0.7f}, Case{0.8f, 0.79f, 0.8f}, Case{1.0f, 0.9f, 0.95f},
                   Case{50.0f, 0.999f, 1.0f}, Case{-inf, -1.0f, -1.0f}, Case{std::nanf(""), 0.0f, 0.0f}}) {
        float out = SoundRecorder::SoftClip(c.in);
        EXPECT_GE(out, c.low) << c.in;
        EXPECT_LE(out, c.high) << c.in;
    }
}

TEST(SoundRecorderTest, ClipsThatCannotSoundAddNothing) {
    LogCapture log;
    SoundRecorder recorder(1000);
    AudioClip broken = Flat(0.5f, 10, 0);
    broken.name = "no-rate";
    AudioClip clip = Flat(0.5f, 10, 1000);
    AudioClip empty = Flat(0.5f, 0, 1000);
    recorder.Play(broken, 1);
    recorder.Play(clip, 0);
    recorder.Play(clip, std::nanf(""));
    recorder.Play(empty, 1);
    recorder.Advance(0.01);
    std::vector<float> samples = recorder.TakeSamples();
    ASSERT_EQ(samples.size(), 10u);
    ExpectLevel(samples, 0, 10, 0);
    EXPECT_TRUE(log.Contains("\"no-rate\""));
}

}  // namespace
}  // namespace zimbly
