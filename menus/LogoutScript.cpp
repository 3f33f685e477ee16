#include "menus/LogoutScript.h"

#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "server/Keystile.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

using KeystileAsset::Keystile;

void LogoutScript::Disconnect() {
    SoundPlayer::PlayClickButton();
    if (Keystile::Session().LoggedIn) Keystile::Session().ClearSession();
    if (GameManager* manager = GameManager::instance.Get()) manager->ResetGame();
    engine().LoadScene(sceneToLoad);
}

}  // namespace zimbly
