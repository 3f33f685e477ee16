#include "menus/SettingsPopup.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

std::vector<SettingsPopup::Choice> SettingsPopup::StandardChoices() {
    return {
        {"Read Aloud", Translatable("Read texts aloud by themselves"), &Preferences::readAloud, {}},
        {"Calm Motion", Translatable("Calmer motion"), &Preferences::calmMotion, {}},
        {"High Contrast", Translatable("High contrast"), &Preferences::highContrast, {}},
    };
}

SettingsPopup::Choice SettingsPopup::PredictionChoice() {
    return {"Guess First", Translatable("Guess where the cat stops"), &Preferences::predictStop, {}};
}

void SettingsPopup::Start() {
    contrastWhenOpened = Preferences::Current().highContrast;
    languageWhenOpened = std::string(Languages::Current());
    ShowTicks();
}

void SettingsPopup::ShowTicks() {
    const Preferences& now = Preferences::Current();
    for (Choice& choice : choices) {
        if (Image* box = choice.tickBox.Get()) box->sprite = now.*choice.value ? "tick-box-on" : "tick-box-off";
    }
    for (LanguageChoice& language : languages) {
        if (Image* box = language.tickBox.Get()) box->sprite = language.code == Languages::Current() ? "tick-box-on" : "tick-box-off";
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

void SettingsPopup::ChooseLanguage(std::size_t index) {
    if (index >= languages.size() || !IsOpen()) return;
    SoundPlayer::PlayClickButton();
    Languages::Choose(languages[index].code);
    for (auto& [text, english] : translatedTexts) {
        if (Text* shown = text.Get()) shown->text = Tr(english);
    }
    ShowTicks();
}

void SettingsPopup::Done() {
    if (!IsOpen()) return;
    SoundPlayer::PlayClickButton();
    const bool rebuild = Preferences::Current().highContrast != contrastWhenOpened || Languages::Current() != languageWhenOpened;
    Close();
    if (rebuild) engine().LoadScene(engine().ActiveSceneBuildIndex());
}

}  // namespace zimbly
