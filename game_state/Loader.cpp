#include "game_state/Loader.h"

#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void Loader::Awake() {
    if (!GameManager::instance) engine().Instantiate(gameManager);
    if (!SoundPlayer::instance) engine().Instantiate(soundPlayer);
}

}  // namespace zimbly
