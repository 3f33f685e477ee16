#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"

#include <string>

namespace zimbly {

class RectTransform;
class Text;

// The small status panel "Send Data Panel" that tells the child a result is being stored:
// "Saving data...", "Saved!" or "Saving failed!". It rests out of view where the scene put it and
// jumps to (0, 0) to be seen; there is no sliding. At rest it is not drawn at all: on a screen
// taller than the canvas (4:3) its resting place lies in view.
class SendDataPanel : public Component {
public:
    ObjectRef<Text> sendDataText;
    // The resting place, recorded when the scene starts.
    Vector2 startAnchoredPosition;

    void UpdateText(std::string newText);
    // 0: into view and kept there. Any other value: into view for 1 s, whatever the value.
    void ShowSendDataPanel(float t);
    // Into view, `t` seconds, back to the resting place.
    Routine ShowSendDataPanelWithDelay(float t);
    void ResetPosition();
    bool IsInView() const;

protected:
    void Awake() override;

private:
    RectTransform* Rect() const;
    void MoveTo(Vector2 position);
    void ShowOnlyInView();
    // The pending return to the resting place: a newer message replaces it, so that each
    // message is seen for its full time and a kept one is not taken away by an older one.
    RoutineHandle hiding;
};

}  // namespace zimbly
