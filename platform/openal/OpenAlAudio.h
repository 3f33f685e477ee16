#pragma once

#include "engine/AudioBackend.h"
#include "platform/openal/OpenAlStream.h"

#include <memory>
#include <vector>

namespace zimbly {

// Plays the game's clips through OpenAL: each Play copies the clip into a buffer of its own and
// starts it on a free voice, so cues overlap. When every voice is busy the one playing longest
// gives way. Create() is empty when the machine has no audio device; the game then runs silently.
class OpenAlAudio : public AudioBackend {
public:
    static constexpr int voiceCount = 16;

    static std::unique_ptr<OpenAlAudio> Create();
    ~OpenAlAudio() override;

    void Play(const AudioClip& clip, float volume) override;
    // A streaming voice of its own on this device (a video's sound); empty when OpenAL has no
    // source left. It must go before this backend does.
    std::unique_ptr<OpenAlStream> CreateStream();
    // The volume of every voice playing now, oldest first (for tests and diagnostics).
    std::vector<float> PlayingVolumes() const;

private:
    struct Voice {
        unsigned source = 0;
        unsigned buffer = 0;
        unsigned long startedAt = 0;
    };

    OpenAlAudio() = default;
    void Release(Voice& voice);

    void* device = nullptr;
    void* context = nullptr;
    std::vector<Voice> voices;
    unsigned long plays = 0;
};

}  // namespace zimbly
