#include "menus/SelectScene.h"

#include "game_state/GameManager.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SelectScene::ClickOnLevel() {
    if (!IsActiveAndEnabled()) return;
    SoundPlayer::PlayClickButton();
    if (GameManager* manager = GameManager::instance.Get(); manager && manager->activeUserData) {
        manager->SetLevelIndex(levelIndex);
    }
    LoadNewScene();
}

}  // namespace zimbly
