#pragma once

#include "engine/ObjectRef.h"
#include "engine/ui/PopupOpener.h"
#include "engine/ui/StarPopup.h"

#include <functional>
#include <string>

namespace zimbly {

class Text;

// The popup that a level button opens before the level starts: the level's name, the stars
// already earned on it, and a play button. Play() closes it and runs the action the opener gave
// it; the close button of the template closes it without playing.
class StartGamePopup : public StarPopup {
public:
    ObjectRef<Text> titleText;
    std::function<void()> onPlay;

    // Once: a second tap while the popup shrinks away plays nothing more.
    void Play();
};

// On a level button: opens the start-game popup from its template, told the level's title and
// the stars already obtained (0 to 3). Its play button runs `onPlay`. A level that is never rated
// (a topic's introduction page) opens it without stars: just the title and the play button.
class StartGamePopupOpener : public PopupOpener {
public:
    int starsObtained = 0;
    bool showStars = true;
    std::string title;
    std::function<void()> onPlay;

    // The popup opened, or nullptr (logged) when the template cannot be built or is no
    // StartGamePopup.
    StartGamePopup* OpenStartGamePopup();
};

}  // namespace zimbly
