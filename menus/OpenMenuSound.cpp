#include "menus/OpenMenuSound.h"

#include "sound/SoundPlayer.h"

namespace zimbly {

void OpenMenuSound::OnPointerClick() { SoundPlayer::PlayClickButton(); }

}  // namespace zimbly
