#include "ui_layout/StickToTop.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

void StickToTop::LateUpdate() {
    const GameObject* parent = gameObject().Parent();
    RectTransform* rect = GetComponent<RectTransform>();
    const RectTransform* above = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!rect || !above) return;
    rect->SetAnchoredPosition({0, above->Height() / 2 - margin - rect->Height() / 2});
}

}  // namespace zimbly
