#pragma once

#include "engine/Component.h"

namespace zimbly {

// The button that lets a loading scene go on once the child is ready (the whose-turn popup's
// confirmation): the loader on the object "LoadingText" opens the scene it leads to.
class ContinueToScene : public Component {
public:
    // Asks the loader on "LoadingText" to load ("LoadScene"); logged when there is none.
    void LoadScene();
};

}  // namespace zimbly
