#include "engine/ui/StartGamePopup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zimbly {

void StartGamePopup::Play() {
    if (!IsOpen()) return;
    // Taken before closing: the action may load another scene, which removes this popup.
    std::function<void()> play = onPlay;
    Close();
    if (play) play();
}

StartGamePopup* StartGamePopupOpener::OpenStartGamePopup() {
    GameObject* created = CreatePopup();
    if (!created) return nullptr;
    auto* popup = created->GetComponent<StartGamePopup>();
    if (!popup) {
        Log::Error("StartGamePopupOpener on \"" + gameObject().name + "\": the template \"" + popupTemplate +
                   "\" has no StartGamePopup");
        Destroy(created);
        return nullptr;
    }
    if (popup->titleText) popup->titleText->text = title;
    popup->SetAchievedStars(starsObtained);
    if (!showStars) {
        for (Image* star : {popup->leftStarImage.Get(), popup->middleStarImage.Get(), popup->rightStarImage.Get()}) {
            if (star) star->gameObject().SetActive(false);
        }
        // The title moves down to where the stars stood, so that no empty band is left under it.
        RectTransform* title = popup->titleText ? popup->titleText->gameObject().GetComponent<RectTransform>() : nullptr;
        RectTransform* middle = popup->middleStarImage ? popup->middleStarImage->gameObject().GetComponent<RectTransform>() : nullptr;
        if (title && middle) title->SetAnchoredPosition({title->AnchoredPosition().x, middle->AnchoredPosition().y});
    }
    popup->onPlay = onPlay;
    popup->Open();
    return popup;
}

}  // namespace zimbly
