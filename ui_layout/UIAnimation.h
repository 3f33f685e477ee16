#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"

#include <optional>
#include <vector>

namespace zimbly {

class PlaceUIElement;

namespace ui_animation {

// Where a slide goes, by the orientation in use (PlaceCanvas::IsLandscape).
struct Destination {
    float horizontal = 0, vertical = 0, portraitHorizontal = 0, portraitVertical = 0;
};

}  // namespace ui_animation

// A small reusable animation of the interface. Launch starts its Play routine; when it has
// finished, an animation starts the follow-ups it names, so screens chain them into sequences.
class UIAnimation : public Component {
public:
    // May be empty or missing.
    std::optional<std::vector<ObjectRef<UIAnimation>>> AnimationToLaunchWhenFinish;

    // Starts Play; the handle names the running routine, which can be waited for
    // (IsRoutineRunning). Empty when the object is inactive.
    RoutineHandle Launch();
    // Starts End.
    void Stop();

    // Both wait one frame and finish unless a kind of animation says otherwise.
    virtual Routine Play();
    virtual Routine End();

protected:
    void LaunchFollowUps();

    // Slides the element's positions to the destination in 1000 / speed frames: equal steps at
    // the end of each frame but the last, then the destination exactly. A speed above 1000 jumps
    // there at once; so does a speed below 1, which cannot be divided by (logged as an error),
    // and every slide while the player chose calmer motion (Preferences).
    // A member, not a free function: clang 14 cannot compile a coroutine outside a class under
    // the fuzzers' coverage instrumentation ("Cannot represent a difference across sections").
    Routine Slide(ObjectRef<PlaceUIElement> element, ui_animation::Destination destination, int speed);
};

}  // namespace zimbly
