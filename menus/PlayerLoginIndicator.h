#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace zimbly {

class Text;

// On the login screen of a two-player game: which of the two children logs in now. The label of
// the one whose login is due is drawn in selectedColor; while player 2 logs in, player 1's user
// name stands in brackets under player 1's label. Hidden with one player.
class PlayerLoginIndicator : public Component {
public:
    Color selectedColor = Color::White();
    Color unselectedColor = Color::White();
    ObjectRef<Text> player1Text;
    ObjectRef<Text> player2Text;
    ObjectRef<Text> player1NameText;
    ObjectRef<Text> player2NameText;

protected:
    void Start() override;
};

}  // namespace zimbly
