#include "execution/ResetLevel.h"

#include "execution/ExecutionHelpers.h"
#include "execution/RunProgram.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void ResetLevel::Start() { runProgram = Helpers::GetRunProgram(); }

void ResetLevel::ButtonClick() {
    SoundPlayer::PlayLevelReset();
    if (!runProgram) runProgram = Helpers::GetRunProgram();
    if (runProgram) runProgram->Reset();
}

}  // namespace zimbly
