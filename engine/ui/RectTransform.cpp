#include "engine/ui/RectTransform.h"

#include "engine/Transform.h"

#include <algorithm>

namespace zimbly {

void RectTransform::Awake() {
    transform().TrackLayoutChanges();
    layout_changes::Note();
}

Vector2 RectTransform::AnchoredPosition() const {
    Vector3 local = transform().LocalPosition();
    return {local.x, local.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Vector3 local = transform().LocalPosition();
    transform().SetLocalPosition({position.x, position.y, local.z});
}

CanvasRect RectTransform::CanvasBounds() const {
    const Vector3 a = transform().TransformPoint({LocalLeft(), LocalBottom(), 0});
    const Vector3 b = transform().TransformPoint({LocalLeft() + size.x, LocalBottom() + size.y, 0});
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

}  // namespace zimbly
