#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

#include <string>

namespace zimbly {

// A line of text standing in the 3D world at its object's transform (a count, a number on a
// sign), facing the camera. The game reads and writes `text`; the
// renderer draws it, centred, `characterSize` units high.
class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 0.3f;
};

}  // namespace zimbly
