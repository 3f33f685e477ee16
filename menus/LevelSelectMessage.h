#pragma once

#include "engine/Component.h"

namespace zimbly {

// A short line on the level select that says why the child is back there instead of in the
// level chosen (GameManager::levelSelectMessage, which it shows once and clears). On an object
// with a Text, usually hidden behind an empty text; it empties again after `showSeconds`.
class LevelSelectMessage : public Component {
public:
    float showSeconds = 8;

protected:
    void Start() override;
    void Update() override;

private:
    float shownFor = -1;
};

}  // namespace zimbly
