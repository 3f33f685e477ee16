/*
 * Builds the game's short sound effects as sample buffers, from a table of notes instead of
 * recorded audio. SynthesiseClip looks a name up in Recipes and hands its tones to Render, which
 * adds each tone into one buffer: Oscillator gives the raw wave, Envelope its loudness over time.
 * The only lasting state is two constant tables, each built on first use.
 */
#include "sound/SoundClips.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zimbly {

namespace {

enum class Wave { Sine, Triangle, Bell };

// One note of a clip. A frequency that changes from start to end makes a glide.
struct Tone {
    float start;     // seconds into the clip
    float duration;  // seconds
    float freqStart;
    float freqEnd;
    Wave wave;
    // Linear factor on the wave, applied before Render limits the peak of the whole clip.
    float gain;
};

constexpr float Pi = 3.14159265358979f;

float Oscillator(Wave wave, float phase) {
    switch (wave) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: {
            // Position within the current cycle, from 0 up to 1. The result starts at 1, crosses 0
            // at a quarter and reaches -1 at the half. The phase must not be negative, since fmod
            // keeps the sign.
            float t = std::fmod(phase / (2 * Pi), 1.0f);
            return 4 * std::fabs(t - 0.5f) - 1;
        }
        case Wave::Bell:
            // A soft overtone an octave and a fifth up gives a small bell or chime colour.
            return 0.8f * std::sin(phase) + 0.2f * std::sin(3 * phase);
    }
    return 0;
}

// A quick rise avoids clicks; the exponential fall keeps every sound gentle and short.
float Envelope(float t, float duration) {
    const float attack = 0.006f;
    if (t < attack) return t / attack;
    float fall = std::exp(-4.0f * (t - attack) / std::max(duration, 0.001f));
    // The exponential alone still leaves about 2% at the end, which could click, so the last 10 ms
    // also fade linearly to zero: with a duration of 0.25, t = 0.245 gives 0.5.
    float tail = std::clamp((duration - t) / 0.01f, 0.0f, 1.0f);
    return fall * tail;
}

std::vector<float> Render(const std::vector<Tone>& tones, int sampleRate) {
    float length = 0;
    for (const Tone& t : tones) length = std::max(length, t.start + t.duration);
    // Sized by the tone that ends last, wherever it stands in the list. The extra sample means
    // that even an empty list gives one silent sample.
    std::vector<float> out(static_cast<size_t>(length * sampleRate) + 1, 0.0f);
    for (const Tone& tone : tones) {
        float phase = 0;
        int first = static_cast<int>(tone.start * sampleRate);
        int count = static_cast<int>(tone.duration * sampleRate);
        // Start and length are rounded down separately from the buffer size, so the second test
        // keeps the writes inside it.
        for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
            float t = static_cast<float>(i) / sampleRate;
            float k = t / tone.duration;
            float freq = tone.freqStart + (tone.freqEnd - tone.freqStart) * k;
            // The phase is summed step by step because the frequency may change. Computing it as
            // frequency times time would overshoot a glide: 300 to 1200 Hz would end sounding like
            // 2100.
            phase += 2 * Pi * freq / sampleRate;
            out[first + i] += tone.gain * Envelope(t, tone.duration) * Oscillator(tone.wave, phase);
        }
    }
    // Keep headroom: overlapping cues add up in the mixer.
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    // Only scales down: a peak of 0.875 multiplies every sample by 0.8, while a quieter clip keeps
    // the level its gains give it.
    if (peak > 0.7f) {
        for (float& s : out) s *= 0.7f / peak;
    }
    return out;
}

// Equal temperament, twelve semitones to the doubling: Note(-12) is 220 Hz, Note(3) about 523. The
// float divisor keeps the fraction that integer division would drop.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

