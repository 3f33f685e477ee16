#include "ui_layout/UIAnimation_Alert.h"

#include "engine/EngineServices.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "ui_layout/PlaceUIElement.h"

#include <random>

namespace zimbly {

namespace {

UIAnimation_Alert::RunId NewRunId() {
    static std::mt19937_64 generator{std::random_device{}()};
    UIAnimation_Alert::RunId id;
    while (id == UIAnimation_Alert::RunId{}) id = {generator(), generator()};
    return id;
}

}  // namespace

UIAnimation_Alert::Shared& UIAnimation_Alert::Statics() { return EngineServices::Current().Get<Shared>(); }

void UIAnimation_Alert::Show(const std::string& message, int duration) {
    Statics().Message = message;
    if (duration >= 0 && duration <= 100) MessageDuration = duration;
    StartRoutine(Play());
}

Routine UIAnimation_Alert::Play() {
    const RunId thisRun = NewRunId();
    Statics().IdOfLastRun = thisRun;
    if (!MessageField) {
        Log::Error("[UIAnimation_Alert] MessageField is null.");
    } else {
        MessageField->text = Statics().Message;
    }
    co_await Slide(ElementToMove,
                                 {HorizontalDestination, VerticalDestination, PortraitHorizontalDestination,
                                  PortraitVerticalDestination},
                                 Speed);
    LaunchFollowUps();
    co_await WaitSeconds(static_cast<float>(MessageDuration));
    // Only the alert started last hides the panel: an older one leaves a newer message alone.
    if (HideAnimation && Statics().IdOfLastRun == thisRun) HideAnimation->Show("", 0);
    co_await NextFrame();
}

}  // namespace zimbly
