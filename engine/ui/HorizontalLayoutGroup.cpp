#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

void HorizontalLayoutGroup::SetLayoutHorizontal() {
    placed.clear();
    const RectTransform* row = GetComponent<RectTransform>();
    laidOutRow = row;
    laidOutSpacing = spacing;
    laidOutPadding = paddingLeft;
    if (!row) {
        laidOutAt = layout_changes::Now();
        return;
    }
    laidOutPivot = row->pivot;
    const float rowMiddle = row->LocalBottom() + row->Height() * 0.5f;
    float cursor = row->LocalLeft() + paddingLeft;
    // By index, without a copy: placing a child only sets its position, which changes no list.
    const GameObject& object = gameObject();
    for (int i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        RectTransform* rect = child->GetComponent<RectTransform>();
        const LayoutElement* element = child->GetComponent<LayoutElement>();
        if (!rect) continue;
        const bool ignored = element && element->ignoreLayout;
        placed.push_back({rect, element, rect->pivot, ignored});
        if (ignored) continue;
        const float x = cursor + rect->pivot.x * rect->Width();
        const float y = rowMiddle + (rect->pivot.y - 0.5f) * rect->Height();
        rect->SetAnchoredPosition({x, y});
        cursor += rect->Width() + spacing;
    }
    laidOutAt = layout_changes::Now();
}

bool HorizontalLayoutGroup::ReadsTheSameAsLastTime() const {
    // The pointers are only read while nothing has changed since they were taken, so none of
    // them has been destroyed.
    if (laidOutAt != layout_changes::Now() || !(spacing == laidOutSpacing) || !(paddingLeft == laidOutPadding)) return false;
    if (laidOutRow && !(laidOutRow->pivot == laidOutPivot)) return false;
    for (const Placed& child : placed) {
        if (!(child.rect->pivot == child.pivot)) return false;
        if ((child.element && child.element->ignoreLayout) != child.ignored) return false;
    }
    return true;
}

void HorizontalLayoutGroup::LayOutIfChanged() {
    if (!ReadsTheSameAsLastTime()) SetLayoutHorizontal();
}

void HorizontalLayoutGroup::Awake() { engine().RegisterLayoutGroup(*this); }

void HorizontalLayoutGroup::OnDestroy() { engine().UnregisterLayoutGroup(*this); }

}  // namespace zimbly
