#pragma once

#include <string>
#include <string_view>

namespace zimbly {

// The platform's voice: reads a text aloud, one at a time. Speak stops whatever is being read and
// starts the new text at once; it never waits for the reading to end. Set on the engine by the
// platform; without one (or without an installed voice) the game is silent and says so through
// HasVoice, so that it can hide its speaker buttons.
class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;
    // Whether a text given to Speak would be heard.
    virtual bool HasVoice() const = 0;
    virtual void Speak(std::string_view text) = 0;
    virtual void Stop() = 0;
    virtual bool IsSpeaking() const = 0;
};

// The backend of a machine without a voice: nothing is heard, nothing fails.
class SilentSpeech final : public SpeechBackend {
public:
    bool HasVoice() const override { return false; }
    void Speak(std::string_view) override {}
    void Stop() override {}
    bool IsSpeaking() const override { return false; }
};

// What game code calls: the current engine's backend, or a silent one.
namespace Speech {
SpeechBackend& Backend();
inline bool HasVoice() { return Backend().HasVoice(); }
inline void Speak(std::string_view text) { Backend().Speak(text); }
inline void Stop() { Backend().Stop(); }
inline bool IsSpeaking() { return Backend().IsSpeaking(); }
}  // namespace Speech

}  // namespace zimbly
