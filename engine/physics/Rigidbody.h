#pragma once

#include "engine/Component.h"
#include "engine/Vector3.h"

#include <array>
#include <cstdint>

namespace zimbly {

// Axes on which the physics layer leaves a body alone (bit flags; combine with |).
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) == static_cast<std::uint32_t>(flag);
}

// A body the physics layer moves: gravity, its velocity, and the pushes of what it collides with.
// Its shape is the non-trigger colliders on its own object. Scripts may also set its transform
// directly (a character walking from tile to tile); such a move counts as a push against what it runs into,
// never as the body's own velocity.
class Rigidbody : public Component {
public:
    // Units per second; set it to launch or stop the body.
    Vector3 velocity;
    // Radians per second about the world axes.
    Vector3 angularVelocity;
    bool useGravity = true;
    // Moved only by its transform; pushes other bodies but is never pushed itself.
    bool isKinematic = false;
    // While the body rests on something, its horizontal speed drops by friction x gravity per
    // second (0: it slides on for ever).
    float friction = 0;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // True when the last fixed step found the body resting on something below it.
    bool IsGrounded() const { return grounded; }
    bool IsPositionFrozen(int axis) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool grounded = false;
    // Where the last fixed step left the body: the reference for telling how a contact began.
    Vector3 settledPosition;
    bool settled = false;
    // Stopped by a static collider on x, y, z in this step: it can no longer give way there.
    std::array<bool, 3> blocked{};
};

}  // namespace zimbly
