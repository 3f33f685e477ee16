#pragma once

#include "engine/Component.h"

namespace zimbly {

// The school level scene's menu button: back to the level select through its loading scene.
// A `Trial` account goes from level to level without a level select, so it never sees the button.
class LoadLevelSelect : public Component {
public:
    void LoadMenu();

protected:
    void Start() override;

private:
    bool hasLoaded = false;
};

}  // namespace zimbly
