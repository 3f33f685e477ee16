#include "menus/NextScene.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

#include <algorithm>

namespace zimbly {

void NextScene::Start() {
    isActive = true;
    activeScene = engine().ActiveSceneName();
    numberOfScenes = engine().SceneCount();
    buildIndex = engine().ActiveSceneBuildIndex();
}

void NextScene::OnPointerClick() {
    SoundPlayer::PlayClickButton();
    LoadNewScene();
}

void NextScene::LoadNewScene() {
    if (!isActive) return;
    isActive = false;
    if (GameManager* manager = Helpers::LoggedInGameManager()) {
        const int count = static_cast<int>(manager->LevelProgressList().size());
        const int index = manager->LevelIndex();
        manager->SetLevelIndexPrevious(index);
        manager->SetLevelIndex(TargetLevelIndex(index, count));
        engine().LoadScene(loadingScene);
        return;
    }
    // Position 0 is the build's first screen; the walk never goes back to it.
    const int last = numberOfScenes - 1;
    int position = buildIndex;
    if (buttonType == ButtonType::Previous) {
        position = position - 1 <= 0 ? last : position - 1;
    } else {
        position = position + 1 > last ? 1 : position + 1;
    }
    Settings::SetInt(levelSettingsKey, position);
    if (Status saved = Settings::Save(); !saved) {
        Log::Warning("NextScene: the position reached could not be remembered: " + saved.error());
    }
    engine().LoadScene(position);
}

int NextScene::TargetLevelIndex(int index, int count) const {
    if (buttonType == ButtonType::Next) return index + 1 >= count ? 0 : index + 1;
    // An empty list has no last level; 0 is where any loader reports that.
    if (buttonType == ButtonType::Previous) return index - 1 < 0 ? std::max(count - 1, 0) : index - 1;
    return index;
}

void NextScene::Update() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || manager->IsStudent()) return;
    if (buttonType == ButtonType::Previous && Input::GetKeyUp(Key::J)) LoadNewScene();
    if (buttonType == ButtonType::Next && Input::GetKeyUp(Key::K)) LoadNewScene();
}

}  // namespace zimbly
