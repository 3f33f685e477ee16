#include "menus/HideAndShow.h"

#include "engine/GameObject.h"
#include "game_state/GameManager.h"
#include "game_state/ProgressRules.h"
#include "menus/MenuHelpers.h"

#include <algorithm>

namespace zimbly {

namespace {

bool IsFirstLevelOfATopic(const GameManager& manager, int index) {
    const TopicList& topics = manager.TopicData();
    return std::any_of(topics.begin(), topics.end(), [index](const TopicData& t) { return t.OffsetIndex == index; });
}

}  // namespace

void HideAndShow::Start() { ApplyRules(); }

void HideAndShow::ApplyRules() {
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!manager || !manager->IsStudent()) return;
    const int index = manager->LevelIndex();
    bool hide = false;
    if (buttonType == ButtonType::Previous) {
        const int previous = index - 1;
        auto level = previous >= 0 ? Helpers::LevelAt(previous) : nullptr;
        const bool unplayed = !level || level->Score == 0;
        hide = previous < 0 || shouldAlwaysHide || (unplayed && !IsFirstLevelOfATopic(*manager, previous));
    } else {
        auto active = Helpers::LevelAt(index);
        hide = shouldAlwaysHide || !active || active->Score == 0 || Helpers::NumberOfOneStarsRemaining() < 0;
    }
    if (hide) {
        HideObject();
    } else {
        ShowObject();
    }
}

void HideAndShow::HideObject() { gameObject().SetActive(false); }

void HideAndShow::ShowObject() { gameObject().SetActive(true); }

}  // namespace zimbly
