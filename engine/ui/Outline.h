#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace zimbly {

// A soft bright ring around its object's rectangle, drawn over the object's siblings so that
// neighbours packed close do not hide it (the element being used lights up). Enable or disable
// the component to show or hide it; it needs a RectTransform, not an Image.
class Outline : public Component {
public:
    Color color = Color::FromBytes(255, 214, 0);
    // How far the ring reaches out from the rectangle, in interface units.
    float width = 10;
};

}  // namespace zimbly
