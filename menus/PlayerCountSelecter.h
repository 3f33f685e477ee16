#pragma once

#include "engine/Component.h"

namespace zimbly {

// A button of the player-count screen: one child alone, or two sharing the device and taking
// turns. Pressing it keeps the colour of its own picture as the game's background colour and
// goes on to the login screen, where each child logs in.
class PlayerCountSelecter : public Component {
public:
    enum class NumberOfPlayers { OnePlayer = 0, TwoPlayers = 1 };

    NumberOfPlayers numberOfPlayers = NumberOfPlayers::OnePlayer;

    void GoToLogin();
};

}  // namespace zimbly
