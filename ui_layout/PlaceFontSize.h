#pragma once

#include "engine/Component.h"

namespace zimbly {

// The text size of a placed element by orientation: a portrait screen shows the interface
// smaller (the canvas fits its width), so its texts need larger sizes to stay readable. Sets the
// Text or InputField on its object before each drawing of the interface.
class PlaceFontSize : public Component {
public:
    int landscapeFontSize = 32;
    int portraitFontSize = 32;

protected:
    void LateUpdate() override;
};

}  // namespace zimbly
