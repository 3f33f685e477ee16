#include "execution/ResetOrReloadLevel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "execution/ExecutionHelpers.h"
#include "execution/ReloadLevel.h"
#include "execution/RunProgram.h"
#include "execution/ToggleSprite.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void ResetOrReloadLevel::Start() {
    runProgram = Helpers::GetRunProgram();
    toggleSprite = GetComponent<ToggleSprite>();
}

void ResetOrReloadLevel::ButtonClick() {
    if (mode == Mode::Reload) {
        SoundPlayer::PlayLevelReload();
        ReloadLevel::ReloadFromStartProgram(engine());
        return;
    }
    SoundPlayer::PlayLevelReset();
    if (!runProgram) runProgram = Helpers::GetRunProgram();
    if (runProgram) runProgram->Reset();
    SetModeToReload();
}

void ResetOrReloadLevel::SetModeToReload() {
    mode = Mode::Reload;
    if (toggleSprite) toggleSprite->ShowDefaultSprite();
}

void ResetOrReloadLevel::SetModeToReset() {
    mode = Mode::Reset;
    if (toggleSprite) toggleSprite->ShowNewSprite();
}

}  // namespace zimbly
