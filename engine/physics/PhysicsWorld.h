#pragma once

#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Ray.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zimbly {

class Collider;
class GameObject;
class Rigidbody;

// A contact with a trigger volume that began, went on or ended in a fixed step. `first` is on a
// body; `second` is the collider it touches.
struct TriggerEvent {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    ObjectRef<Collider> first;
    ObjectRef<Collider> second;
};

// The first collider a ray meets, and where.
struct RaycastHit {
    ObjectRef<Collider> collider;
    Vector3 point;
    // Along the ray, in units of its direction's length.
    float distance = 0;
};

// The engine's small physics layer for a tile world: boxes aligned with the world axes, bodies
// under gravity, static colliders, pushing and trigger volumes. It is deterministic: the same
// scene stepped the same way gives the same result, bit for bit, because everything runs in the
// order the colliders and bodies were enabled.
//
// ONE STEP (Step, every 0.02 s of frame time, after FixedUpdate):
//   1. every body: gravity, friction while it rests on something, velocity into position;
//   2. bodies against static colliders: pushed out, their speed into the collider dropped;
//   3. bodies against bodies: a body that runs into another from the side shoves it the whole
//      way out, and the shoved one takes on at least the speed of the shove; a body that cannot
//      give way (frozen on that axis, kinematic, or stopped by a wall) stops the shover instead;
//      a body that comes down on another rests on it;
//   4. bodies against static colliders again, so that nothing is shoved into a wall; 3 and 4
//      repeat (a few rounds at most) while bodies still shove each other;
//   5. trigger contacts compared with the last step's: Enter, Stay and Exit events.
// How a contact began decides the way out: the axis on which the two boxes were still apart
// when the last step ended (resting on top wins), so a crate shoved along a floor of tiles never
// catches on the seams between them. Two bodies that already overlapped are left to part by
// themselves. A body frozen on an axis is only ever moved along the others.
//
// Static solid colliders (tiles, walls) are taken to stay where they are: their boxes are read
// when the set of colliders changes, not every step. To move one, disable and enable it again,
// or give its object a kinematic Rigidbody. Triggers may move freely (a pickup being carried off does).
class PhysicsWorld {
public:
    Vector3 gravity{0, -9.81f, 0};
    // A body that falls below this height stops there, so a lost object does not fall for ever.
    float fallLimit = -50;

    // Called by Collider and Rigidbody as they are enabled and disabled.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // One fixed step of `deltaTime` seconds; returns the trigger events in a fixed order (bodies
    // in the order they were enabled, each one's colliders likewise, then the contacts that ended).
    std::vector<TriggerEvent> Step(float deltaTime);

    // The nearest collider that the ray meets within maxDistance, or nothing. Triggers are
    // invisible volumes and are passed through unless `hitTriggers`. Among colliders met at the
    // same distance the one enabled first wins.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                      bool hitTriggers = false) const;

    int ColliderCount() const { return static_cast<int>(colliders.size()); }
    int BodyCount() const { return static_cast<int>(rigidbodies.size()); }

private:
    struct Shape {
        Collider* collider = nullptr;
        Bounds bounds;
    };
    struct Body {
        Rigidbody* rigidbody = nullptr;
        std::vector<Collider*> solids;
        std::vector<Collider*> triggers;
        // The boxes of `solids` and `triggers` as the body stands now: taken at the start of the
        // step and again whenever the step moves the body, so no loop asks a collider for its box.
        std::vector<Bounds> solidBounds;
        std::vector<Bounds> triggerBounds;
    };
    // The static solids' boxes by the 1 x 1 cells of the x-z plane they cover, so that a body is
    // compared with the shapes near it only. Shapes too large or not finite are in every answer.
    class StaticGrid {
    public:
        void Build(const std::vector<Shape>& shapes);
        // The indices of the shapes that may overlap `box`, in increasing order.
        void Query(const Bounds& box, std::vector<std::uint32_t>& out) const;

    private:
        bool CellRange(const Bounds& box, int& x0, int& x1, int& z0, int& z1) const;
        int minX = 0, minZ = 0, width = 0, depth = 0;
        std::vector<std::vector<std::uint32_t>> cells;
        std::vector<std::uint32_t> everywhere;
    };
    using ContactKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Contact {
        ContactKey key;
        ObjectRef<Collider> first;
        ObjectRef<Collider> second;
    };

    void Rebuild();
    static void MeasureBody(Body& body);
    // Moves the body and measures its boxes again.
    static void MoveBody(Body& body, Vector3 delta);
    void Integrate(Body& body, float deltaTime) const;
    // Whether any contact of the two was resolved.
    bool ResolvePair(Body& a, Body& b, float deltaTime);
    void ResolveAgainstStatics(Body& body);
    void CollectTriggerEvents(std::vector<TriggerEvent>& events);

    // Registered, in the order they were enabled.
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> rigidbodies;
    // Derived from the two lists when they change.
    bool dirty = true;
    std::vector<Body> bodies;
    std::vector<Collider*> staticSolids;
    std::vector<Collider*> staticTriggers;
    // The static colliders' boxes: solids as they were when the lists were made, triggers as
    // they are in this step.
    std::vector<Shape> solidShapes;
    std::vector<Shape> triggerShapes;
    StaticGrid solidGrid;
    std::vector<std::uint32_t> nearby;
    // The trigger contacts of the last step.
    std::vector<Contact> contacts;
    std::set<ContactKey> contactKeys;
};

}  // namespace zimbly
