#include "menus/NextSceneFromTopicPage.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void NextSceneFromTopicPage::Start() {
    NextScene::Start();
    if (GameManager* manager = Helpers::LoggedInGameManager()) {
        const int next = manager->LevelIndex() + 1;
        Log::Info("nextLevelIndex = " + std::to_string(next));
        auto level = Helpers::LevelAt(next);
        if (!level) {
            Log::Error("NextSceneFromTopicPage: the introduction page is the last entry of the level list");
        } else if (manager->isSamplerVersion) {
            level->Enabled = true;
            isNextLevelEnabled = true;
            Log::Info("UNLOCKED " + level->LevelFilename + " - " + level->LevelTitle);
        } else {
            isNextLevelEnabled = level->Enabled;
        }
    }
    if (isNextLevelEnabled) {
        if (padlockImage) padlockImage->SetActive(false);
    } else {
        if (buttonText) buttonText->text = Tr("Menu");
        if (mainText) mainText->text = lockedMessage;
    }
}

void NextSceneFromTopicPage::OnPointerClick() {
    SoundPlayer::PlayClickButton();
    if (!isActive) return;
    isActive = false;
    engine().LoadScene(isNextLevelEnabled ? videoScene : levelSelectScene);
}

}  // namespace zimbly
