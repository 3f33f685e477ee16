#include "scenes/AccessWidgets.h"

#include "engine/GameObject.h"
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

// Three rows fill a popup of this height; each further row makes it one row gap taller.
constexpr Vector2 kPopupSize{780, 470};
constexpr float kRowWidth = 680;
constexpr float kRowHeight = 80;
constexpr float kRowGap = 92;
constexpr float kFirstRowBelowTop = 140;
const Color kRowColour = Color::FromBytes(236, 244, 252);

}  // namespace

GameObject* AddSpeakerButton(Scene& scene, GameObject* parent, std::string_view name, Vector2 position,
                             const std::vector<Text*>& texts, float size) {
    const bool strong = Preferences::Current().highContrast;
    GameObject* button = AddPanel(scene, parent, name, position, {size, size}, strong ? DarkerForContrast(buttonBlue) : buttonBlue, "speaker");
    auto& reader = button->AddComponent<ReadAloud>();
    for (Text* text : texts) reader.texts.emplace_back(text);
    button->AddComponent<MenuButton>().onClick = MenuButton::Calls(reader, &ReadAloud::Read);
    if (!Speech::HasVoice()) button->SetActive(false);
    return button;
}

GameObject* AddSettingsButton(Scene& scene, GameObject* canvas, Vector2 position) {
    const Color grey = Color::FromBytes(120, 130, 150);
    GameObject* button = AddPanel(scene, canvas, "Settings Button", position, {80, 80},
                                  Preferences::Current().highContrast ? DarkerForContrast(grey) : grey, "gear");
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
    const Vector2 size{kPopupSize.x, kPopupSize.y + kRowGap * static_cast<float>(choices.size() - 3)};
    GameObject* root = AddPanel(scene, canvas, "Settings Popup", {0, 0}, size, strong ? Color::White() : paper);
    auto& popup = root->AddComponent<SettingsPopup>();
    if (strong) popup.backdropColor = {0, 0, 0, 0.85f};
    const Color words = strong ? Color::Black() : ink;
    Text& heading = AddText(scene, root, "Heading", {0, size.y / 2 - 50}, {600, 70}, "Settings", 52, words);
    std::vector<Text*> spoken{&heading};

    popup.choices = std::move(choices);
    for (std::size_t i = 0; i < popup.choices.size(); ++i) {
        SettingsPopup::Choice& choice = popup.choices[i];
        const float y = size.y / 2 - kFirstRowBelowTop - kRowGap * static_cast<float>(i);
        GameObject* row = AddPanel(scene, root, choice.name, {0, y}, {kRowWidth, kRowHeight}, strong ? Color::White() : kRowColour);
        choice.tickBox = AddPanel(scene, row, "Tick Box", {-kRowWidth / 2 + 50, 0}, {64, 64}, Color::White(), "tick-box-off")
                             ->GetComponent<Image>();
        spoken.push_back(&AddText(scene, row, "Label", {40, 0}, {kRowWidth - 120, kRowHeight}, choice.label, 32, words));
        row->AddComponent<MenuButton>().onClick = [ref = ObjectRef<SettingsPopup>(popup), i] {
            if (ref) ref->Toggle(i);
        };
    }

    // A child who cannot read yet hears what each row is.
    AddSpeakerButton(scene, root, "Speaker Button", {size.x / 2 - 55, size.y / 2 - 50}, spoken, 60);

    GameObject* done = AddButton(scene, root, "Done Button", {0, -size.y / 2 + 53}, {240, 84}, easyGreen, "OK", 44);
    done->GetComponent<MenuButton>()->onClick = MenuButton::Calls(static_cast<SettingsPopup&>(popup), &SettingsPopup::Done);
    popup.ShowTicks();
    popup.Open();
    return popup;
}

}  // namespace zimbly::AccessWidgets
