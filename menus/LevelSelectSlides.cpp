#include "menus/LevelSelectSlides.h"

#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

void LevelSelectSlides::Update() {
    const bool drawn = menu && menu->hasInitialised && menu->maxSlideNumber > 0;
    if (previousArrow) previousArrow->SetActive(drawn && menu->slideNumber > 0);
    if (nextArrow) nextArrow->SetActive(drawn && menu->slideNumber < menu->maxSlideNumber - 1);
    const std::size_t shown = drawn ? static_cast<std::size_t>(menu->slideNumber) % (backdrops.empty() ? 1 : backdrops.size()) : 0;
    for (std::size_t i = 0; i < backdrops.size(); ++i) {
        if (backdrops[i]) backdrops[i]->SetActive(i == shown);
    }
    for (const ObjectRef<GameObject>& row : rows) {
        auto* rect = row ? row->GetComponent<RectTransform>() : nullptr;
        auto* layout = row ? row->GetComponent<HorizontalLayoutGroup>() : nullptr;
        if (!rect || !layout) continue;
        float width = 0;
        int shownButtons = 0;
        for (GameObject* button : row->Children()) {
            auto* buttonRect = button->GetComponent<RectTransform>();
            if (!button->ActiveSelf() || !buttonRect) continue;
            width += buttonRect->Width();
            ++shownButtons;
        }
        if (shownButtons > 1) width += layout->spacing * static_cast<float>(shownButtons - 1);
        rect->SetWidth(width);
    }
}

}  // namespace zimbly
