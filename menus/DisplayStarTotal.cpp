#include "menus/DisplayStarTotal.h"

#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

#include <string>

namespace zimbly {

void DisplayStarTotal::Start() { ShowStarTotal(); }

void DisplayStarTotal::ShowStarTotal() {
    Text* text = Helpers::OwnText(*this, "DisplayStarTotal");
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!text || !manager) return;
    int playableLevels = 0;
    for (const TopicData& topic : manager->TopicData()) playableLevels += topic.NumberOfLevels - 1;
    text->text = std::to_string(manager->Points() / 100) + "/" + std::to_string(3 * playableLevels);
}

}  // namespace zimbly
