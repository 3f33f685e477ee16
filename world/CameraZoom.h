#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "engine/ui/PointerHandlers.h"

#include <optional>
#include <vector>

namespace zimbly {

class Camera;
class GameObject;

// Brings the main camera closer to the cat where the whole board leaves it too small beside the
// interface (a big board: under about 60 px at 1280 x 720), and lets the child zoom: the mouse wheel and a two-finger pinch
// over the world, or the zoom buttons. Zooming narrows the field of view of the viewpoint in use
// and slides the camera, keeping its direction, towards the cat as far as the board allows, so
// the cat and what lies near it stay in the frame; the camera follows the cat smoothly as it
// walks. Zoomed all the way out (zoom 1) the camera stands exactly where the viewpoint put it,
// with the field of view the scene gave it, so a level whose cat is large enough looks as if this
// component were not there. Sits on the camera's object; the viewpoint components place the camera,
// this one moves it on from there after every frame's update.
class CameraZoom : public Component {
public:
    // The board the viewpoints look at, centred on the origin, and the tiles of room round it
    // that the scene's field of view frames.
    int rows = 1;
    int columns = 1;
    float margin = 2.5f;
    // The box the drawn cat fills (across, high, long) before the robot's scale; the scene sets
    // it from the cat's model.
    Vector3 catSize{0.45f, 0.8f, 0.8f};
    // The least height of the cat, in interface units (pixels at 1280 x 720).
    float smallestCatPixels = 62;
    // How far a child may zoom in beyond the closer framing; zoom 1 is always the whole board.
    float mostZoom = 3;
    // Shown only where the camera was brought closer (the child's way back to the whole board).
    std::vector<ObjectRef<GameObject>> zoomButtons;

    // The zoom the child asks for, multiplied by `factor`, kept from 1 to the most; the camera
    // eases to it.
    void ZoomBy(float factor);
    float Zoom() const { return zoom; }
    float TargetZoom() const { return targetZoom; }
    // The zoom the level started with (1 where the cat is large enough on the whole board).
    float StartZoom() const { return startZoom; }

    // One wheel notch or one press of a zoom button.
    static constexpr float zoomStep = 1.25f;

protected:
    void LateUpdate() override;

private:
    void ReadGestures();
    void Frame(Camera& camera, bool ease);
    float CatPixels(const Camera& camera, Vector3 feet) const;
    Vector3 WantedFocus(Vector3 cat) const;

    bool started = false;
    float startZoom = 1;
    float zoom = 1;
    float targetZoom = 1;
    float baseFieldOfView = 60;
    Vector3 basePosition;
    // Where the camera looks, as an offset from the board's centre.
    Vector3 focus;
    std::optional<Vector3> placedAt;
    ObjectRef<GameObject> robot;
    // The fingers' distance in the last frame of a pinch.
    std::optional<float> pinchDistance;
};

// A zoom button: a tap or a click zooms the main camera's CameraZoom by `factor` (more than 1 in,
// less than 1 out).
class CameraZoomButton : public Component, public PointerClickHandler {
public:
    float factor = CameraZoom::zoomStep;
    void OnPointerClick(PointerEventData&) override;
};

}  // namespace zimbly
