#include "menus/SamplerGoToScene.h"

#include "engine/Engine.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SamplerGoToScene::LoadTheScene() {
    SoundPlayer::PlayClickButton();
    engine().LoadScene(sceneToLoad);
}

}  // namespace zimbly
