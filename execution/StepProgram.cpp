#include "execution/StepProgram.h"

#include "execution/ButtonState.h"
#include "execution/ExecutionHelpers.h"
#include "execution/RunProgram.h"
#include "engine/GameObject.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void StepProgram::Start() { runProgram = Helpers::GetRunProgram(); }

void StepProgram::ButtonClick() {
    if (!IsInteractable()) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    SoundPlayer::PlayRunCommand();
    if (!runProgram) runProgram = Helpers::GetRunProgram();
    if (runProgram) runProgram->Step();
}

void StepProgram::EnableButton() { SetButtonInteractable(gameObject(), true); }
void StepProgram::DisableButton() { SetButtonInteractable(gameObject(), false); }
bool StepProgram::IsInteractable() const { return IsButtonInteractable(gameObject()); }

}  // namespace zimbly
