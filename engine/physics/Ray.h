#pragma once

#include "engine/Vector3.h"
#include "engine/physics/Bounds.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace zimbly {

// A half-line from `origin` along `direction` (not necessarily of unit length: distances along
// it are in units of its length).
struct Ray {
    Vector3 origin;
    Vector3 direction;

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// How far along the ray it first meets the box (0 when it starts inside), or nothing when it
// misses. Edges count as a hit.
inline std::optional<float> IntersectRay(const Bounds& box, const Ray& ray) {
    float enter = 0;
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = Bounds::Axis(ray.origin, axis);
        const float direction = Bounds::Axis(ray.direction, axis);
        const float low = Bounds::Axis(box.min, axis);
        const float high = Bounds::Axis(box.max, axis);
        if (direction == 0) {
            // Parallel to this pair of faces: in the slab or never.
            if (origin < low || origin > high) return std::nullopt;
            continue;
        }
        float near = (low - origin) / direction;
        float far = (high - origin) / direction;
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) return std::nullopt;
    }
    return enter;
}

}  // namespace zimbly
