#include "engine/ui/StarPopup.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace zimbly {

void StarPopup::Awake() {
    Popup::Awake();
    // The template's sizes of the stars are where their entrance ends.
    std::array<Image*, 3> stars = Stars();
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]) starScales[i] = stars[i]->transform().LocalScale();
    }
}

std::array<Image*, 3> StarPopup::Stars() const {
    return {leftStarImage.Get(), middleStarImage.Get(), rightStarImage.Get()};
}

void StarPopup::SetAchievedStars(int achieved) {
    achieved = std::clamp(achieved, 0, 3);
    std::array<Image*, 3> stars = Stars();
    for (int i = 0; i < 3; ++i) {
        Image* star = stars[static_cast<std::size_t>(i)];
        if (!star) continue;
        const bool won = i < achieved;
        star->color = won ? enabledColor : disabledColor;
        const std::string& sprite = won ? enabledSprite : disabledSprite;
        if (!sprite.empty()) star->sprite = sprite;
    }
}

float StarPopup::OpeningLength() const {
    return std::max(Popup::OpeningLength(), StarShownTime(2) + starGrowDuration);
}

std::vector<Popup::AnimationEvent> StarPopup::OpeningEvents() const {
    std::vector<AnimationEvent> events = Popup::OpeningEvents();
    for (int i = 0; i < 3; ++i) {
        const std::string& message = starShownMessages[static_cast<std::size_t>(i)];
        if (!message.empty()) events.push_back({StarShownTime(i), message});
    }
    return events;
}

void StarPopup::PoseOpening(float elapsed) {
    Popup::PoseOpening(elapsed);
    std::array<Image*, 3> stars = Stars();
    for (int i = 0; i < 3; ++i) {
        Image* star = stars[static_cast<std::size_t>(i)];
        if (!star) continue;
        float grown = starGrowDuration > 0 ? (elapsed - StarShownTime(i)) / starGrowDuration : (elapsed >= StarShownTime(i) ? 1.0f : 0.0f);
        star->transform().SetLocalScale(starScales[static_cast<std::size_t>(i)] * Mathf::Clamp01(grown));
    }
}

}  // namespace zimbly
