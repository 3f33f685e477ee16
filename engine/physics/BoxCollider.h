#pragma once

#include "engine/physics/Collider.h"
#include "engine/Vector3.h"

#include <cstdint>

namespace zimbly {

class Transform;

// A box in the object's local space: `center` and `size` are in the object's own units, so they
// scale and turn with it. The physics layer uses the world-axis box around it.
class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::one();

    // Measured again only when the box or a transform of the object's chain has changed since
    // the last time: the physics layer asks for the boxes of still triggers every step.
    Bounds WorldBounds() const override;

private:
    Bounds Measure() const;

    mutable Bounds measured;
    mutable Vector3 measuredCenter, measuredSize;
    mutable const Transform* measuredFor = nullptr;
    mutable std::uint64_t measuredAt = 0;
};

}  // namespace zimbly
