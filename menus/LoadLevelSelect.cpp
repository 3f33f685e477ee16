#include "menus/LoadLevelSelect.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "menus/SceneNames.h"
#include "server/Keystile.h"
#include "server/Keystile_UserRole.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void LoadLevelSelect::Start() {
    const auto& session = KeystileAsset::Keystile::Session();
    if (session.LoggedIn && session.Role == KeystileAsset::Keystile_UserRole::Trial) gameObject().SetActive(false);
}

void LoadLevelSelect::LoadMenu() {
    SoundPlayer::PlayClickButton();
    // The scene is about to change: a second tap must not load it again.
    if (hasLoaded) return;
    hasLoaded = true;
    engine().LoadScene(SceneNames::LoadingLevelSelect);
}

}  // namespace zimbly
