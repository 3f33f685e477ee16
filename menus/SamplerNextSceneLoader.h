#pragma once

#include "engine/Component.h"
#include "menus/SceneNames.h"

#include <string>
#include <string_view>

namespace zimbly {

// The loader of the Sampler edition's loading scene: opens the active level's scene as soon as
// the scene starts (the topic introduction page for a level whose scene name holds "Intro-"),
// or the level select.
class SamplerNextSceneLoader : public Component {
public:
    enum class SceneType { Game = 0, LevelSelect = 1 };

    SceneType sceneType = SceneType::Game;
    // A scene to open instead of the active level's; normally empty.
    std::string sceneName;
    // Where the child goes when the level's scene is missing from the build, rather than being
    // left on the loading screen.
    std::string fallbackScene = SceneNames::SamplerLevelSelect;

    // Also reached by the message "LoadScene" (ContinueToScene).
    void LoadScene();

protected:
    void Start() override;
    bool OnMessage(std::string_view name) override;
};

}  // namespace zimbly
