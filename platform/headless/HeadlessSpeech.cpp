#include "platform/headless/HeadlessSpeech.h"

#include "engine/Engine.h"

namespace zimbly {

namespace {
double Now() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->TimeSinceStart() : 0;
}
}  // namespace

void HeadlessSpeech::Speak(std::string_view text) {
    if (!voiceInstalled) return;
    Engine* engine = Engine::CurrentOrNull();
    spoken.push_back({std::string(text), engine ? engine->FrameCount() : 0});
    endsAt = Now() + secondsPerText;
}

void HeadlessSpeech::Stop() {
    ++stops;
    endsAt = -1;
}

bool HeadlessSpeech::IsSpeaking() const { return Now() < endsAt; }

std::vector<std::string> HeadlessSpeech::Texts() const {
    std::vector<std::string> texts;
    for (const Utterance& u : spoken) texts.push_back(u.text);
    return texts;
}

}  // namespace zimbly
