#pragma once

#include "engine/Speech.h"
#include "platform/openal/OpenAlStream.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zimbly {

class OpenAlAudio;

// The desktop's voice: espeak-ng turns the text into samples on a thread of its own, and they
// play on a streaming voice of the game's own OpenAL device, so the game's sound cues mix over
// the reading as they mix over each other. Create() is empty when espeak-ng finds no voice data
// (the platform then falls back to silence); without an audio device (`audio` null: a window for
// screenshots) it has a voice that nobody hears.
class EspeakSpeech : public SpeechBackend {
public:
    struct Samples {
        std::vector<std::int16_t> mono;
        int rate = 0;
    };

    // Words a minute: a little slower than espeak-ng's usual 175, for young listeners.
    static constexpr int wordsPerMinute = 150;

    static std::unique_ptr<EspeakSpeech> Create(OpenAlAudio* audio);
    ~EspeakSpeech() override;

    bool HasVoice() const override { return true; }
    void Speak(std::string_view text) override;
    void Stop() override;
    bool IsSpeaking() const override;

    // The text as espeak-ng says it, without playing it; empty when there is no voice. Not while
    // an EspeakSpeech lives (espeak-ng is one per process).
    static std::optional<Samples> Synthesize(std::string_view text);
    // Synthesize, written as a 16-bit mono WAV file; false (logged) without a voice or on a write error.
    static bool WriteWave(std::string_view text, const std::filesystem::path& file);

private:
    EspeakSpeech() = default;
    void Run();

    std::unique_ptr<OpenAlStream> stream;
    std::thread worker;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> pending;
    // The game's language when the pending text was given, and the voice the worker speaks in.
    std::string pendingLanguage;
    std::string voice = "en";
    // Raised by each Speak and Stop: a synthesis of an older text stops feeding the voice.
    std::uint64_t generation = 0;
    bool synthesizing = false;
    bool quitting = false;
};

}  // namespace zimbly
