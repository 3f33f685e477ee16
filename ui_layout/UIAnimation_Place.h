#pragma once

#include "ui_layout/UIAnimation.h"

namespace zimbly {

class PlaceUIElement;

// Slides a placed element to new percentages, waits, then starts its follow-ups. A launch while
// it runs does nothing.
class UIAnimation_Place : public UIAnimation {
public:
    bool currentlyLaunched = false;
    ObjectRef<PlaceUIElement> ElementToMove;
    float HorizontalDestination = 0, VerticalDestination = 0;
    float PortraitHorizontalDestination = 0, PortraitVerticalDestination = 0;
    // The slide takes 1000 / Speed frames.
    int Speed = 1;
    // Seconds at the destination before the follow-ups start.
    int Duration = 0;

    Routine Play() override;
};

}  // namespace zimbly
