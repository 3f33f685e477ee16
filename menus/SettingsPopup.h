#pragma once

#include "engine/ObjectRef.h"
#include "engine/Preferences.h"
#include "engine/ui/Popup.h"

#include <string>
#include <vector>

namespace zimbly {

class Image;

// The small settings popup: a row per choice, each a tick box a child taps, and a button that
// closes it. Each tap changes the player's Preferences and saves them at once, so a choice
// outlives the run. A change of contrast shows when the popup closes: the screen is built again
// in the new look (motion and reading change at once).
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

    // Flips choice `index`, saves, and shows its tick.
    void Toggle(std::size_t index);
    // Closes the popup; the screen is built again when the contrast changed.
    void Done();
    void ShowTicks();

protected:
    void Start() override;

private:
    bool contrastWhenOpened = false;
};

}  // namespace zimbly
