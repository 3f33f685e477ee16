#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/Engine.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

void HorizontalLayoutGroup::SetLayoutHorizontal() {
    const RectTransform* row = GetComponent<RectTransform>();
    if (!row) return;
    const float rowMiddle = row->LocalBottom() + row->Height() * 0.5f;
    float cursor = row->LocalLeft() + paddingLeft;
    for (GameObject* child : gameObject().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        const LayoutElement* element = child->GetComponent<LayoutElement>();
        if (element && element->ignoreLayout) continue;
        RectTransform* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        const float x = cursor + rect->pivot.x * rect->Width();
        const float y = rowMiddle + (rect->pivot.y - 0.5f) * rect->Height();
        rect->SetAnchoredPosition({x, y});
        cursor += rect->Width() + spacing;
    }
}

void HorizontalLayoutGroup::Awake() { engine().RegisterLayoutGroup(*this); }

void HorizontalLayoutGroup::OnDestroy() { engine().UnregisterLayoutGroup(*this); }

}  // namespace zimbly
