#include "menus/GoToSplash.h"

#include "engine/Engine.h"
#include "menus/SceneNames.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void GoToSplash::OnPointerClick() {
    SoundPlayer::PlayClickButton();
    engine().LoadScene(SceneNames::SamplerSplash);
}

}  // namespace zimbly
