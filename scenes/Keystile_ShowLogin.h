#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace zimbly {

class UIAnimation;

namespace KeystileAsset {

// Shows the account menu once: ShowLoginMenu launches the animation for the login state (when it
// is set) unless the menu is shown already; FlagMenuAsClosed lets it show again. Here rather than
// in server/ because it drives the interface animations, which the request layer cannot see.
class Keystile_ShowLogin : public Component {
public:
    ObjectRef<UIAnimation> AnimationWhenLoggedIn;
    ObjectRef<UIAnimation> AnimationWhenNotLoggedIn;
    // Shared by every instance; a new one clears it.
    static inline bool MenuShown = false;

    void ShowLoginMenu();
    void FlagMenuAsClosed();

protected:
    void Awake() override;
};

}  // namespace KeystileAsset
}  // namespace zimbly
