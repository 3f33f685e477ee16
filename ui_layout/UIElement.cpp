#include "ui_layout/UIElement.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui_layout/PlaceUIElement.h"

#include <algorithm>

namespace zimbly {

void UIElement::Init() {
    if (initiated) return;
    Width = 0;
    Height = 0;
    rectTransform = GetComponent<RectTransform>();
}

void UIElement::RefreshMeToo(PlaceUIElement& element) {
    if (!uiElementsToRefresh) uiElementsToRefresh.emplace();
    if (std::find(uiElementsToRefresh->begin(), uiElementsToRefresh->end(), &element) == uiElementsToRefresh->end()) {
        uiElementsToRefresh->emplace_back(element);
    }
}

void UIElement::PlaceRegistered() {
    if (!uiElementsToRefresh) return;
    // A copy: placing an element registers it again.
    const std::vector<ObjectRef<PlaceUIElement>> toPlace = *uiElementsToRefresh;
    for (const ObjectRef<PlaceUIElement>& element : toPlace) {
        if (PlaceUIElement* placed = element.Get()) placed->Place();
    }
    std::erase_if(*uiElementsToRefresh, [this](const ObjectRef<PlaceUIElement>& element) {
        return !element || element->gameObject().Parent() != &gameObject();
    });
}

}  // namespace zimbly
