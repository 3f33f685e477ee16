/*
 * Works out an element's rectangle from percentages, going down the interface tree. Init finds the
 * parent element and registers with it; Place repeats that, computes size and position, and then
 * places the elements registered here. A parent has to be placed before its children, because they
 * read its Width, Height and position.
 */
#include "ui_layout/PlaceUIElement.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "ui_layout/PlaceCanvas.h"

#include <cmath>

namespace zimbly {

namespace {

bool UsePortrait(bool allowPortrait) { return allowPortrait && !PlaceCanvas::IsLandscape(); }

}  // namespace

float PlaceUIElement::GetHorizontalPosition() const {
    return UsePortrait(AllowPortrait) ? portraitHorizontalPosition : horizontalPosition;
}
float PlaceUIElement::GetVerticalPosition() const {
    return UsePortrait(AllowPortrait) ? portraitVerticalPosition : verticalPosition;
}
float PlaceUIElement::GetHorizontalSize() const {
    return UsePortrait(AllowPortrait) ? portraitHorizontalSize : horizontalSize;
}
float PlaceUIElement::GetVerticalSize() const {
    return UsePortrait(AllowPortrait) ? portraitVerticalSize : verticalSize;
}

void PlaceUIElement::Awake() { Init(); }

void PlaceUIElement::Init() {
    UIElement::Init();
    lastRefreshDate = -std::numeric_limits<double>::infinity();
    // The search starts one object up, so the element cannot find itself as its parent.
    const GameObject* above = gameObject().Parent();
    parent = above ? above->GetComponentInParent<UIElement>(true) : nullptr;
    if (!parent) {
        Log::Error("No UIElement component has been found in any parent of " + gameObject().name + ".");
        return;
    }
    parent->RefreshMeToo(*this);
}

bool PlaceUIElement::Place() {
    Init();
    UIElement* above = parent.Get();
    RectTransform* rect = rectTransform.Get();
    if (!above || !rect) return false;
    Width = above->Width * GetHorizontalSize() / 100;
    Height = above->Height * GetVerticalSize() / 100;
    rect->SetSizeDelta({Width, Height});
    const PlaceCanvas::Shared& screen = PlaceCanvas::Statics();
    const Vector3 anchor = above->transform().Position();
    const float x = anchor.x + screen.ScreenWidth * GetHorizontalPosition() / 100;
    // Y points up, so a positive percentage is subtracted: anchor 500, screen height 1000 and 10
    // percent give 400.
    const float y = anchor.y - screen.ScreenHeight * GetVerticalPosition() / 100;
    // A position that is not finite would spread to the children, which add their offsets to it,
    // so the origin is used instead.
    transform().SetPosition(std::isfinite(x) && std::isfinite(y) ? Vector3{x, y, 0} : Vector3{0, 0, 0});
    PlaceRegistered();
    return true;
}

}  // namespace zimbly
