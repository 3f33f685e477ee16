#include "menus/DisplayTopicDescription.h"

#include "engine/Languages.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

namespace zimbly {

std::string DisplayTopicDescription::OnOneLine(std::string_view description) {
    std::string line;
    line.reserve(description.size());
    for (std::size_t i = 0; i < description.size(); ++i) {
        char c = description[i];
        if (c == '\r' && i + 1 < description.size() && description[i + 1] == '\n') continue;
        line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return line;
}

void DisplayTopicDescription::Start() {
    Text* text = Helpers::OwnText(*this, "DisplayTopicDescription");
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!text || !manager) return;
    if (auto level = manager->GetActiveLevelProgress()) text->text = OnOneLine(Tr(level->LevelDescription));
}

}  // namespace zimbly
