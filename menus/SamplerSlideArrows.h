#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ObjectRef.h"
#include "menus/SamplerLevelSelectMenu.h"

namespace zimbly {

// The arrows that page through the Sampler level select's slides show only where they lead
// somewhere: no previous arrow on the first topic, no next arrow on the certificate, none before
// the menu has drawn. A tap at either end would change nothing, and a child takes an arrow that
// does nothing for a broken game. Sits on an object of its own, since a hidden arrow runs no
// components.
class SamplerSlideArrows : public Component {
public:
    ObjectRef<SamplerLevelSelectMenu> menu;
    ObjectRef<GameObject> previousArrow;
    ObjectRef<GameObject> nextArrow;

protected:
    void Update() override;
};

}  // namespace zimbly
