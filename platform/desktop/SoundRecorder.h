#pragma once

#include "engine/AudioBackend.h"

#include <cstdint>
#include <vector>

namespace zimbly {

// An audio backend that records instead of playing: every clip the game plays is mixed, times its
// volume and resampled to the recording's rate, into one mono timeline at the recording's current
// time, overlapping other clips as it would on speakers. The recording's clock moves only with
// Advance, once per recorded frame, so sound and pictures stay in step whatever the real time.
//
//     SoundRecorder recorder(44100);
//     platform.SetAudioBackend(&recorder);
//     each frame: RunFrame(); recorder.Advance(1.0 / 30); samples = recorder.TakeSamples();
class SoundRecorder : public AudioBackend {
public:
    explicit SoundRecorder(int sampleRate = 44100);

    // Mixes the clip in from the current time on; the clip's samples are copied at once.
    void Play(const AudioClip& clip, float volume) override;
    // Moves the recording's time on (by one frame's time).
    void Advance(double seconds);
    // The mixed samples from the end of the last take up to the current time, each handed out
    // once; sums beyond -1..1 are bent back smoothly instead of clipped hard or wrapped round.
    std::vector<float> TakeSamples();

    int SampleRate() const { return sampleRate; }
    double Time() const { return time; }

    // Bends a mixed sample into -1..1: unchanged up to a knee, then compressed smoothly towards
    // the limit, so loud overlaps lose a little level instead of crackling. Not a number: silence.
    static float SoftClip(float sample);

private:
    // The sample index of the current time.
    std::int64_t Now() const;

    int sampleRate;
    double time = 0;
    // The timeline from sample `taken` on, unclipped sums; it reaches past the current time while
    // a clip is still sounding.
    std::vector<float> mix;
    std::int64_t taken = 0;
};

}  // namespace zimbly
