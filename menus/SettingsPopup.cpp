#include "menus/SettingsPopup.h"

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

std::vector<SettingsPopup::Choice> SettingsPopup::StandardChoices() {
    return {
        {"Read Aloud", "Read texts aloud by themselves", &Preferences::readAloud, {}},
        {"Calm Motion", "Calmer motion", &Preferences::calmMotion, {}},
        {"High Contrast", "High contrast", &Preferences::highContrast, {}},
    };
}

SettingsPopup::Choice SettingsPopup::PredictionChoice() {
    return {"Guess First", "Guess where the cat stops", &Preferences::predictStop, {}};
}

void SettingsPopup::Start() {
    contrastWhenOpened = Preferences::Current().highContrast;
    ShowTicks();
}

void SettingsPopup::ShowTicks() {
    const Preferences& now = Preferences::Current();
    for (Choice& choice : choices) {
        if (Image* box = choice.tickBox.Get()) box->sprite = now.*choice.value ? "tick-box-on" : "tick-box-off";
    }
}

void SettingsPopup::Toggle(std::size_t index) {
    if (index >= choices.size() || !IsOpen()) return;
    SoundPlayer::PlayClickButton();
    bool& value = Preferences::Current().*choices[index].value;
    value = !value;
    Preferences::Save();
    ShowTicks();
}

void SettingsPopup::Done() {
    if (!IsOpen()) return;
    SoundPlayer::PlayClickButton();
    const bool rebuild = Preferences::Current().highContrast != contrastWhenOpened;
    Close();
    if (rebuild) engine().LoadScene(engine().ActiveSceneBuildIndex());
}

}  // namespace zimbly
