#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/physics/Ray.h"

#include <cstdint>

namespace zimbly {

enum class CameraClearFlags {
    SolidColor,  // colour and depth cleared
    Depth,       // only the depth buffer: draws over what earlier cameras drew
    Nothing,
};

// A view of the scene from its object's transform, looking along the object's forward (+z).
// Cameras draw in increasing `depth`; each draws the objects whose layer bit is in `cullingMask`.
class Camera : public Component {
public:
    static constexpr std::uint32_t everything = 0xFFFFFFFFu;

    float fieldOfView = 60;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    std::uint32_t cullingMask = everything;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::FromBytes(49, 77, 121);

    // The camera of the object tagged "MainCamera", or nullptr.
    static Camera* main();

    // The ray from the camera through a screen pixel (from the bottom-left corner, y upwards) of a
    // screen of width x height, as the renderer draws this camera over the whole screen. Its
    // direction is 1 long along the camera's forward, so distances along it are depths.
    Ray ScreenPointToRay(Vector2 pixel, int screenWidth, int screenHeight) const;
    // Where a world point is drawn: x and y in screen pixels as above, z its depth in front of the
    // camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 worldPoint, int screenWidth, int screenHeight) const;
};

}  // namespace zimbly
