#include "engine/ui/PointerRaycaster.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace zimbly::PointerRaycaster {

namespace {

bool IsRaycastTarget(const GameObject& object) {
    const Image* image = object.GetComponent<Image>();
    if (image && image->Enabled() && image->raycastTarget) return true;
    const Text* text = object.GetComponent<Text>();
    return text && text->Enabled() && text->raycastTarget;
}

bool LetsPointerThrough(const GameObject& object) {
    const CanvasGroup* group = object.GetComponent<CanvasGroup>();
    return group && group->Enabled() && !group->blocksRaycasts;
}

// One canvas, in drawing order.
class Walk {
public:
    Walk(std::vector<RaycastResult>& hits, int& depth, Vector2 point) : hits(hits), depth(depth), point(point) {}

    void Canvas(const GameObject& canvas, int order) {
        sortingOrder = order;
        world = canvas.transform.TransformPoint({point.x, point.y, 0});
        Visit(canvas, canvas, false);
    }

private:
    void Visit(const GameObject& object, const GameObject& canvas, bool transparent) {
        if (!object.ActiveSelf() || object.IsDestroyed()) return;
        transparent = transparent || LetsPointerThrough(object);
        const int drawnAt = depth++;
        // The canvas's own rectangle is the screen, not a thing drawn on it.
        if (!transparent && &object != &canvas && IsRaycastTarget(object)) {
            const RectTransform* rect = object.GetComponent<RectTransform>();
            if (rect && RectangleContainsPoint(*rect, world)) {
                RaycastResult hit;
                hit.gameObject = const_cast<GameObject*>(&object);
                hit.sortingOrder = sortingOrder;
                hit.depth = drawnAt;
                hit.position = point;
                hits.push_back(hit);
            }
        }
        // By index: the walk runs for every pointer every frame and must not copy child lists.
        for (int i = 0; i < object.ChildCount(); ++i) Visit(*object.Child(i), canvas, transparent);
    }

    std::vector<RaycastResult>& hits;
    // Counts on across canvases, so that of two canvases with the same sortingOrder the later one
    // is on top.
    int& depth;
    Vector2 point;
    Vector3 world;
    int sortingOrder = 0;
};

}  // namespace

bool RectangleContainsPoint(const RectTransform& rect, Vector3 worldPoint) {
    const Transform& transform = rect.transform();
    const Vector3 scale = transform.LossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    const Vector3 local = transform.InverseTransformPoint(worldPoint);
    const float left = rect.LocalLeft();
    const float bottom = rect.LocalBottom();
    return local.x >= left && local.x <= left + rect.Width() && local.y >= bottom && local.y <= bottom + rect.Height();
}

std::vector<RaycastResult> RaycastAll(Engine& engine, Vector2 point) {
    // The canvases as the renderer orders them (engine/ui/UiList.cpp): by sortingOrder, then
    // in creation order.
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : engine.Canvases()) {
        const GameObject* parent = canvas->gameObject().Parent();
        if (canvas->IsActiveAndEnabled() && !canvas->IsDestroyed() && !(parent && parent->GetComponentInParent<Canvas>())) {
            canvases.push_back(canvas);
        }
    }
    std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->Id() < b->Id();
    });

    std::vector<RaycastResult> hits;
    int depth = 0;
    for (const Canvas* canvas : canvases) Walk(hits, depth, point).Canvas(canvas->gameObject(), canvas->sortingOrder);
    // Topmost first: the reverse of the drawing order.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace zimbly::PointerRaycaster
