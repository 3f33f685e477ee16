#include "platform/desktop/SoundRecorder.h"

#include "engine/Assert.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

namespace {

// Below this level a mix passes unchanged; game sounds rarely reach it even when they overlap.
constexpr float kKnee = 0.75f;

}  // namespace

float SoundRecorder::SoftClip(float sample) {
    if (!std::isfinite(sample)) return std::isnan(sample) ? 0.0f : std::copysign(1.0f, sample);
    float level = std::fabs(sample);
    if (level <= kKnee) return sample;
    // tanh has slope 1 at 0, so the curve joins the straight part without a kink.
    float bent = kKnee + (1.0f - kKnee) * std::tanh((level - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, sample);
}

SoundRecorder::SoundRecorder(int sampleRate) : sampleRate(sampleRate) {
    ZIMBLY_ASSERT(sampleRate > 0 && "record at a positive sample rate");
}

std::int64_t SoundRecorder::Now() const { return std::llround(time * sampleRate); }

void SoundRecorder::Play(const AudioClip& clip, float volume) {
    if (clip.samples.empty()) return;
    if (clip.sampleRate <= 0) {
        Log::Warning("SoundRecorder: clip \"" + clip.name + "\" has no sample rate and is not recorded");
        return;
    }
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (volume == 0) return;
    // The clip lasts as long at the recording's rate as at its own: linear interpolation between
    // its samples is enough for short game cues.
    double step = static_cast<double>(clip.sampleRate) / sampleRate;
    auto length = static_cast<std::size_t>(std::llround(static_cast<double>(clip.samples.size()) / step));
    auto start = static_cast<std::size_t>(Now() - taken);
    if (mix.size() < start + length) mix.resize(start + length, 0.0f);
    const std::vector<float>& in = clip.samples;
    for (std::size_t i = 0; i < length; ++i) {
        double at = static_cast<double>(i) * step;
        auto before = std::min(static_cast<std::size_t>(at), in.size() - 1);
        std::size_t after = std::min(before + 1, in.size() - 1);
        auto weight = static_cast<float>(at - static_cast<double>(before));
        float sample = in[before] + (in[after] - in[before]) * weight;
        mix[start + i] += (std::isfinite(sample) ? sample : 0.0f) * volume;
    }
}

void SoundRecorder::Advance(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) time += seconds;
}

std::vector<float> SoundRecorder::TakeSamples() {
    auto count = static_cast<std::size_t>(Now() - taken);
    std::vector<float> out(count, 0.0f);
    std::size_t mixed = std::min(count, mix.size());
    std::transform(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(mixed), out.begin(), SoftClip);
    mix.erase(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(mixed));
    taken += static_cast<std::int64_t>(count);
    return out;
}

}  // namespace zimbly
