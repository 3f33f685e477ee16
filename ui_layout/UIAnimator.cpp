#include "ui_layout/UIAnimator.h"

#include "ui_layout/UIAnimation.h"

namespace zimbly {

void UIAnimator::OneAfterTheOther() { StartRoutine(PlayInTurn()); }

Routine UIAnimator::PlayInTurn() {
    const std::vector<ObjectRef<UIAnimation>> inTurn = Animations;
    for (const ObjectRef<UIAnimation>& animation : inTurn) {
        if (!animation) continue;
        const RoutineHandle playing = animation->Launch();
        // Named first: see Routine.h on lambdas inside a co_await.
        auto finished = [&animation, playing] { return !animation || !animation->IsRoutineRunning(playing); };
        if (!finished()) co_await WaitUntil(finished);
    }
}

}  // namespace zimbly
