#include "video/PlayLevelButton.h"

#include "engine/GameObject.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void PlayLevelButton::Start() {
    if (!Helpers::LoggedInGameManager()) gameObject().SetActive(false);
}

void PlayLevelButton::OnPointerClick() {
    SoundPlayer::PlayClickButton();
    if (playTutorialVideo) playTutorialVideo->MoveCourseOn();
}

}  // namespace zimbly
