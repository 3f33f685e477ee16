#include "engine/ui/ScreenEdgeAnchor.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"

#include <algorithm>

namespace zimbly {

void ScreenEdgeAnchor::Start() {
    if (auto* rect = GetComponent<RectTransform>()) home = rect->AnchoredPosition();
}

void ScreenEdgeAnchor::Update() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
    const float visibleHalfHeight = static_cast<float>(std::max(engine().ScreenHeight(), 1)) / space.scale / 2;
    const float band = std::max(0.0f, visibleHalfHeight - CanvasSpace::referenceHeight / 2);
    const Vector2 at{home.x, home.y + (edge == Edge::Top ? band : -band)};
    if (!(rect->AnchoredPosition() == at)) rect->SetAnchoredPosition(at);
}

}  // namespace zimbly
