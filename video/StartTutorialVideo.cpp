#include "video/StartTutorialVideo.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void StartTutorialVideo::Start() {
    if (videoRawImage) {
        playTutorialVideo = videoRawImage->GetComponent<PlayTutorialVideo>();
        videoRawImage->SetActive(false);
    }
    if (!playTutorialVideo) Log::Error("StartTutorialVideo: the video surface has no PlayTutorialVideo");
    if (background) background->SetActive(false);
}

void StartTutorialVideo::VideoClicked() {
    SoundPlayer::PlayClickButton();
    if (videoRawImage) videoRawImage->SetActive(true);
    if (background) background->SetActive(true);
    if (videoPanel) videoPanel->SetActive(false);
    if (playTutorialVideo) playTutorialVideo->PlayVideo();
}

void StartTutorialVideo::OnPointerEnter() { Tint(highlightColor); }

void StartTutorialVideo::OnPointerExit() { Tint(normalColor); }

void StartTutorialVideo::Tint(const Color& colour) {
    GameObject* panel = videoPanel ? videoPanel.Get() : &gameObject();
    if (auto* image = panel->GetComponent<Image>()) image->color = colour;
}

}  // namespace zimbly
