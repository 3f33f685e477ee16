#pragma once

#include "engine/Component.h"

namespace zimbly {

// How an object takes part in its parent's layout row. An ignored object keeps the position it
// was given (a block's header sits at the block's left edge while its body flows beside it).
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    // The height it asks a column for (VerticalLayoutGroup); below 0 for its own height.
    float preferredHeight = -1;
};

}  // namespace zimbly
