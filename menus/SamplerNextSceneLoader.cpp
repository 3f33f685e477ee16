#include "menus/SamplerNextSceneLoader.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "menus/SceneNames.h"

namespace zimbly {

void SamplerNextSceneLoader::Start() { LoadScene(); }

bool SamplerNextSceneLoader::OnMessage(std::string_view name) {
    if (name != Messages::LoadScene) return false;
    LoadScene();
    return true;
}

void SamplerNextSceneLoader::LoadScene() {
    std::string target;
    if (sceneType == SceneType::LevelSelect) {
        target = SceneNames::LevelSelect;
    } else if (!sceneName.empty()) {
        target = sceneName;
    } else {
        GameManager* manager = GameManager::instance.Get();
        auto level = manager ? manager->GetActiveLevelProgress() : nullptr;
        if (!level) {
            Log::Error("SamplerNextSceneLoader: Unable to load the desired level");
            return;
        }
        target = level->LevelFilename.find("Intro-") != std::string::npos ? SceneNames::SamplerIntroTemplate : level->LevelFilename;
    }
    if (engine().Scenes().IndexOf(target) < 0) {
        Log::Error("SamplerNextSceneLoader: the scene \"" + target + "\" is not in the build");
        if (engine().Scenes().IndexOf(fallbackScene) >= 0) engine().LoadScene(fallbackScene);
        return;
    }
    engine().LoadScene(target);
}

}  // namespace zimbly
