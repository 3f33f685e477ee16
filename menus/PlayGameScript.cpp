#include "menus/PlayGameScript.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/Keystile.h"

namespace zimbly {

using KeystileAsset::Keystile;

void PlayGameScript::PlayGame() {
    if (!Keystile::Session().LoggedIn) {
        Log::Info("You haven't logged in yet!");
        return;
    }
    Log::Info("Play the current level");
    engine().LoadScene(loadingScene);
}

}  // namespace zimbly
