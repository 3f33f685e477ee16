#pragma once

#include "engine/Component.h"
#include "menus/SceneNames.h"

#include <string>

namespace zimbly {

// The logout button: ends the login session, forgets both players' state and goes back to where
// the school edition starts, so that the next child logs in on a clean game.
class LogoutScript : public Component {
public:
    std::string sceneToLoad = SceneNames::SchoolStart;

    void Disconnect();
};

}  // namespace zimbly
