#include "game_state/SamplerDeleteSaveDataDialog.h"

#include "engine/Log.h"
#include "engine/ui/Popup.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SamplerDeleteSaveDataDialog::Confirm() {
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
    SoundPlayer::PlayClickButton();
    if (Popup* popup = GetComponent<Popup>()) popup->Close();
}

}  // namespace zimbly
