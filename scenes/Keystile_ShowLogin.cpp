/*
 * Launches one of two menu animations, chosen by the session's login state, behind a flag that
 * outlives the instances.
 */
#include "scenes/Keystile_ShowLogin.h"

#include "server/Keystile.h"
#include "ui_layout/UIAnimation.h"

namespace zimbly::KeystileAsset {

void Keystile_ShowLogin::Awake() { MenuShown = false; }

void Keystile_ShowLogin::ShowLoginMenu() {
    if (MenuShown) return;
    UIAnimation* animation =
        Keystile::Session().LoggedIn ? AnimationWhenLoggedIn.Get() : AnimationWhenNotLoggedIn.Get();
    // Returning before the flag is set lets a later call still show the menu.
    if (!animation) return;
    MenuShown = true;
    animation->Launch();
}

void Keystile_ShowLogin::FlagMenuAsClosed() { MenuShown = false; }

}  // namespace zimbly::KeystileAsset
