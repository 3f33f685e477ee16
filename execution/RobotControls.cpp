#include "execution/RobotControls.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiList.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerRaycaster.h"
#include "execution/ExecutionHelpers.h"
#include "execution/RunProgram.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zimbly {

void RobotControls::Start() {
    m_Renderer = gameObject().GetComponentInChildren<MeshRenderer>();
    if (m_Renderer) m_OriginalColor = m_Renderer->color;
    runProgram = Helpers::GetRunProgram();
}

void RobotControls::Update() {
    const InputState& input = engine().GetInput();
    bool over = false;
    bool pressed = false;
    if (input.TouchCount() > 0) {
        // Fingers replace the mouse while they touch, as they do for the interface.
        for (const Touch& touch : input.Touches()) {
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
            if (!IsOverRobot(touch.position)) continue;
            over = true;
            pressed = pressed || touch.phase == TouchPhase::Began;
        }
    } else if (input.HasMouse()) {
        // (Without a mouse there is no pointer to be over the robot: no rays to cast.)
        over = IsOverRobot(input.MousePosition());
        pressed = over && input.GetMouseButtonDown(0);
    }
    if (over) {
        OnMouseOver(pressed);
    } else if (isMouseOver) {
        OnMouseExit();
    }
}

bool RobotControls::IsOverRobot(Vector2 pixel) const {
    Engine& game = engine();
    const Camera* camera = Camera::main();
    if (!camera || !camera->IsActiveAndEnabled()) return false;
    const int width = game.ScreenWidth();
    const int height = game.ScreenHeight();
    if (!PointerRaycaster::RaycastAll(game, CanvasSpace::ForScreen(width, height).ToCanvas(pixel)).empty()) return false;

    // The cat turns in quarter turns, so a square footprint as wide as its longer side holds it
    // whichever way it faces.
    const Vector3 scale = transform().LossyScale();
    const float across = std::max(pointerSize.x, pointerSize.z) * std::max(std::fabs(scale.x), std::fabs(scale.z)) / 2;
    const float tall = pointerSize.y * std::fabs(scale.y);
    const Vector3 feet = transform().Position();
    const Bounds cat{feet - Vector3{across, 0, across}, feet + Vector3{across, tall, across}};

    const Ray ray = camera->ScreenPointToRay(pixel, width, height);
    const std::optional<float> toCat = IntersectRay(cat, ray);
    if (!toCat) return false;
    const std::optional<RaycastHit> hit = game.Physics().Raycast(ray, *toCat);
    if (!hit || !hit->collider) return true;
    // Only the world can hide the cat, not the robot's own box inside it.
    for (const GameObject* object = &hit->collider->gameObject(); object; object = object->Parent()) {
        if (object == &gameObject()) return true;
    }
    return false;
}

void RobotControls::OnMouseOver(bool pressed) {
    isMouseOver = true;
    if (m_Renderer) m_Renderer->color = m_MouseOverColor;
    if (!pressed) return;
    if (!runProgram) runProgram = Helpers::GetRunProgram();
    if (runProgram) {
        PointerEventData press;
        runProgram->OnPointerClick(press);
    }
}

void RobotControls::OnMouseExit() {
    isMouseOver = false;
    if (m_Renderer) m_Renderer->color = m_OriginalColor;
}

}  // namespace zimbly
