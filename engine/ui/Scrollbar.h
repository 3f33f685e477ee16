#pragma once

#include "engine/Component.h"

namespace zimbly {

// A scroll bar's state: where its handle stands, 0 to 1. What scrolls reads it (a list's
// scroller); whatever moves the handle sets it.
class Scrollbar : public Component {
public:
    float value = 0;
};

}  // namespace zimbly
