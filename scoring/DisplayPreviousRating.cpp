#include "scoring/DisplayPreviousRating.h"

#include "engine/ui/Image.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Helpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zimbly {

namespace {

float Linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

}  // namespace

float ContrastRatio(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(Color colour, Color background) {
    const float a = colour.a;
    return {colour.r * a + background.r * (1 - a), colour.g * a + background.g * (1 - a),
            colour.b * a + background.b * (1 - a), 1};
}

bool DisplayPreviousRating::ReadableOn(std::span<const Color> behind) const {
    return std::all_of(behind.begin(), behind.end(), [&](Color background) {
        return ContrastRatio(Over(colour_star, background), background) >= leastContrast &&
               ContrastRatio(Over(colour_no_star, background), background) >= leastContrast;
    });
}

void DisplayPreviousRating::ChooseBacking() {
    std::vector<Color> behind;
    bool known = false;
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->isLoggedIn) {
        if (auto level = manager->GetActiveLevelProgress()) {
            known = true;
            for (const std::string* hex : {&level->TopicColor, &level->TopicColor2, &level->TopicColorGround}) {
                Result<Color> colour = Helpers::HexToColor(*hex);
                if (colour) {
                    behind.push_back(*colour);
                } else {
                    known = false;
                }
            }
        }
    }
    plateShown = plate && !(known && ReadableOn(behind));
    if (plate) {
        plate->SetEnabled(plateShown);
        plate->color = colour_plate;
    }
    ShowStars();
}

void DisplayPreviousRating::Start() { ChooseBacking(); }

bool DisplayPreviousRating::OnMessage(std::string_view name) {
    if (name != Messages::ShowStars) return false;
    ShowStars();
    return true;
}

void DisplayPreviousRating::ShowStars() {
    for (auto& star : stars) {
        if (star) {
            star->color = NoStarColour();
            star->sprite = "star-empty";
        }
    }
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->isLoggedIn) return;
    auto level = manager->GetActiveLevelProgress();
    if (!level) return;
    // A score between the steps (250 from a server) shows the stars it has reached.
    const int thresholds[3] = {100, 200, 300};
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i] && level->Score >= thresholds[i]) {
            stars[i]->color = colour_star;
            stars[i]->sprite = "star";
        }
    }
}

}  // namespace zimbly
