#include "menus/SelectScene.h"

#include "game_state/GameManager.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SelectScene::ClickOnLevel() {
    if (!IsActiveAndEnabled()) return;
    SoundPlayer::PlayClickButton();
    // With a login the index moves in LoadNewScene, which first records the level being left:
    // the finish detector restarts the level timer only when that differs from the level it
    // opens, so an index changed before it would carry one level's time over to the next.
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->activeUserData && !manager->isLoggedIn) manager->SetLevelIndex(levelIndex);
    LoadNewScene();
}

int SelectScene::TargetLevelIndex(int, int count) const { return NextScene::TargetLevelIndex(levelIndex, count); }

}  // namespace zimbly
