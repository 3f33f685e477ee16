#pragma once

#include "engine/Component.h"

#include <string>

namespace zimbly::KeystileAsset {

// The accounts package's small components that follow the login state or load a scene.

// Shows its object (scale 1) while logged in and hides it (scale 0) while not, checked each time
// the interface is drawn.
class Keystile_ShowButton : public Component {
protected:
    void LateUpdate() override;
};

// The same, checked every physics step.
class Keystile_HideWhenNotConnected : public Component {
protected:
    void FixedUpdate() override;
};

// A button's action: loads SceneToLoad (set in the scene) at the start of the next frame.
class Keystile_LoadScene : public Component {
public:
    std::string SceneToLoad;
    void LoadScene();
};

// Sets the scroll bar on its object to InitValue when the scene starts.
class Keystile_ScrollBarInit : public Component {
public:
    int InitValue = 1;

protected:
    void Start() override;
};

}  // namespace zimbly::KeystileAsset
