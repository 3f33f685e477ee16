#pragma once

#include "engine/Component.h"
#include "menus/SceneNames.h"

#include <string>

namespace zimbly {

// A button that plays the level the player is on (the saved position), through the loading scene
// that stores the position and opens the level the record names.
class PlayGameScript : public Component {
public:
    std::string loadingScene = SceneNames::LoadingGame;

    void PlayGame();
};

}  // namespace zimbly
