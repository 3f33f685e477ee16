#include "game_state/SamplerDeleteSaveDataDialog.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Popup.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SamplerDeleteSaveDataDialog::Confirm() {
    // One answer per dialog: a second tap while it shrinks away changes nothing.
    if (answered) return;
    answered = true;
    SoundPlayer::PlayClickButton();
    if (owner) {
        owner->DeleteSaveData();
    } else {
        // The screen that opened the dialog is gone; nothing is deleted behind the child's back.
        Log::Error("Delete save data dialog: the button that opened it is gone; nothing was deleted");
    }
    if (Popup* popup = GetComponent<Popup>()) popup->Close();
}

void SamplerDeleteSaveDataDialog::Cancel() {
    if (answered) return;
    answered = true;
    SoundPlayer::PlayClickButton();
    if (Popup* popup = GetComponent<Popup>()) popup->Close();
}

void SamplerDeleteSaveDataDialog::Update() {
    if (Input::GetKeyDown(Key::Escape)) Cancel();
}

void SamplerDialogChoice::OnPointerClick(PointerEventData&) {
    if (onClick) onClick();
}

}  // namespace zimbly
