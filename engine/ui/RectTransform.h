#pragma once

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace zimbly {

// A rectangle in the space of the canvases (interface units, the screen's centre at the origin, y
// up): where the pointer and the renderer find an interface object.
struct CanvasRect {
    float left = 0, right = 0, bottom = 0, top = 0;

    Vector2 Centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    bool Contains(Vector2 point) const { return point.x >= left && point.x <= right && point.y >= bottom && point.y <= top; }
    bool Overlaps(const CanvasRect& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

// The rectangle of an interface object: its size and the point of it (the pivot) that sits at the
// object's position. The anchored position is the object's local position in its parent's
// rectangle, measured from the parent's pivot; the object's Transform holds it, so a layout row
// that moves a child and a drag that moves it agree. Scale and rotation stay on the Transform.
class RectTransform : public Component {
public:
    // The pivot in fractions of the rectangle: (0, 0) the bottom-left corner, (1, 1) the top-right.
    Vector2 pivot{0.5f, 0.5f};

    Vector2 SizeDelta() const { return size; }
    void SetSizeDelta(Vector2 value) { Resize(value); }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    // Sets one side and keeps the other.
    void SetWidth(float width) { Resize({width, size.y}); }
    void SetHeight(float height) { Resize({size.x, height}); }

    Vector2 AnchoredPosition() const;
    // Sets x and y of the local position; z is kept.
    void SetAnchoredPosition(Vector2 position);

    // The left and bottom edges of the rectangle in its own local space (relative to the pivot).
    float LocalLeft() const { return -pivot.x * size.x; }
    float LocalBottom() const { return -pivot.y * size.y; }

    // The rectangle in the canvases' space, with the scale (and turn) of its object and parents.
    CanvasRect CanvasBounds() const;

protected:
    // From now on the object's moves count as layout changes (Transform.h).
    void Awake() override;

private:
    void Resize(Vector2 value) {
        if (!(value == size)) layout_changes::Note();
        size = value;
    }

    Vector2 size{100, 100};
};

}  // namespace zimbly
