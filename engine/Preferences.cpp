#include "engine/Preferences.h"

#include "engine/EngineServices.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <optional>

namespace zimbly {

namespace {

struct PreferencesState {
    std::optional<Preferences> loaded;
};

Preferences Load() {
    Preferences p;
    p.readAloud = Settings::GetInt(Preferences::readAloudKey, 0) != 0;
    p.calmMotion = Settings::GetInt(Preferences::calmMotionKey, 0) != 0;
    p.highContrast = Settings::GetInt(Preferences::highContrastKey, 0) != 0;
    p.language = Settings::GetString(Preferences::languageKey);
    p.predictStop = Settings::GetInt(Preferences::predictStopKey, 1) != 0;
    return p;
}

}  // namespace

Preferences& Preferences::Current() {
    auto& state = EngineServices::Current().Get<PreferencesState>();
    if (!state.loaded) state.loaded = Load();
    return *state.loaded;
}

bool Preferences::Save() {
    const Preferences& p = Current();
    Settings::SetInt(readAloudKey, p.readAloud ? 1 : 0);
    Settings::SetInt(calmMotionKey, p.calmMotion ? 1 : 0);
    Settings::SetInt(highContrastKey, p.highContrast ? 1 : 0);
    if (p.language.empty()) {
        Settings::DeleteKey(languageKey);
    } else {
        Settings::SetString(languageKey, p.language);
    }
    Settings::SetInt(predictStopKey, p.predictStop ? 1 : 0);
    Status saved = Settings::Save();
    if (!saved) {
        Log::Warning("The settings could not be saved: " + saved.error());
        return false;
    }
    return true;
}

void Preferences::Forget() { EngineServices::Current().Get<PreferencesState>().loaded.reset(); }

}  // namespace zimbly
