#include "scoring/SendDataPanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zimbly {

void SendDataPanel::Awake() {
    if (RectTransform* rect = Rect()) startAnchoredPosition = rect->AnchoredPosition();
    if (!GetComponent<CanvasGroup>()) gameObject().AddComponent<CanvasGroup>();
    ShowOnlyInView();
}

void SendDataPanel::ShowOnlyInView() {
    // It stays in place for the pointer either way: the panel never takes a tap.
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) {
        group->alpha = IsInView() ? 1.0f : 0.0f;
        group->blocksRaycasts = false;
    }
}

RectTransform* SendDataPanel::Rect() const { return GetComponent<RectTransform>(); }

void SendDataPanel::MoveTo(Vector2 position) {
    RectTransform* rect = Rect();
    if (!rect) {
        Log::Error("SendDataPanel on \"" + gameObject().name + "\": the panel has no RectTransform to move");
        return;
    }
    rect->SetAnchoredPosition(position);
    ShowOnlyInView();
}

void SendDataPanel::UpdateText(std::string newText) {
    if (!sendDataText) {
        Log::Error("SendDataPanel on \"" + gameObject().name + "\": no text element for \"" + newText + "\"");
        return;
    }
    sendDataText->text = std::move(newText);
}

void SendDataPanel::ShowSendDataPanel(float t) {
    StopRoutine(hiding);
    hiding = {};
    if (t == 0) {
        MoveTo({0, 0});
        return;
    }
    hiding = StartRoutine(ShowSendDataPanelWithDelay(1));
}

Routine SendDataPanel::ShowSendDataPanelWithDelay(float t) {
    MoveTo({0, 0});
    co_await WaitSeconds(t);
    ResetPosition();
}

void SendDataPanel::ResetPosition() { MoveTo(startAnchoredPosition); }

bool SendDataPanel::IsInView() const {
    const RectTransform* rect = Rect();
    return rect && rect->AnchoredPosition() == Vector2{0, 0};
}

}  // namespace zimbly
