#pragma once

#include "engine/InterfaceStages.h"
#include "engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace zimbly {

class LayoutElement;
class RectTransform;

// Places its object's children in one row, left to right in sibling order, `spacing` apart,
// starting `paddingLeft` from the left edge of the object's rectangle and centred vertically in
// it. Only active children with a RectTransform take part, except those whose LayoutElement
// ignores the layout; their sizes are left as they are, and so is the row's own size. The engine
// runs every enabled row in the UI layout stage of the frame (after LateUpdate, before drawing),
// which lays it out again only when something it reads may have changed: a change counted by
// layout_changes (engine/Transform.h), or its own spacing and padding, its pivot, or a pivot or
// ignoreLayout of a child it placed, which it compares with what it last read.
// SetLayoutHorizontal places the children at once.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    float paddingLeft = 0;

    void SetLayoutHorizontal() override;
    void LayOutIfChanged() override;

protected:
    // Rows enrol with their engine so that the layout stage never searches all components.
    void Awake() override;
    void OnDestroy() override;

private:
    // A child as the last layout found it.
    struct Placed {
        const RectTransform* rect;
        const LayoutElement* element;
        Vector2 pivot;
        bool ignored;
    };
    bool ReadsTheSameAsLastTime() const;

    // layout_changes::Now() when the last layout ended; 0 before the first.
    std::uint64_t laidOutAt = 0;
    float laidOutSpacing = 0;
    float laidOutPadding = 0;
    const RectTransform* laidOutRow = nullptr;
    Vector2 laidOutPivot;
    std::vector<Placed> placed;
};

}  // namespace zimbly
