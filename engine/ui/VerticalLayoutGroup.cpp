#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

void VerticalLayoutGroup::Awake() { engine().RegisterLayoutGroup(*this); }

void VerticalLayoutGroup::OnDestroy() { engine().UnregisterLayoutGroup(*this); }

float VerticalLayoutGroup::PreferredHeight(const GameObject& child) {
    const LayoutElement* element = child.GetComponent<LayoutElement>();
    if (element && element->preferredHeight >= 0) return element->preferredHeight;
    const RectTransform* rect = child.GetComponent<RectTransform>();
    return rect ? rect->Height() : 0;
}

void VerticalLayoutGroup::SetLayoutHorizontal() {
    const RectTransform* column = GetComponent<RectTransform>();
    if (!column) return;
    const float middle = column->LocalLeft() + column->Width() * 0.5f;
    float cursor = column->LocalBottom() + column->Height();
    const GameObject& object = gameObject();
    for (int i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        RectTransform* rect = child->GetComponent<RectTransform>();
        const LayoutElement* element = child->GetComponent<LayoutElement>();
        if (!rect || (element && element->ignoreLayout)) continue;
        const float x = middle + (rect->pivot.x - 0.5f) * rect->Width();
        const float y = cursor - (1 - rect->pivot.y) * rect->Height();
        rect->SetAnchoredPosition({x, y});
        cursor -= rect->Height() + spacing;
    }
}

}  // namespace zimbly
