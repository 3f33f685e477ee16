#include "video/VideoProgressBar.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

std::optional<float> VideoProgressBar::FractionAt(Vector2 position) const {
    auto* rect = GetComponent<RectTransform>();
    auto* canvas = gameObject().GetComponentInParent<Canvas>(true);
    if (!rect || !canvas || rect->Width() <= 0) return std::nullopt;
    // Pointer positions mean the same place in every canvas's own space.
    const Vector3 world = canvas->gameObject().transform.TransformPoint({position.x, position.y, 0});
    const Vector3 local = transform().InverseTransformPoint(world);
    return std::clamp((local.x - rect->LocalLeft()) / rect->Width(), 0.0f, 1.0f);
}

void VideoProgressBar::SeekAt(Vector2 position) {
    if (!videoPlayer) return;
    std::optional<float> fraction = FractionAt(position);
    if (!fraction) return;
    const auto frames = static_cast<double>(videoPlayer->FrameCount());
    videoPlayer->SetFrame(static_cast<std::int64_t>(std::floor(frames * *fraction)));
}

void VideoProgressBar::OnPointerDown(PointerEventData& eventData) { SeekAt(eventData.position); }

void VideoProgressBar::OnDrag(PointerEventData& eventData) { SeekAt(eventData.position); }

void VideoProgressBar::Awake() {
    if (!progress) progress = GetComponent<Image>();
}

void VideoProgressBar::Update() {
    if (!videoPlayer || !progress) return;
    const std::uint64_t count = videoPlayer->FrameCount();
    if (count == 0) return;
    progress->fillAmount = static_cast<float>(static_cast<double>(videoPlayer->Frame()) / static_cast<double>(count));
}

}  // namespace zimbly
