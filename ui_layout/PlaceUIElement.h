#pragma once

#include "ui_layout/UIElement.h"

#include <limits>

namespace zimbly {

// An interface element placed in percentages: its size in percent of its parent element's, its
// position in percent of the screen (PlaceCanvas::ScreenWidth and ScreenHeight) to the right of
// and down from its parent's anchor point, with a second set of values for portrait screens.
class PlaceUIElement : public UIElement {
public:
    float horizontalPosition = 0;
    float verticalPosition = 0;
    float horizontalSize = 100;
    float verticalSize = 100;
    bool AllowPortrait = false;
    float portraitHorizontalPosition = 0;
    float portraitVerticalPosition = 0;
    float portraitHorizontalSize = 100;
    float portraitVerticalSize = 100;
    // The last values the layout editor saw (kept for the scenes; the game does not read them).
    float oldHorizontalPosition = 0, oldVerticalPosition = 0, oldHorizontalSize = 0, oldVerticalSize = 0;
    double lastRefreshDate = -std::numeric_limits<double>::infinity();
    // The nearest UIElement among the ancestors.
    ObjectRef<UIElement> parent;

    // The landscape value, or the portrait one when AllowPortrait is set and the screen is in
    // portrait.
    float GetHorizontalPosition() const;
    float GetVerticalPosition() const;
    float GetHorizontalSize() const;
    float GetVerticalSize() const;

    // Initialises again, sizes and positions the rectangle, then places the elements registered
    // with it. False when it cannot be placed (no parent element, no rectangle).
    bool Place();

    void Init() override;

protected:
    void Awake() override;
};

}  // namespace zimbly
