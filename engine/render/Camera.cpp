#include "engine/render/Camera.h"

#include "engine/Engine.h"
#include "engine/Mathf.h"
#include "engine/Tags.h"
#include "engine/render/Matrix4.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

Camera* Camera::main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    GameObject* object = engine->FindWithTag(Tags::MainCamera);
    return object ? object->GetComponent<Camera>() : nullptr;
}

namespace {

// The renderer's limits on a camera's settings, so that the pointer meets what is drawn.
float DrawnFieldOfView(const Camera& camera) { return std::clamp(camera.fieldOfView, 1.0f, 179.0f); }
float Aspect(int width, int height) {
    return height > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

}  // namespace

Ray Camera::ScreenPointToRay(Vector2 pixel, int screenWidth, int screenHeight) const {
    const float halfHeight = std::tan(DrawnFieldOfView(*this) * Mathf::Deg2Rad * 0.5f);
    const float halfWidth = halfHeight * Aspect(screenWidth, screenHeight);
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    // The view looks along +z with x to the right and y up: one unit ahead, the screen's edges lie
    // at ±halfWidth and ±halfHeight.
    const Vector3 inView{(pixel.x / w * 2 - 1) * halfWidth, (pixel.y / h * 2 - 1) * halfHeight, 1};
    return {transform().Position(), transform().Rotation() * inView};
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPoint, int screenWidth, int screenHeight) const {
    const Transform& t = transform();
    const Matrix4 view = Matrix4::InverseRigid(t.Position(), t.Rotation());
    const float nearPlane = std::max(nearClipPlane, 0.001f);
    const float farPlane = std::max(farClipPlane, nearPlane + 0.01f);
    const Matrix4 projection =
        Matrix4::Perspective(DrawnFieldOfView(*this), Aspect(screenWidth, screenHeight), nearPlane, farPlane);
    float depth = 0;
    const Vector3 clip = (projection * view).TransformProjected(worldPoint, depth);
    return {(clip.x + 1) / 2 * static_cast<float>(screenWidth), (clip.y + 1) / 2 * static_cast<float>(screenHeight), depth};
}

}  // namespace zimbly
