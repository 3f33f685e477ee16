#pragma once

#include "engine/Component.h"

namespace zimbly {

// Applies the progress rules to a level scene's previous and next level buttons for a pupil:
// no way back past a level that has no result yet (a topic's introduction page excepted), no way
// on before the level has a result or while the topic holds too many one-star results.
class HideAndShow : public Component {
public:
    enum class ButtonType { Previous = 0, Next = 1 };

    ButtonType buttonType = ButtonType::Next;
    bool shouldAlwaysHide = true;

    void HideObject();
    void ShowObject();
    // Shows or hides the button by the rules for the level as it stands now; the scene applies
    // them again when a result arrives, so that the way on appears without a reload.
    void ApplyRules();

protected:
    void Start() override;
};

}  // namespace zimbly
