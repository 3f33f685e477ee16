#include "menus/SkipScene.h"

#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

#include <algorithm>

namespace zimbly {

int SkipScene::SkipTarget(ButtonType type, int index, int count) {
    const int r = index % 10;
    if (type == ButtonType::Next) {
        const int target = index + (10 - r);
        return target >= count ? 0 : target;
    }
    const int target = r == 0 ? index - 10 : index - r;
    return target < 0 ? std::max(count - 1, 0) : target;
}

void SkipScene::Start() {
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!manager || manager->IsStudent()) gameObject().SetActive(false);
}

void SkipScene::OnPointerClick() {
    SoundPlayer::PlayClickButton();
    GameManager* manager = Helpers::LoggedInGameManager();
    // Like the other navigation controls it acts once: the scene is about to change.
    if (!manager || hasLoaded) return;
    hasLoaded = true;
    const int count = static_cast<int>(manager->LevelProgressList().size());
    manager->SetLevelIndex(SkipTarget(buttonType, manager->LevelIndex(), count));
    engine().LoadScene(loadingScene);
}

}  // namespace zimbly
