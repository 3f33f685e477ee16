#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <optional>
#include <vector>

namespace zimbly {

class PlaceUIElement;
class RectTransform;

// The base of the proportional layout: an element with a measured size and the elements placed
// after it (the elements below it that registered with it).
class UIElement : public Component {
public:
    float Width = 0;
    float Height = 0;
    ObjectRef<RectTransform> rectTransform;
    // Read by Init; nothing sets it, so Init runs on every placement.
    bool initiated = false;
    // Missing until the first element registers.
    std::optional<std::vector<ObjectRef<PlaceUIElement>>> uiElementsToRefresh;

    virtual void Init();
    // Adds the element to uiElementsToRefresh unless it is there already.
    void RefreshMeToo(PlaceUIElement& element);

protected:
    // Places the registered elements in order, skipping those whose placement fails; then keeps
    // only those whose direct parent object is this element's object.
    void PlaceRegistered();
};

}  // namespace zimbly
