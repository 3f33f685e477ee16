#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>

namespace zimbly {

class SamplerDeleteSaveData;

// The confirmation dialog of SamplerDeleteSaveData, on the dialog popup: its "Yes" and "No"
// controls call Confirm and Cancel. Either one closes the dialog. A click beside the dialog (on
// its backdrop) and the back key are a "No" too, so the child is never stuck in it; Return
// answers nothing, as deleting every star must be a deliberate press on "Yes".
class SamplerDeleteSaveDataDialog : public Component {
public:
    // The bin that opened the dialog; set by it.
    ObjectRef<SamplerDeleteSaveData> owner;

    void Confirm();
    void Cancel();

protected:
    void Update() override;

private:
    bool answered = false;
};

// One answer of the dialog where it is drawn: a click or a tap on it runs `onClick`.
class SamplerDialogChoice : public Component, public PointerClickHandler {
public:
    std::function<void()> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace zimbly
