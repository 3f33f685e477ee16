#pragma once

#include "engine/Speech.h"

namespace zimbly {

// The browser's voice: the page's speechSynthesis reads the text (a few lines of JavaScript in
// WebSpeech.cpp). Without that interface in the browser there is no voice. A browser may speak
// only after the first gesture on the page, which every speaker button is.
class WebSpeech : public SpeechBackend {
public:
    bool HasVoice() const override;
    void Speak(std::string_view text) override;
    void Stop() override;
    bool IsSpeaking() const override;
};

}  // namespace zimbly
