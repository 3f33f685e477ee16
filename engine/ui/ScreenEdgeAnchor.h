#pragma once

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace zimbly {

// Keeps an interface element as near the top or bottom edge of the screen as it is of the
// reference screen's. A canvas is fitted to the screen with its 1280 x 720 units kept whole, so
// on a screen taller than 16:9 (a 4:3 display, a tablet held upright) it leaves bands above and
// below; the element moves into its band by as much as the band is high, so that a screen's top
// bar stays at the top and its bottom bar at the bottom. Its own position, when it starts, is
// where it stands on a 16:9 screen.
class ScreenEdgeAnchor : public Component {
public:
    enum class Edge { Top, Bottom };
    Edge edge = Edge::Top;

protected:
    void Start() override;
    void Update() override;

private:
    Vector2 home;
};

}  // namespace zimbly
