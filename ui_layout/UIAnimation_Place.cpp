#include "ui_layout/UIAnimation_Place.h"

#include "ui_layout/PlaceUIElement.h"

namespace zimbly {

Routine UIAnimation_Place::Play() {
    if (currentlyLaunched) {
        co_await NextFrame();
        co_return;
    }
    currentlyLaunched = true;
    co_await Slide(ElementToMove,
                                 {HorizontalDestination, VerticalDestination, PortraitHorizontalDestination,
                                  PortraitVerticalDestination},
                                 Speed);
    co_await WaitSeconds(static_cast<float>(Duration));
    currentlyLaunched = false;
    LaunchFollowUps();
    co_await NextFrame();
}

}  // namespace zimbly
