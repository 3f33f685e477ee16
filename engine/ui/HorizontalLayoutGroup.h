#pragma once

#include "engine/InterfaceStages.h"

namespace zimbly {

// Places its object's children in one row, left to right in sibling order, `spacing` apart,
// starting `paddingLeft` from the left edge of the object's rectangle and centred vertically in
// it. Only active children with a RectTransform take part, except those whose LayoutElement
// ignores the layout; their sizes are left as they are, and so is the row's own size. The engine
// runs every enabled row in the UI layout stage of the frame (after LateUpdate, before drawing);
// SetLayoutHorizontal places the children at once.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    float paddingLeft = 0;

    void SetLayoutHorizontal() override;

protected:
    // Rows enrol with their engine so that the layout stage never searches all components.
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zimbly
