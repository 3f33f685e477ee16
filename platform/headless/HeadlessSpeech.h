#pragma once

#include "engine/Speech.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// A voice that reads nothing and records every text it is given, with the frame, so tests can
// check what was read and when. It "speaks" for `secondsPerText` of engine time after each Speak.
class HeadlessSpeech : public SpeechBackend {
public:
    struct Utterance {
        std::string text;
        int frame;
    };

    bool voiceInstalled = true;
    float secondsPerText = 1.0f;

    bool HasVoice() const override { return voiceInstalled; }
    void Speak(std::string_view text) override;
    void Stop() override;
    bool IsSpeaking() const override;

    const std::vector<Utterance>& Spoken() const { return spoken; }
    // The texts alone, oldest first.
    std::vector<std::string> Texts() const;
    int StopCount() const { return stops; }
    void Clear() {
        spoken.clear();
        stops = 0;
    }

private:
    std::vector<Utterance> spoken;
    double endsAt = -1;
    int stops = 0;
};

}  // namespace zimbly
