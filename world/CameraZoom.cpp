#include "world/CameraZoom.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerRaycaster.h"
#include "engine/ui/UiList.h"
#include "game_state/GameTags.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zimbly {

namespace {

// How quickly the camera eases to a new zoom and after the walking cat (per second).
constexpr float kEaseRate = 6;
constexpr float kSettled = 1e-3f;

float Ease(float from, float to, float blend) {
    const float next = from + (to - from) * blend;
    return std::fabs(to - next) < kSettled ? to : next;
}

bool OverInterface(Engine& engine, Vector2 pixel) {
    const CanvasSpace space = CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight());
    return !PointerRaycaster::RaycastAll(engine, space.ToCanvas(pixel)).empty();
}

}  // namespace

void CameraZoom::ZoomBy(float factor) {
    if (!(factor > 0)) return;
    targetZoom = std::clamp(targetZoom * factor, 1.0f, std::max(1.0f, startZoom * mostZoom));
}

void CameraZoom::LateUpdate() {
    auto* camera = GetComponent<Camera>();
    if (!camera) return;
    if (!started) {
        started = true;
        robot = engine().FindWithTag(Tags::Player);
        baseFieldOfView = camera->fieldOfView;
        basePosition = camera->transform().Position();
        if (robot) {
            // Judged where the cat stands and at the board's centre, where the camera keeps it
            // once it follows: the smaller of the two decides.
            const Vector3 feet = robot->transform.Position();
            const float pixels = std::min(CatPixels(*camera, feet), CatPixels(*camera, {0, feet.y, 0}));
            if (pixels > 0 && pixels < smallestCatPixels) startZoom = smallestCatPixels / pixels;
        }
        zoom = targetZoom = startZoom;
        for (ObjectRef<GameObject>& button : zoomButtons) {
            if (button) button->SetActive(startZoom > 1);
        }
        Frame(*camera, false);
        return;
    }
    // A viewpoint placed anew (the A and D keys): zoom on from there.
    if (placedAt && camera->transform().Position() != *placedAt) basePosition = camera->transform().Position();
    ReadGestures();
    Frame(*camera, true);
}

void CameraZoom::ReadGestures() {
    const InputState& input = engine().GetInput();
    const float notches = input.MouseScrollDelta();
    if (notches != 0 && !OverInterface(engine(), input.MousePosition())) ZoomBy(std::pow(zoomStep, notches));

    std::vector<Vector2> fingers;
    for (const Touch& touch : input.Touches()) {
        if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) fingers.push_back(touch.position);
    }
    if (fingers.size() != 2) {
        pinchDistance.reset();
        return;
    }
    const float distance = (fingers[0] - fingers[1]).Magnitude();
    if (!pinchDistance) {
        // A pinch begins over the world, not on the buttons or the boxes.
        if (!OverInterface(engine(), fingers[0]) && !OverInterface(engine(), fingers[1])) pinchDistance = distance;
        return;
    }
    if (*pinchDistance > 0 && distance > 0) ZoomBy(distance / *pinchDistance);
    pinchDistance = distance;
}

void CameraZoom::Frame(Camera& camera, bool ease) {
    const float blend = ease ? 1 - std::exp(-kEaseRate * Time::deltaTime()) : 1;
    zoom = ease ? Ease(zoom, targetZoom, blend) : targetZoom;
    const Vector3 wanted = robot ? WantedFocus(robot->transform.Position()) : Vector3{};
    if (ease) {
        focus = {Ease(focus.x, wanted.x, blend), 0, Ease(focus.z, wanted.z, blend)};
    } else {
        focus = wanted;
    }
    // Zoomed out, the viewpoint's own framing, to the last bit.
    camera.fieldOfView =
        zoom == 1 ? baseFieldOfView
                  : 2 * std::atan(std::tan(baseFieldOfView * Mathf::Deg2Rad / 2) / zoom) * Mathf::Rad2Deg;
    const Vector3 position = focus == Vector3{} ? basePosition : basePosition + focus;
    camera.transform().SetPosition(position);
    placedAt = position;
}

// The framed disc round the board's centre shrinks with the zoom; the camera looks at the cat
// when it can, else at the nearest point that keeps the view on the board, which keeps the cat
// `margin` tiles inside the view.
Vector3 CameraZoom::WantedFocus(Vector3 cat) const {
    const float framed = 0.5f * std::sqrt(static_cast<float>(rows * rows + columns * columns)) + margin;
    const float reach = framed * (1 - 1 / zoom);
    Vector3 flat{cat.x, 0, cat.z};
    const float distance = flat.Magnitude();
    if (distance <= reach) return flat;
    if (reach <= 0) return {};
    return flat * (reach / distance);
}

// The cat's height as drawn: the rows of the screen that its box, turned the way it faces,
// covers, in interface units (the interface keeps its proportions on every screen, the world
// fills the screen's height: on a screen taller than 16:9 the cat is larger beside the buttons).
float CameraZoom::CatPixels(const Camera& camera, Vector3 feet) const {
    const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
    const Quaternion facing = robot ? robot->transform.Rotation() : Quaternion::Identity();
    const Vector3 scale = robot ? robot->transform.LossyScale() : Vector3::one();
    const Vector3 half{catSize.x * std::fabs(scale.x) / 2, catSize.y * std::fabs(scale.y), catSize.z * std::fabs(scale.z) / 2};
    float low = 0, high = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : 0, corner & 4 ? half.z : -half.z};
        const Vector3 drawn = camera.WorldToScreenPoint(feet + facing * local, width, height);
        if (drawn.z <= 0) return 0;
        low = corner == 0 ? drawn.y : std::min(low, drawn.y);
        high = corner == 0 ? drawn.y : std::max(high, drawn.y);
    }
    return (high - low) / CanvasSpace::ForScreen(width, height).scale;
}

void CameraZoomButton::OnPointerClick(PointerEventData&) {
    Camera* camera = Camera::main();
    if (!camera) return;
    if (auto* zoom = camera->GetComponent<CameraZoom>()) zoom->ZoomBy(factor);
}

}  // namespace zimbly
