#include "editor/ShowSolution.h"

#include "editor/DetermineActiveCommands.h"
#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/ExecutionHelpers.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

namespace {

bool IsStudent() { return GameManager::instance && GameManager::instance->IsStudent(); }

}  // namespace

void ShowSolution::Start() {
    if (IsStudent()) gameObject().SetActive(false);
}

void ShowSolution::ButtonClick() {
    GameManager* game = GameManager::instance.Get();
    if (!game || !game->isLoggedIn) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    SoundPlayer::PlayClickButton();
    if (game->IsStudent()) return;

    if (RunProgram* run = Helpers::GetRunProgram()) run->Reset();
    Helpers::EmptyProgramAndFunction();
    GameObject* palette = engine().Find("Commands");
    DetermineActiveCommands* reader = palette ? palette->GetComponent<DetermineActiveCommands>() : nullptr;
    // The level record the editor was set up from (the game state's active level).
    std::shared_ptr<LevelProgress> level = reader ? reader->levelProgress : nullptr;
    if (!level && !game->LevelProgressList().empty()) level = game->GetActiveLevelProgress();
    const std::string solution = level ? level->OfficialSolution : "";
    Log::Info("Official Solution: " + solution);
    if (reader) {
        reader->SetupProgramAndFunction(solution);
    } else {
        Log::Warning("ShowSolution: the scene has no palette \"Commands\" to read the official program with");
    }
    Helpers::ResizeAllContainers();
}

}  // namespace zimbly
