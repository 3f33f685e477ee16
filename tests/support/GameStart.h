#pragma once

// How the tests start the game in a headless engine: what the first scene's Loader needs, and a
// first scene that makes the game state before the scene under test opens.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"

#include <string>

namespace zimbly::testing {

// The templates a Loader makes the two long-lived objects from: the game state and the sound player.
inline void RegisterLoaderTemplates(Engine& engine) {
    GameManager::RegisterTemplate(engine.Templates());
    SoundPlayer::RegisterTemplate(engine.Templates());
}

// Registers those templates and a scene `sceneName` with only a Loader, opens it and runs its
// first frame, so that a test can prepare the game state before the level opens. Whether the game
// state exists: `ASSERT_TRUE(BootGame(platform));`.
inline bool BootGame(HeadlessPlatform& platform, const std::string& sceneName = "Boot") {
    Engine& engine = platform.engine();
    RegisterLoaderTemplates(engine);
    engine.Scenes().Register(sceneName, [](Scene& scene) { scene.CreateObject("Loader")->AddComponent<Loader>(); });
    engine.LoadScene(sceneName);
    platform.Step();
    return static_cast<bool>(GameManager::instance);
}

}  // namespace zimbly::testing
