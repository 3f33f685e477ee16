#pragma once

#include "engine/Component.h"
#include "engine/physics/Bounds.h"

#include <cstdint>

namespace zimbly {

class Rigidbody;

// The shape an object has for the physics layer. A collider on an object with a Rigidbody moves
// with the body; any other collider is static (tiles, walls). A trigger takes no part in
// collisions: it only reports the colliders that enter, stay in and leave it (Component's
// OnTriggerEnter/Stay/Exit) when at least one of the two is on a body.
//
// Collision layers keep some pairs apart: two colliders meet only when each one's
// `collidesWith` holds the other's `layer` bit (a crates-only floor is on a layer a character does
// not collide with).
class Collider : public Component {
public:
    static constexpr std::uint32_t everything = 0xFFFFFFFFu;

    bool isTrigger = false;
    int layer = 0;  // 0 to 31
    std::uint32_t collidesWith = everything;

    // The world-axis box the collider fills now.
    virtual Bounds WorldBounds() const = 0;
    // The Rigidbody on the collider's own object, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;
    bool Meets(const Collider& other) const {
        return layer >= 0 && layer < 32 && other.layer >= 0 && other.layer < 32 &&
               (collidesWith >> other.layer & 1u) && (other.collidesWith >> layer & 1u);
    }

protected:
    // Registration with the engine's physics world: a collider takes part while it is enabled on
    // an active object.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zimbly
