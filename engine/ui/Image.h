#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

#include <string>

namespace zimbly {

// A picture filling its object's rectangle, tinted by `color`. `sprite` names the picture in the
// renderer's atlas; an empty name draws a plain rectangle of the colour.
class Image : public Component {
public:
    enum class Type {
        Simple,  // the picture stretched over the rectangle
        Tiled,   // square copies of the picture side by side along the rectangle's longer side
        Filled,  // only the part that `fillAmount` gives (a progress bar)
    };
    // Which way a filled image grows.
    enum class FillMethod { Horizontal, Vertical };
    // Where the filled part starts: the left or the bottom edge, or the right or the top edge.
    enum class FillOrigin { LeftOrBottom = 0, RightOrTop = 1 };

    Color color = Color::White();
    std::string sprite;
    // Whether the pointer can hit it (PointerRaycaster.h); a label over a button lets taps through.
    // The whole rectangle takes the pointer whatever the fill amount, so an empty bar can be hit.
    bool raycastTarget = true;

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::LeftOrBottom;
    // The share of a filled image that is drawn, 0 (nothing) to 1 (all); values outside are clamped.
    float fillAmount = 1;
};

}  // namespace zimbly
