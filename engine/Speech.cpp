#include "engine/Speech.h"

#include "engine/Engine.h"

namespace zimbly {

SpeechBackend& Speech::Backend() {
    static SilentSpeech silent;
    Engine* engine = Engine::CurrentOrNull();
    SpeechBackend* backend = engine ? engine->GetSpeechBackend() : nullptr;
    return backend ? *backend : silent;
}

}  // namespace zimbly
