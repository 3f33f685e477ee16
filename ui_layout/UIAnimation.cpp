#include "ui_layout/UIAnimation.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "ui_layout/PlaceCanvas.h"
#include "ui_layout/PlaceUIElement.h"

#include <cmath>

namespace zimbly {

RoutineHandle UIAnimation::Launch() { return StartRoutine(Play()); }

void UIAnimation::Stop() { StartRoutine(End()); }

Routine UIAnimation::Play() { co_await NextFrame(); }

Routine UIAnimation::End() { co_await NextFrame(); }

void UIAnimation::LaunchFollowUps() {
    if (!AnimationToLaunchWhenFinish) return;
    // A copy: a follow-up may change this animation's list.
    const std::vector<ObjectRef<UIAnimation>> followUps = *AnimationToLaunchWhenFinish;
    for (const ObjectRef<UIAnimation>& next : followUps) {
        if (next) next->Launch();
    }
}

Routine UIAnimation::Slide(ObjectRef<PlaceUIElement> element, ui_animation::Destination destination, int speed) {
    if (!element) co_return;
    const bool landscape = PlaceCanvas::IsLandscape();
    const float targetX = landscape ? destination.horizontal : destination.portraitHorizontal;
    const float targetY = landscape ? destination.vertical : destination.portraitVertical;
    if (speed < 1) Log::Error("UI animation of " + element->gameObject().name + ": a Speed below 1 jumps to the destination");
    // With calmer motion a slide (an alert's panel too) stands at its destination at once.
    const int steps = speed < 1 || Preferences::Current().calmMotion ? 0 : 1000 / speed;
    if (steps > 0) {
        const float dh = std::fabs(element->horizontalPosition - targetX);
        const float dv = std::fabs(element->verticalPosition - targetY);
        const float directionH = targetX < element->horizontalPosition ? -1.0f : 1.0f;
        const float directionV = targetY < element->verticalPosition ? -1.0f : 1.0f;
        const float stepH = directionH * dh / static_cast<float>(steps);
        const float stepV = directionV * dv / static_cast<float>(steps);
        for (int k = 1; k < steps; ++k) {
            co_await EndOfFrame();
            PlaceUIElement* moving = element.Get();
            if (!moving) co_return;
            moving->horizontalPosition += stepH;
            moving->portraitHorizontalPosition += stepH;
            moving->verticalPosition += stepV;
            moving->portraitVerticalPosition += stepV;
            moving->Place();
        }
    }
    PlaceUIElement* moved = element.Get();
    if (!moved) co_return;
    moved->horizontalPosition = destination.horizontal;
    moved->verticalPosition = destination.vertical;
    moved->portraitHorizontalPosition = destination.portraitHorizontal;
    moved->portraitVerticalPosition = destination.portraitVertical;
    moved->Place();
}

}  // namespace zimbly
