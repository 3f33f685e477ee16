#pragma once

#include "engine/Component.h"

namespace zimbly {

// Settings for an object and everything under it: how opaque it is drawn, whether its controls
// react, and whether the pointer can hit it at all (a dragged element stops blocking the pointer
// so that what lies under it can be found).
class CanvasGroup : public Component {
public:
    // Multiplies the alpha of every image and text below, 0 to 1.
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace zimbly