const std::map<std::string, std::vector<Tone>>& Recipes() {
    const float C5 = Note(3), E5 = Note(7), G5 = Note(10), C6 = Note(15), E6 = Note(19), G6 = Note(22),
                B5 = Note(14), Gs6 = Note(23), B6 = Note(26), G4 = Note(-2), A3 = Note(-12), F3 = Note(-16);
    // Equal start and end frequencies hold a pitch. A tone may start before the previous one ends,
    // so that they ring together: the second coin note enters at 0.07 s, the first lasts until
    // 0.09.
    static const std::map<std::string, std::vector<Tone>> recipes = {
        {ClipNames::collectCoin, {{0, 0.09f, B5, B5, Wave::Bell, 0.5f}, {0.07f, 0.25f, E6, E6, Wave::Bell, 0.5f}}},
        {ClipNames::collectDiamond,
         {{0, 0.12f, E6, E6, Wave::Bell, 0.4f}, {0.08f, 0.12f, Gs6, Gs6, Wave::Bell, 0.4f},
          {0.16f, 0.35f, B6, B6, Wave::Bell, 0.4f}}},
        {ClipNames::collectError, {{0, 0.14f, A3, A3, Wave::Triangle, 0.5f}, {0.12f, 0.22f, F3, F3, Wave::Triangle, 0.5f}}},
        {ClipNames::teleporter, {{0, 0.5f, 300, 1200, Wave::Sine, 0.5f}, {0.05f, 0.45f, 450, 1800, Wave::Sine, 0.2f}}},
        {ClipNames::levelComplete,
         {{0, 0.16f, C5, C5, Wave::Bell, 0.45f}, {0.12f, 0.16f, E5, E5, Wave::Bell, 0.45f},
          {0.24f, 0.16f, G5, G5, Wave::Bell, 0.45f}, {0.36f, 0.5f, C6, C6, Wave::Bell, 0.5f}}},
        {ClipNames::levelComplete1Star, {{0, 0.2f, G4, G4, Wave::Bell, 0.45f}, {0.16f, 0.45f, C5, C5, Wave::Bell, 0.45f}}},
        {ClipNames::oneStar, {{0, 0.35f, C6, C6, Wave::Bell, 0.5f}}},
        {ClipNames::twoStar, {{0, 0.35f, E6, E6, Wave::Bell, 0.5f}}},
        {ClipNames::threeStar, {{0, 0.45f, G6, G6, Wave::Bell, 0.5f}, {0.05f, 0.4f, C6, C6, Wave::Bell, 0.2f}}},
        {ClipNames::runCommand, {{0, 0.06f, 880, 880, Wave::Sine, 0.4f}}},
        {ClipNames::addCommand, {{0, 0.09f, 500, 800, Wave::Sine, 0.5f}}},
        {ClipNames::removeCommand, {{0, 0.09f, 700, 400, Wave::Sine, 0.5f}}},
        {ClipNames::errorCommand, {{0, 0.1f, 220, 220, Wave::Triangle, 0.45f}, {0.1f, 0.14f, 180, 180, Wave::Triangle, 0.45f}}},
        {ClipNames::levelReload, {{0, 0.3f, 900, 300, Wave::Sine, 0.45f}}},
        {ClipNames::levelReset, {{0, 0.2f, 600, 400, Wave::Sine, 0.45f}}},
        {ClipNames::robotMove, {{0, 0.06f, 240, 180, Wave::Sine, 0.5f}}},
    };
    return recipes;
}

}  // namespace

const std::vector<std::string>& AllClipNames() {
    // Kept by hand alongside the recipes: a name listed here also needs an entry there, or
    // synthesising it fails.
    static const std::vector<std::string> names = {
        ClipNames::collectCoin,   ClipNames::collectDiamond, ClipNames::collectError, ClipNames::teleporter,
        ClipNames::levelComplete, ClipNames::levelComplete1Star, ClipNames::oneStar,  ClipNames::twoStar,
        ClipNames::threeStar,     ClipNames::runCommand,     ClipNames::addCommand,   ClipNames::removeCommand,
        ClipNames::errorCommand,  ClipNames::levelReload,    ClipNames::levelReset,   ClipNames::robotMove,
    };
    return names;
}

AudioClip SynthesiseClip(const std::string& name, int sampleRate) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    auto found = Recipes().find(name);
    if (found == Recipes().end()) {
        Log::Error("No sound recipe for clip '" + name + "'");
        // The clip still carries the requested name and rate, but no samples are rendered into it.
        return clip;
    }
    clip.samples = Render(found->second, sampleRate);
    return clip;
}

}  // namespace zimbly
