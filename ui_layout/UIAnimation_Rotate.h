#pragma once

#include "ui_layout/UIAnimation.h"

namespace zimbly {

class RectTransform;

// Spins an element once around the world's vertical axis, Speed degrees a frame; without
// follow-ups it then turns back to no rotation. A launch while it spins does nothing.
class UIAnimation_Rotate : public UIAnimation {
public:
    bool currentlyLaunched = false;
    ObjectRef<RectTransform> ElementToRotate;
    float Speed = 0.1f;

    Routine Play() override;
    // Removes the follow-ups, so that a spin still running ends turned back.
    Routine End() override;
};

}  // namespace zimbly
