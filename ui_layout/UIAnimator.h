#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <vector>

namespace zimbly {

class UIAnimation;

// Plays a list of animations one after the other.
class UIAnimator : public Component {
public:
    std::vector<ObjectRef<UIAnimation>> Animations;

    // Launches each animation once the previous one's Play has finished.
    void OneAfterTheOther();

private:
    Routine PlayInTurn();
};

}  // namespace zimbly
