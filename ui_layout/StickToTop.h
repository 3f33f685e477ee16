#pragma once

#include "engine/Component.h"

namespace zimbly {

// Keeps its rectangle against the top edge of its parent's, `margin` below it, centred across:
// for content of a fixed size inside a placed panel that grows on taller screens, which would
// otherwise float in the panel's middle.
class StickToTop : public Component {
public:
    float margin = 0;

protected:
    // After PlaceCanvas has sized the parent in the same stage (it comes first in the scene).
    void LateUpdate() override;
};

}  // namespace zimbly
