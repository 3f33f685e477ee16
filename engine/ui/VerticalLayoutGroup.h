#pragma once

#include "engine/InterfaceStages.h"

namespace zimbly {

class GameObject;

// Places its object's children in one column, top to bottom in sibling order, `spacing` apart
// from the top edge of the object's rectangle, centred across it; their sizes are left as they
// are. Only active children with a RectTransform take part, except those whose LayoutElement
// ignores the layout. It lays out in every UI layout stage (a list is short).
class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;

    void SetLayoutHorizontal() override;
    // The height a child asks for: its LayoutElement's preferredHeight when set, else its own.
    static float PreferredHeight(const GameObject& child);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zimbly
