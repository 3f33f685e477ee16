#include "menus/LevelCompleteNextButton.h"

#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"
#include "menus/SceneNames.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void LevelCompleteNextButton::OnPointerClick() {
    GameManager* manager = Helpers::LoggedInGameManager();
    const bool lastLevel =
        manager && manager->LevelIndex() == static_cast<int>(manager->LevelProgressList().size()) - 1;
    if (!manager || !manager->isSamplerVersion || !lastLevel) {
        NextScene::OnPointerClick();
        return;
    }
    SoundPlayer::PlayClickButton();
    if (!isActive) return;
    isActive = false;
    manager->shouldShowCertificate = true;
    engine().LoadScene(SceneNames::SamplerLevelSelect);
}

}  // namespace zimbly
