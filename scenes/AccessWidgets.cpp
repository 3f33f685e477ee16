/*
 * Builds the speaker and gear buttons of a screen and the settings popup behind the gear. Tapping
 * the gear calls OpenSettings, which lays out a language row, a row per choice, a speaker button
 * and an OK button on one panel, and gives the SettingsPopup on that panel the tick boxes and
 * texts it works with. ShowTicks and Open come last because those pointers must be in place by
 * then. Colours follow the high contrast preference as it stands when a control is built.
 */
#include "scenes/AccessWidgets.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/Speech.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/MenuButton.h"
#include "menus/SettingsPopup.h"
#include "scenes/LevelScene.h"
#include "scenes/ScreenWidgets.h"
#include "sound/ReadAloud.h"
#include "sound/SoundPlayer.h"

#include <string>

namespace zimbly::AccessWidgets {

namespace {

using namespace ScreenWidgets;

// The language row and three rows fill a popup of this height; each further row makes it one row
// gap taller. Rows are placed from the top.
constexpr Vector2 kPopupSize{780, 560};
constexpr float kRowWidth = 680;
constexpr float kRowHeight = 80;
constexpr float kRowGap = 92;
// The languages' row, above the others: a button per language, named in the language itself.
constexpr float kLanguageRowBelowTop = 140;
constexpr float kLanguageGap = 8;
// One row gap below the languages, 140 + 92. In a popup 560 high the first row's centre is at 280
// - 232 = 48 and the third's at -136; its lower edge at -176 just clears the OK button's upper
// edge at -183.
constexpr float kFirstRowBelowTop = 232;
const Color kRowColour = Color::FromBytes(236, 244, 252);

}  // namespace

GameObject* AddSpeakerButton(Scene& scene, GameObject* parent, std::string_view name, Vector2 position,
                             const std::vector<Text*>& texts, float size) {
    const bool strong = Preferences::Current().highContrast;
    GameObject* button = AddPanel(scene, parent, name, position, {size, size}, strong ? DarkerForContrast(buttonBlue) : buttonBlue, "speaker");
    auto& reader = button->AddComponent<ReadAloud>();
    for (Text* text : texts) reader.texts.emplace_back(text);
    button->AddComponent<MenuButton>().onClick = MenuButton::Calls(reader, &ReadAloud::Read);
    // Without a voice the button is still built and returned, so callers need no special case.
    if (!Speech::HasVoice()) button->SetActive(false);
    return button;
}

GameObject* AddSettingsButton(Scene& scene, GameObject* canvas, Vector2 position) {
    const Color grey = Color::FromBytes(120, 130, 150);
    GameObject* button = AddPanel(scene, canvas, "Settings Button", position, {80, 80},
                                  Preferences::Current().highContrast ? DarkerForContrast(grey) : grey, "gear");
    // The canvas is held by ObjectRef because it may be gone when the tap comes; then neither the
    // sound nor the popup follows. The scene is held by plain reference and has to outlive the
    // button.
    button->AddComponent<MenuButton>().onClick = [&scene, canvasRef = ObjectRef<GameObject>(canvas)] {
        if (!canvasRef) return;
        SoundPlayer::PlayClickButton();
        OpenSettings(scene, canvasRef.Get());
    };
    return button;
}

SettingsPopup& OpenSettings(Scene& scene, GameObject* canvas) {
    const bool strong = Preferences::Current().highContrast;
    std::vector<SettingsPopup::Choice> choices = SettingsPopup::StandardChoices();
    if (!IsSchoolEdition(scene.GetEngine())) choices.push_back(SettingsPopup::PredictionChoice());
    // Four choices give 560 + 92 = 652. The subtraction is unsigned, so there must be at least
    // three.
    const Vector2 size{kPopupSize.x, kPopupSize.y + kRowGap * static_cast<float>(choices.size() - 3)};
    GameObject* root = AddPanel(scene, canvas, "Settings Popup", {0, 0}, size, strong ? Color::White() : paper);
    auto& popup = root->AddComponent<SettingsPopup>();
    if (strong) popup.backdropColor = {0, 0, 0, 0.85f};
    const Color words = strong ? Color::Black() : ink;
    Text& heading = AddText(scene, root, "Heading", {0, size.y / 2 - 50}, {600, 70}, Tr("Settings"), 52, words);
    std::vector<Text*> spoken{&heading};
    // The text itself holds only translated words, so its key is kept beside it for when the
    // language changes.
    popup.translatedTexts.emplace_back(&heading, "Settings");

    GameObject* languageRow = AddRect(scene, root, "Language", {0, size.y / 2 - kLanguageRowBelowTop}, {kRowWidth, kRowHeight});
    // The buttons share what the gaps leave: four languages, for example, would get (680 - 3 * 8)
    // / 4 = 164 each, with centres at -258, -86, 86 and 258.
    const float languageWidth = (kRowWidth - kLanguageGap * (gameLanguages.size() - 1)) / static_cast<float>(gameLanguages.size());
    for (std::size_t i = 0; i < gameLanguages.size(); ++i) {
        const GameLanguage& language = gameLanguages[i];
        const float x = -kRowWidth / 2 + languageWidth / 2 + (languageWidth + kLanguageGap) * static_cast<float>(i);
        GameObject* button = AddPanel(scene, languageRow, language.code, {x, 0}, {languageWidth, kRowHeight}, strong ? Color::White() : kRowColour);
        // A later emplace_back may move the entries, so this reference serves one pass only and
        // the click below captures the index instead.
        auto& choice = popup.languages.emplace_back();
        choice.code = std::string(language.code);
        choice.tickBox = AddPanel(scene, button, "Tick Box", {-languageWidth / 2 + 26, 0}, {40, 40}, Color::White(), "tick-box-off")
                             ->GetComponent<Image>();
        // Each name is the language's own, the same whichever language the game speaks.
        AddText(scene, button, "Label", {20, 0}, {languageWidth - 56, kRowHeight}, language.name, 28, words);
        button->AddComponent<MenuButton>().onClick = [ref = ObjectRef<SettingsPopup>(popup), i] {
            if (ref) ref->ChooseLanguage(i);
        };
    }

    // Moved in before the loop so that the tick boxes are stored in the popup's own entries, not
    // in a list that ends with this function.
    popup.choices = std::move(choices);
    for (std::size_t i = 0; i < popup.choices.size(); ++i) {
        SettingsPopup::Choice& choice = popup.choices[i];
        const float y = size.y / 2 - kFirstRowBelowTop - kRowGap * static_cast<float>(i);
        GameObject* row = AddPanel(scene, root, choice.name, {0, y}, {kRowWidth, kRowHeight}, strong ? Color::White() : kRowColour);
        choice.tickBox = AddPanel(scene, row, "Tick Box", {-kRowWidth / 2 + 50, 0}, {64, 64}, Color::White(), "tick-box-off")
                             ->GetComponent<Image>();
        // The speaker button gets the heading first, then the labels from top to bottom; the
        // language names are left out.
        spoken.push_back(&AddText(scene, row, "Label", {40, 0}, {kRowWidth - 120, kRowHeight}, Tr(choice.label), 32, words));
        popup.translatedTexts.emplace_back(spoken.back(), choice.label);
        row->AddComponent<MenuButton>().onClick = [ref = ObjectRef<SettingsPopup>(popup), i] {
            if (ref) ref->Toggle(i);
        };
    }

    // A child who cannot read yet hears what each row is.
    AddSpeakerButton(scene, root, "Speaker Button", {size.x / 2 - 55, size.y / 2 - 50}, spoken, 60);

    GameObject* done = AddButton(scene, root, "Done Button", {0, -size.y / 2 + 55}, {240, 84}, easyGreen, Tr("OK"), 44);
    popup.translatedTexts.emplace_back(done->Find("Text")->GetComponent<Text>(), "OK");
    done->GetComponent<MenuButton>()->onClick = MenuButton::Calls(static_cast<SettingsPopup&>(popup), &SettingsPopup::Done);
    popup.ShowTicks();
    popup.Open();
    return popup;
}

}  // namespace zimbly::AccessWidgets
