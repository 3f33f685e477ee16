#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ObjectRef.h"
#include "menus/LevelSelectMenu.h"

#include <vector>

namespace zimbly {

// What goes with the topic the school level select shows: the arrows show only where they lead
// somewhere (a child takes an arrow that does nothing for a broken game), and the topic's little
// world stands behind its buttons, the worlds taking turns when there are more topics than
// worlds. The rows of buttons stay centred however many levels the topic has. Sits on an object of its own, since a hidden arrow runs no components.
class LevelSelectSlides : public Component {
public:
    ObjectRef<LevelSelectMenu> menu;
    ObjectRef<GameObject> previousArrow;
    ObjectRef<GameObject> nextArrow;
    std::vector<ObjectRef<GameObject>> backdrops;
    // Rows laid out by a HorizontalLayoutGroup from their left edge: each is made as wide as its
    // shown buttons, about its centre.
    std::vector<ObjectRef<GameObject>> rows;

protected:
    void Update() override;
};

}  // namespace zimbly
