#pragma once

#include "ui_layout/UIAnimation.h"

#include <cstdint>
#include <string>

namespace zimbly {

class PlaceUIElement;
class Text;

// Slides in an alert panel with a message, which slides out again by itself (HideAnimation)
// unless a newer alert has started meanwhile. Alerts are not guarded: a new one starts at once.
class UIAnimation_Alert : public UIAnimation {
public:
    // 128 bits naming one run of an alert; all zero is the empty identifier.
    struct RunId {
        std::uint64_t high = 0, low = 0;
        bool operator==(const RunId&) const = default;
    };
    // What all alerts of one engine (one run of the game) share.
    struct Shared {
        std::string Message;
        RunId IdOfLastRun;
    };
    static Shared& Statics();

    ObjectRef<Text> MessageField;
    ObjectRef<PlaceUIElement> ElementToMove;
    float HorizontalDestination = 0, VerticalDestination = 0;
    float PortraitHorizontalDestination = 0, PortraitVerticalDestination = 0;
    int Speed = 1;
    // Seconds the alert stays.
    int MessageDuration = 5;
    ObjectRef<UIAnimation_Alert> HideAnimation;

    // Shows `message`; a duration from 0 to 100 replaces MessageDuration, any other keeps it.
    void Show(const std::string& message, int duration);

    Routine Play() override;
};

}  // namespace zimbly
