#include "menus/DisplayTopicHeading.h"

#include "engine/Languages.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

namespace zimbly {

std::vector<std::string> DisplayTopicHeading::SplitTopicName(std::string_view topicName) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t dash = topicName.find('-', start);
        pieces.emplace_back(topicName.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) return pieces;
        start = dash + 1;
    }
}

void DisplayTopicHeading::Start() {
    Text* text = Helpers::OwnText(*this, "DisplayTopicHeading");
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!text || !manager) return;
    auto level = manager->GetActiveLevelProgress();
    if (!level) return;
    std::vector<std::string> pieces = SplitTopicName(Tr(level->TopicName));
    if (headingType == HeadingType::MainHeading) {
        text->text = pieces[0];
    } else if (pieces.size() >= 2) {
        text->text = pieces[1];
    }
}

}  // namespace zimbly
