#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace zimbly {

class PlaceUIElement;
class RectTransform;
class Scrollbar;
class UIElement;
class VerticalLayoutGroup;

// Scrolls a two-column list: sizes the scroller to the left column's rows and, whenever the
// scroll bar moves, sets both columns' vertical positions so that they follow the scroller.
class AchievementsListScroller : public Component {
public:
    ObjectRef<RectTransform> Scroller;
    ObjectRef<PlaceUIElement> ListLeft;
    ObjectRef<PlaceUIElement> ListRight;
    ObjectRef<VerticalLayoutGroup> ListLeftLayoutGroup;
    ObjectRef<RectTransform> ListLeftRectTransform;
    ObjectRef<Scrollbar> ScrollBar;
    // Found on its own object.
    ObjectRef<UIElement> Frame;
    ObjectRef<RectTransform> FrameRect;
    float oldScrollBarValue = 0;
    float scrollHeight = 0;
    float initialScrollerPosition = 0;
    float initialVerticalPosition = 0;
    bool initiated = false;

    // Sizes the scroller to the list when the list is taller than the frame, then scrolls.
    void Refresh();

protected:
    void Start() override;
    // The interface is drawn after LateUpdate.
    void LateUpdate() override;

private:
    void ApplyScroll();
};

}  // namespace zimbly
