#pragma once

#include "engine/Component.h"

namespace zimbly {

// The button of the disconnect popup: the server has ended the session, so the game forgets it
// and everything it loaded with it (the session cleared, the game state reset) and goes back to
// the login, where the child logs in again and finds their progress as the server kept it.
class ReturnToLogin : public Component {
public:
    void GoToLogin();

    // The same, for whatever else finds the session gone.
    static void ForgetSessionAndGame();
};

}  // namespace zimbly
