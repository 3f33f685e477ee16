#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"

#include <optional>

namespace zimbly {

// The progress bar under the video: its image, filled from the left, shows how far the video has
// played; pressing or dragging anywhere on the bar seeks to that point.
class VideoProgressBar : public Component, public PointerDownHandler, public DragHandler {
public:
    ObjectRef<VideoPlayer> videoPlayer;
    // The bar: a horizontally filled image on the same object.
    ObjectRef<Image> progress;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

    // Where a point of the interface (in interface units, as the pointer's) lies across the bar,
    // from 0 at its left edge to 1 at its right, clamped; none when the bar is not on a canvas.
    std::optional<float> FractionAt(Vector2 position) const;
    // Seeks to the frame at that point of the bar: the frame count times the fraction.
    void SeekAt(Vector2 position);

protected:
    // Without a bar set with the scene, the image on the same object is the bar.
    void Awake() override;
    void Update() override;
};

}  // namespace zimbly
