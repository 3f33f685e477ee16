/*
 * Measures the root rectangle and decides when the elements below it are placed again. Refresh
 * runs in Awake and in every LateUpdate, and publishes the size in Shared, where placed elements
 * read it for their positions and orientation. A size change or a new ForceRefresh count opens a
 * period during which each Refresh also places the tree.
 */
#include "ui_layout/PlaceCanvas.h"

#include "engine/Engine.h"
#include "engine/EngineServices.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "ui_layout/UIAnimation.h"

#include <cmath>

namespace zimbly {

namespace {

// Whole numbers, halves to the even one (the default rounding mode).
float Rounded(float value) { return std::nearbyint(value); }

// A change is noticed for this long; meanwhile the tree is placed on every drawing.
constexpr double kPlacingSeconds = 1.0;

}  // namespace

PlaceCanvas::Shared& PlaceCanvas::Statics() { return EngineServices::Current().Get<Shared>(); }

bool PlaceCanvas::IsLandscape() {
    const Shared& shared = Statics();
    return !shared.UICanRotate || shared.ScreenWidth >= shared.ScreenHeight;
}

// A counter lets each canvas notice the request by comparing it with its own copy; a flag cleared
// by one canvas would be lost to the others.
void PlaceCanvas::ForceRefresh() { Statics().forceRefresh += 1; }

void PlaceCanvas::Awake() {
    if (GetComponent<Canvas>() && !GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    Statics().UICanRotate = AllowScreenRotation;
    Init();
    Refresh();
}

void PlaceCanvas::Init() {
    UIElement::Init();
    if (!uiElementsToRefresh) uiElementsToRefresh.emplace();
    // Minus infinity makes the elapsed time infinite, so nothing is placed until Refresh notes a
    // change.
    lastRefreshDate = -std::numeric_limits<double>::infinity();
}

void PlaceCanvas::Start() {
    for (const ObjectRef<UIAnimation>& animation : AnimationToLaunchAtStartup) {
        if (animation) animation->Launch();
    }
}

void PlaceCanvas::LateUpdate() { Refresh(); }

void PlaceCanvas::Refresh() {
    RectTransform* rect = rectTransform.Get();
    if (!rect) return;
    // A screen's canvas is as large as the screen, in the units the interface is drawn in.
    if (GetComponent<Canvas>()) {
        const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
        // A screen 1920 pixels wide at a scale of 1.5 becomes 1280 units.
        rect->SetSizeDelta({static_cast<float>(engine().ScreenWidth()) / space.scale,
                            static_cast<float>(engine().ScreenHeight()) / space.scale});
    }
    currentWidth = rect->Width();
    currentHeight = rect->Height();
    // Returning here keeps the last usable size in Shared, which AchievementsListScroller divides
    // by.
    if (Rounded(currentWidth) == 0 || Rounded(currentHeight) == 0) return;
    Shared& shared = Statics();
    shared.ScreenWidth = currentWidth;
    shared.ScreenHeight = currentHeight;
    const double now = engine().TimeSinceStart();
    // Sizes are compared as whole units, so going from 1280.2 to 1280.4 is no change. The previous
    // sizes start at 0, so the first usable measurement counts as one.
    if (privateForceRefresh != shared.forceRefresh || Rounded(previousWidth) != Rounded(currentWidth) ||
        Rounded(previousHeight) != Rounded(currentHeight)) {
        privateForceRefresh = shared.forceRefresh;
        previousWidth = Width = currentWidth;
        previousHeight = Height = currentHeight;
        lastRefreshDate = now;
    }
    if (now - lastRefreshDate < kPlacingSeconds) PlaceRegistered();
}

}  // namespace zimbly
