#pragma once

#include "engine/ObjectRef.h"
#include "ui_layout/UIElement.h"

#include <limits>
#include <vector>

namespace zimbly {

class AchievementsListScroller;
class UIAnimation;

// The root of a proportional layout: measures its rectangle (on an object with a Canvas, the
// screen in interface units) before every drawing of the interface, and for one second after
// each size change or ForceRefresh places every element below it again.
class PlaceCanvas : public UIElement {
public:
    // What every canvas shares within one engine (one run of the game).
    struct Shared {
        // Counts requests to place everything again.
        int forceRefresh = 0;
        // The last measured size of a canvas.
        float ScreenWidth = 0;
        float ScreenHeight = 0;
        bool UICanRotate = false;
    };
    static Shared& Statics();
    // True when rotation is not allowed or the screen is at least as wide as high.
    static bool IsLandscape();
    static void ForceRefresh();

    bool AllowScreenRotation = false;
    std::vector<ObjectRef<UIAnimation>> AnimationToLaunchAtStartup;
    // Not used.
    ObjectRef<AchievementsListScroller> ListScrollerToRefresh;
    double lastRefreshDate = -std::numeric_limits<double>::infinity();
    int privateForceRefresh = 0;
    float currentWidth = 0, currentHeight = 0;
    float previousWidth = 0, previousHeight = 0;

    void Init() override;
    // Measures, notes a change, and places the tree while a change is recent.
    void Refresh();

protected:
    void Awake() override;
    void Start() override;
    // The interface is drawn after LateUpdate: the placement is what that drawing shows.
    void LateUpdate() override;
};

}  // namespace zimbly
