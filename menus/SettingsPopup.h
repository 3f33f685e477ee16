#pragma once

#include "engine/ObjectRef.h"
#include "engine/Preferences.h"
#include "engine/ui/Popup.h"

#include <string>
#include <utility>
#include <vector>

namespace zimbly {

class Image;
class Text;

// The small settings popup: a row of the game's languages, a row per on-or-off choice, each a
// tick box a child taps, and a button that closes it. Each tap changes the player's Preferences
// and saves them at once, so a choice outlives the run. A new language shows at once in the
// popup; a change of language or contrast shows on the screen when the popup closes, which is
// then built again (motion and reading change at once).
class SettingsPopup : public Popup {
public:
    // One on-or-off choice: its row's name and words, the preference it sets, its tick box.
    struct Choice {
        std::string name;
        std::string label;
        bool Preferences::*value = nullptr;
        ObjectRef<Image> tickBox;
    };

    // The choices shown, top to bottom; a screen of more kinds of choice adds rows of its own.
    static std::vector<Choice> StandardChoices();
    // The Sampler's own row: guessing where the cat stops before a level's first run (in the
    // school edition the teacher chooses that for the class).
    static Choice PredictionChoice();

    std::vector<Choice> choices;

    // One button of the language row: the language's code (engine/Languages.h) and its tick box.
    struct LanguageChoice {
        std::string code;
        ObjectRef<Image> tickBox;
    };
    std::vector<LanguageChoice> languages;
    // The popup's own texts and the English each shows, written again when the language changes.
    std::vector<std::pair<ObjectRef<Text>, std::string>> translatedTexts;

    // Chooses language `index` of `languages`, saves, and shows the popup in it.
    void ChooseLanguage(std::size_t index);

    // Flips choice `index`, saves, and shows its tick.
    void Toggle(std::size_t index);
    // Closes the popup; the screen is built again when the contrast changed.
    void Done();
    void ShowTicks();

protected:
    void Start() override;

private:
    bool contrastWhenOpened = false;
    std::string languageWhenOpened;
};

}  // namespace zimbly
