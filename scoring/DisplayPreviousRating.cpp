#include "scoring/DisplayPreviousRating.h"

#include "engine/ui/Image.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"

namespace zimbly {

void DisplayPreviousRating::Start() { ShowStars(); }

bool DisplayPreviousRating::OnMessage(std::string_view name) {
    if (name != Messages::ShowStars) return false;
    ShowStars();
    return true;
}

void DisplayPreviousRating::ShowStars() {
    for (auto& star : stars) {
        if (star) star->color = colour_no_star;
    }
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->isLoggedIn) return;
    auto level = manager->GetActiveLevelProgress();
    if (!level) return;
    // A score between the steps (250 from a server) shows the stars it has reached.
    const int thresholds[3] = {100, 200, 300};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i] && level->Score >= thresholds[i]) stars[i]->color = colour_star;
    }
}

}  // namespace zimbly
