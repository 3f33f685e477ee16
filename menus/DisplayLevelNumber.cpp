#include "menus/DisplayLevelNumber.h"

#include "engine/Languages.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

namespace zimbly {

void DisplayLevelNumber::Start() {
    Text* text = Helpers::OwnText(*this, "DisplayLevelNumber");
    if (!text) return;
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!manager) {
        text->text = Tr("Level");
        return;
    }
    // GetActiveLevelProgress logs an active level outside the list; the text then stays as built.
    if (auto level = manager->GetActiveLevelProgress()) text->text = Tr(level->LevelTitle);
}

}  // namespace zimbly
