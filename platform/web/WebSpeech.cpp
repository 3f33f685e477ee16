/*
 * Reads text aloud through the page's speechSynthesis. The class keeps no state of its own: each
 * method is a single call into JavaScript, and the browser's one speech queue holds what is being
 * said.
 */
#include "platform/web/WebSpeech.h"

#include "engine/Languages.h"

#include <emscripten.h>

#include <string>

namespace zimbly {

namespace {

EM_JS(int, ZimblySpeechAvailable, (), {
    return (typeof speechSynthesis !== 'undefined' && typeof SpeechSynthesisUtterance !== 'undefined') ? 1 : 0;
});

// A little slower than the browser's usual rate, for young listeners; in the game's language.
EM_JS(void, ZimblySpeak, (const char* text, const char* language), {
    if (typeof speechSynthesis === 'undefined') return;
    speechSynthesis.cancel();
    var utterance = new SpeechSynthesisUtterance(UTF8ToString(text));
    utterance.rate = 0.9;
    utterance.lang = UTF8ToString(language);
    speechSynthesis.speak(utterance);
});

EM_JS(void, ZimblyStopSpeaking, (), {
    if (typeof speechSynthesis !== 'undefined') speechSynthesis.cancel();
});

// An utterance still waiting in the queue counts as speaking, so the answer is already 1 before
// its first sound.
EM_JS(int, ZimblyIsSpeaking, (), {
    return (typeof speechSynthesis !== 'undefined' && (speechSynthesis.speaking || speechSynthesis.pending)) ? 1 : 0;
});

}  // namespace

bool WebSpeech::HasVoice() const { return ZimblySpeechAvailable() != 0; }

// The view need not end in a zero byte, which UTF8ToString relies on, so the text is copied into a
// string that lives until the call returns.
void WebSpeech::Speak(std::string_view text) { ZimblySpeak(std::string(text).c_str(), std::string(Languages::Current()).c_str()); }

void WebSpeech::Stop() { ZimblyStopSpeaking(); }

bool WebSpeech::IsSpeaking() const { return ZimblyIsSpeaking() != 0; }

}  // namespace zimbly
