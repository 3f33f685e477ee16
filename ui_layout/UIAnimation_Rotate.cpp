#include "ui_layout/UIAnimation_Rotate.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

namespace zimbly {

Routine UIAnimation_Rotate::Play() {
    if (currentlyLaunched) {
        co_await NextFrame();
        co_return;
    }
    currentlyLaunched = true;
    if (!ElementToRotate) Log::Error("No element to rotate in the UI animation of the element : ");
    // In double precision, so that 3600 turns of 0.1 degree make the full turn and no more.
    double counter = 0;
    do {
        if (RectTransform* element = ElementToRotate.Get()) element->transform().Rotate({0, Speed, 0}, Space::World);
        co_await EndOfFrame();
        counter += static_cast<double>(Speed);
    } while (counter < 360);
    currentlyLaunched = false;
    if (AnimationToLaunchWhenFinish && !AnimationToLaunchWhenFinish->empty()) {
        LaunchFollowUps();
    } else if (RectTransform* element = ElementToRotate.Get()) {
        element->transform().SetLocalRotation(Quaternion::Identity());
    }
    co_await NextFrame();
}

Routine UIAnimation_Rotate::End() {
    AnimationToLaunchWhenFinish.reset();
    co_await NextFrame();
}

}  // namespace zimbly
