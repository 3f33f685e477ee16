#include "execution/ExecutionHelpers.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"

namespace zimbly::Helpers {

RunProgram* GetRunProgram() {
    if (!runProgram) {
        Engine* engine = Engine::CurrentOrNull();
        GameObject* button = engine ? engine->Find("Execute Button") : nullptr;
        runProgram = button ? button->GetComponent<RunProgram>() : nullptr;
    }
    return runProgram.Get();
}

void SetExecuteButtonToReset() {
    RunProgram* run = GetRunProgram();
    if (!run || !run->HasProgramStarted()) return;
    run->SetResetState();
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    for (CommandBox* box : engine->FindObjectsOfType<CommandBox>()) box->ClearProgressIndicator();
}

}  // namespace zimbly::Helpers
