#include "video/VideoPlayPauseButton.h"

#include "sound/SoundPlayer.h"

namespace zimbly {

void VideoPlayPauseButton::Start() {
    myImage = GetComponent<Image>();
    if (pauseSprite) pauseSprite->SetActive(true);
}

void VideoPlayPauseButton::OnPointerClick() {
    SoundPlayer::PlayRunCommand();
    if (!videoPlayer) return;
    if (videoPlayer->IsPlaying()) {
        videoPlayer->Pause();
        if (pauseSprite) pauseSprite->SetActive(false);
    } else {
        videoPlayer->Play();
        if (pauseSprite) pauseSprite->SetActive(true);
    }
}

}  // namespace zimbly
