#include "execution/ReloadLevel.h"

#include "editor/EditHistory.h"
#include "engine/Engine.h"
#include "game_state/GameManager.h"

namespace zimbly {

void ReloadLevel::ButtonClick() { ReloadFromStartProgram(engine()); }

void ReloadLevel::ReloadFromStartProgram(Engine& engine) {
    if (GameManager::instance) {
        if (std::shared_ptr<LevelProgress> level = GameManager::instance->GetActiveLevelProgress()) {
            level->PlayerSolution.clear();
        }
    }
    // The reload is an edit of its own: the level that comes back can undo it.
    EditHistory::KeepThroughReload(engine);
    engine.LoadScene(engine.ActiveSceneName());
}

}  // namespace zimbly
