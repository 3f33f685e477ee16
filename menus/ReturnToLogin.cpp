#include "menus/ReturnToLogin.h"

#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "server/Keystile.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void ReturnToLogin::ForgetSessionAndGame() {
    auto& session = KeystileAsset::Keystile::Session();
    if (session.LoggedIn) session.ClearSession();
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->ResetGame();
        // Nobody is logged in any more: the scene flow must not act for the player who was.
        manager->isLoggedIn = false;
        manager->hasProgressLoaded = false;
    }
}

void ReturnToLogin::GoToLogin() {
    SoundPlayer::PlayClickButton();
    ForgetSessionAndGame();
    engine().LoadScene(SceneNames::SchoolStart);
}

}  // namespace zimbly
