#include "engine/physics/PhysicsWorld.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zimbly {

namespace {

constexpr int kY = 1;

Vector3 AxisVector(int axis, float length) {
    Vector3 v;
    Bounds::SetAxis(v, axis, length);
    return v;
}

// A body moved further than this since the last step was put somewhere new by a script (a reset,
// a teleport) rather than moved: where it was says nothing about how its contacts began.
constexpr float kTeleportDistance = 1.0f;

// Rounds of body-against-body contacts per step: enough for a shove to come back along a short row.
constexpr int kShoveRounds = 3;

// Where the collider was when the last step ended: its box `now`, shifted back by what the body
// has moved since (by this step or by a script).
Bounds BoundsWhenSettled(const Bounds& now, const Rigidbody& body, Vector3 settledPosition, bool settled) {
    Vector3 back = settledPosition - body.transform().Position();
    if (!settled || back.Magnitude() > kTeleportDistance) return now;
    return now.Offset(back);
}

// The axis along which to push a body's box `now` out of `other`, or -1 for none. `before` is
// the body's box when the last step ended.
int ContactAxis(const Bounds& before, const Bounds& now, const Bounds& other, const Rigidbody& body) {
    int axis = -1;
    if (!before.OverlapsOnAxis(other, kY)) {
        // It came down onto the other box (or up against it): rest on it, whatever the sides do.
        axis = kY;
    } else {
        float best = 0;
        for (int a : {0, 2}) {
            if (before.OverlapsOnAxis(other, a)) continue;
            float depth = std::fabs(now.Separation(other, a));
            if (axis < 0 || depth < best) {
                axis = a;
                best = depth;
            }
        }
    }
    if (axis < 0) {
        // Already overlapping (a box that just grew): the shortest way out.
        float best = 0;
        for (int a = 0; a < 3; ++a) {
            float depth = std::fabs(now.Separation(other, a));
            if (axis < 0 || depth < best) {
                axis = a;
                best = depth;
            }
        }
    }
    if (body.IsPositionFrozen(axis)) {
        // A body held on that axis (a character that walks by script) gets out along another.
        int free = -1;
        float best = 0;
        for (int a = 0; a < 3; ++a) {
            if (body.IsPositionFrozen(a)) continue;
            float depth = std::fabs(now.Separation(other, a));
            if (free < 0 || depth < best) {
                free = a;
                best = depth;
            }
        }
        axis = free;
    }
    return axis;
}

// The signed distance that moves `now` out of `other` along `axis`: back to the side it came
// from when it met the other box face on (apart on that axis only), otherwise the shorter way.
float PushOut(const Bounds& before, const Bounds& now, const Bounds& other, int axis) {
    bool faceOn = !before.OverlapsOnAxis(other, axis) && before.OverlapsOnAxis(other, (axis + 1) % 3) &&
                  before.OverlapsOnAxis(other, (axis + 2) % 3);
    if (faceOn) {
        bool cameFromBelow = Bounds::Axis(before.max, axis) <= Bounds::Axis(other.min, axis) + Bounds::margin;
        return cameFromBelow ? Bounds::Axis(other.min, axis) - Bounds::Axis(now.max, axis)
                             : Bounds::Axis(other.max, axis) - Bounds::Axis(now.min, axis);
    }
    return now.Separation(other, axis);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registration.

void PhysicsWorld::Add(Collider& collider) {
    if (std::find(colliders.begin(), colliders.end(), &collider) != colliders.end()) return;
    colliders.push_back(&collider);
    dirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    std::erase(colliders, &collider);
    dirty = true;
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (std::find(rigidbodies.begin(), rigidbodies.end(), &body) != rigidbodies.end()) return;
    rigidbodies.push_back(&body);
    dirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
    std::erase(rigidbodies, &body);
    dirty = true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, bool hitTriggers) const {
    std::optional<RaycastHit> nearest;
    for (Collider* collider : colliders) {
        if (collider->isTrigger && !hitTriggers) continue;
        // Boxes are read now, not from the step's cache: a script may have moved them since.
        const std::optional<float> distance = IntersectRay(collider->WorldBounds(), ray);
        if (!distance || *distance > maxDistance) continue;
        if (nearest && nearest->distance <= *distance) continue;
        nearest = RaycastHit{ObjectRef<Collider>(*collider), ray.GetPoint(*distance), *distance};
    }
    return nearest;
}

void PhysicsWorld::Rebuild() {
    dirty = false;
    bodies.clear();
    staticSolids.clear();
    staticTriggers.clear();
    std::unordered_map<const GameObject*, std::size_t> bodyOf;
    for (Rigidbody* rb : rigidbodies) {
        if (bodyOf.contains(&rb->gameObject())) continue;  // one body per object; the first wins
        bodyOf.emplace(&rb->gameObject(), bodies.size());
        bodies.push_back({rb, {}, {}, {}, {}});
    }
    for (Collider* c : colliders) {
        auto found = bodyOf.find(&c->gameObject());
        if (found != bodyOf.end()) {
            Body& body = bodies[found->second];
            (c->isTrigger ? body.triggers : body.solids).push_back(c);
        } else {
            (c->isTrigger ? staticTriggers : staticSolids).push_back(c);
        }
    }
    solidShapes.clear();
    for (Collider* c : staticSolids) solidShapes.push_back({c, c->WorldBounds()});
    solidGrid.Build(solidShapes);
}

void PhysicsWorld::MeasureBody(Body& body) {
    body.solidBounds.resize(body.solids.size());
    for (std::size_t i = 0; i < body.solids.size(); ++i) body.solidBounds[i] = body.solids[i]->WorldBounds();
    body.triggerBounds.resize(body.triggers.size());
    for (std::size_t i = 0; i < body.triggers.size(); ++i) body.triggerBounds[i] = body.triggers[i]->WorldBounds();
}

void PhysicsWorld::MoveBody(Body& body, Vector3 delta) {
    Transform& t = body.rigidbody->transform();
    t.SetPosition(t.Position() + delta);
    MeasureBody(body);
}

// ---------------------------------------------------------------------------------------------
// The static grid.

namespace {
// A shape covering more cells than this is compared with every body instead.
constexpr long long kMaxCellsPerShape = 64;
// Cells beyond this many in all make the grid give up and answer every shape.
constexpr long long kMaxCells = 1 << 20;

bool FiniteBox(const Bounds& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) && std::isfinite(b.max.z) &&
           std::fabs(b.min.x) < 1e6f && std::fabs(b.max.x) < 1e6f && std::fabs(b.min.z) < 1e6f && std::fabs(b.max.z) < 1e6f;
}
// Finite, and covering few enough cells to be kept in them.
bool Small(const Bounds& b) {
    if (!FiniteBox(b) || b.min.x > b.max.x || b.min.z > b.max.z) return false;
    const auto cellsX = static_cast<long long>(std::floor(b.max.x)) - static_cast<long long>(std::floor(b.min.x)) + 1;
    const auto cellsZ = static_cast<long long>(std::floor(b.max.z)) - static_cast<long long>(std::floor(b.min.z)) + 1;
    return cellsX * cellsZ <= kMaxCellsPerShape;
}
}  // namespace

void PhysicsWorld::StaticGrid::Build(const std::vector<Shape>& shapes) {
    cells.clear();
    everywhere.clear();
    width = depth = 0;
    bool any = false;
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    for (const Shape& shape : shapes) {
        const Bounds& b = shape.bounds;
        if (!Small(b)) continue;
        const int bx0 = static_cast<int>(std::floor(b.min.x)), bx1 = static_cast<int>(std::floor(b.max.x));
        const int bz0 = static_cast<int>(std::floor(b.min.z)), bz1 = static_cast<int>(std::floor(b.max.z));
        x0 = any ? std::min(x0, bx0) : bx0;
        x1 = any ? std::max(x1, bx1) : bx1;
        z0 = any ? std::min(z0, bz0) : bz0;
        z1 = any ? std::max(z1, bz1) : bz1;
        any = true;
    }
    const long long total = any ? static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) : 0;
    if (total > kMaxCells) any = false;
    if (any) {
        minX = x0;
        minZ = z0;
        width = x1 - x0 + 1;
        depth = z1 - z0 + 1;
        cells.resize(static_cast<std::size_t>(total));
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        int cx0, cx1, cz0, cz1;
        const Bounds& b = shapes[i].bounds;
        const bool placed = any && Small(b) && CellRange(b, cx0, cx1, cz0, cz1);
        if (!placed) {
            everywhere.push_back(index);
            continue;
        }
        for (int z = cz0; z <= cz1; ++z) {
            for (int x = cx0; x <= cx1; ++x) cells[static_cast<std::size_t>((z - minZ) * width + (x - minX))].push_back(index);
        }
    }
}

bool PhysicsWorld::StaticGrid::CellRange(const Bounds& box, int& x0, int& x1, int& z0, int& z1) const {
    if (width == 0) return false;
    const float lowX = std::max(box.min.x, static_cast<float>(minX)), highX = std::min(box.max.x, static_cast<float>(minX + width - 1));
    const float lowZ = std::max(box.min.z, static_cast<float>(minZ)), highZ = std::min(box.max.z, static_cast<float>(minZ + depth - 1));
    x0 = static_cast<int>(std::floor(lowX));
    x1 = static_cast<int>(std::floor(highX));
    z0 = static_cast<int>(std::floor(lowZ));
    z1 = static_cast<int>(std::floor(highZ));
    x1 = std::min(x1, minX + width - 1);
    z1 = std::min(z1, minZ + depth - 1);
    return x0 <= x1 && z0 <= z1;
}

void PhysicsWorld::StaticGrid::Query(const Bounds& box, std::vector<std::uint32_t>& out) const {
    out.assign(everywhere.begin(), everywhere.end());
    int x0, x1, z0, z1;
    if (!(box.min.x <= box.max.x && box.min.z <= box.max.z)) {
        // A box that is not finite: every shape is a candidate.
        for (const auto& cell : cells) out.insert(out.end(), cell.begin(), cell.end());
    } else if (CellRange(box, x0, x1, z0, z1)) {
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const auto& cell = cells[static_cast<std::size_t>((z - minZ) * width + (x - minX))];
                out.insert(out.end(), cell.begin(), cell.end());
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---------------------------------------------------------------------------------------------
// The step.

std::vector<TriggerEvent> PhysicsWorld::Step(float deltaTime) {
    if (dirty) Rebuild();
    if (deltaTime <= 0) return {};

    triggerShapes.clear();
    for (Collider* c : staticTriggers) triggerShapes.push_back({c, c->WorldBounds()});
    // Scripts may have moved bodies since the last step.
    for (Body& body : bodies) MeasureBody(body);

    // 1. Motion.
    for (Body& body : bodies) Integrate(body, deltaTime);
    // 2. Bodies against bodies, once each has been settled on the static world (so one that lands
    // on another rests on where it lies, not where gravity moved it), then 3. against the static
    // world again, which always has the last word.
    // A shove that a wall stops is handed back along a row of bodies over a few rounds, so a
    // crate shoved against a wall holds the one behind it instead of swallowing it.
    for (Body& body : bodies) ResolveAgainstStatics(body);
    for (int round = 0; round < kShoveRounds; ++round) {
        bool shoved = false;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            for (std::size_t j = i + 1; j < bodies.size(); ++j) shoved = ResolvePair(bodies[i], bodies[j], deltaTime) || shoved;
        }
        for (Body& body : bodies) ResolveAgainstStatics(body);
        if (!shoved) break;
    }
    for (Body& body : bodies) {
        body.rigidbody->settledPosition = body.rigidbody->transform().Position();
        body.rigidbody->settled = true;
    }
    // 4. Trigger contacts.
    std::vector<TriggerEvent> events;
    CollectTriggerEvents(events);
    return events;
}

void PhysicsWorld::Integrate(Body& body, float deltaTime) const {
    Rigidbody& rb = *body.rigidbody;
    rb.blocked = {};
    if (rb.isKinematic) return;
    Transform& t = rb.transform();
    Vector3 position = t.Position();
    if (!rb.settled) {
        // A body new to the world has no last step: where it starts this one stands in for it.
        rb.settledPosition = position;
        rb.settled = true;
    }
    if (position.y < fallLimit) {
        rb.velocity = Vector3::zero();
        rb.angularVelocity = Vector3::zero();
        rb.grounded = false;
        return;
    }
    Vector3 v = rb.velocity;
    if (rb.useGravity) v += gravity * deltaTime;
    if (rb.grounded && rb.friction > 0) {
        float speed = std::sqrt(v.x * v.x + v.z * v.z);
        float slowed = std::max(0.0f, speed - rb.friction * gravity.Magnitude() * deltaTime);
        if (speed > 0) {
            v.x *= slowed / speed;
            v.z *= slowed / speed;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (rb.IsPositionFrozen(axis)) Bounds::SetAxis(v, axis, 0);
    }
    rb.velocity = v;
    t.SetPosition(position + v * deltaTime);
    // (Measured again below, after the turn.)

    Vector3 w = rb.angularVelocity;
    if (HasConstraint(rb.constraints, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (HasConstraint(rb.constraints, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (HasConstraint(rb.constraints, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
    rb.angularVelocity = w;
    float turn = w.Magnitude() * deltaTime;
    if (turn > 0) t.SetRotation(Quaternion::AngleAxis(turn * 57.2957795f, w) * t.Rotation());
    rb.grounded = false;
    MeasureBody(body);
}

bool PhysicsWorld::ResolvePair(Body& a, Body& b, float deltaTime) {
    Rigidbody& ra = *a.rigidbody;
    Rigidbody& rb = *b.rigidbody;
    if (ra.isKinematic && rb.isKinematic) return false;
    bool resolved = false;
    for (std::size_t ia = 0; ia < a.solids.size(); ++ia) {
        for (std::size_t ib = 0; ib < b.solids.size(); ++ib) {
            // Copies: a move below measures the bodies again.
            const Bounds nowA = a.solidBounds[ia];
            const Bounds nowB = b.solidBounds[ib];
            if (!nowA.Overlaps(nowB) || !a.solids[ia]->Meets(*b.solids[ib])) continue;
            Bounds beforeA = BoundsWhenSettled(nowA, ra, ra.settledPosition, ra.settled);
            Bounds beforeB = BoundsWhenSettled(nowB, rb, rb.settledPosition, rb.settled);
            // Bodies that already overlapped are left alone; pushing them apart now would throw
            // one of them across the board.
            if (beforeA.Overlaps(beforeB)) continue;

            if (!beforeA.OverlapsOnAxis(beforeB, kY)) {
                // One came down on the other: the upper one rests on the lower.
                bool aIsUpper = nowA.Center().y > nowB.Center().y;
                Body& upperBody = aIsUpper ? a : b;
                Body& lowerBody = aIsUpper ? b : a;
                Rigidbody& upper = *upperBody.rigidbody;
                Rigidbody& lower = *lowerBody.rigidbody;
                float depth = aIsUpper ? nowB.max.y - nowA.min.y : nowA.max.y - nowB.min.y;
                if (!upper.isKinematic && !upper.IsPositionFrozen(kY)) {
                    MoveBody(upperBody, {0, depth, 0});
                    upper.velocity.y = std::max(upper.velocity.y, lower.velocity.y);
                    upper.grounded = true;
                } else if (!lower.isKinematic && !lower.IsPositionFrozen(kY)) {
                    MoveBody(lowerBody, {0, -depth, 0});
                    lower.velocity.y = std::min(lower.velocity.y, upper.velocity.y);
                }
                resolved = true;
                continue;
            }

            // Side by side: the axis on which they were apart, the shallower if both x and z.
            int axis = -1;
            float best = 0;
            for (int candidate : {0, 2}) {
                if (beforeA.OverlapsOnAxis(beforeB, candidate)) continue;
                float depth = std::fabs(nowA.Separation(nowB, candidate));
                if (axis < 0 || depth < best) {
                    axis = candidate;
                    best = depth;
                }
            }
            if (axis < 0) continue;
            // +1 when b lay on the positive side of a.
            float towardsB = Bounds::Axis(beforeA.max, axis) <= Bounds::Axis(beforeB.min, axis) + Bounds::margin ? 1.0f : -1.0f;
            float depth = towardsB > 0 ? Bounds::Axis(nowA.max, axis) - Bounds::Axis(nowB.min, axis)
                                       : Bounds::Axis(nowB.max, axis) - Bounds::Axis(nowA.min, axis);
            // The one that ran into the other since the last step shoves it: it takes the whole
            // way out and at least the shover's speed. One that cannot give way on this axis
            // (frozen, kinematic, or already stopped by a wall in this step) holds, and the
            // shover is stopped instead; when neither can move they stay as they are.
            float approachA = Bounds::Axis(ra.transform().Position() - ra.settledPosition, axis) * towardsB;
            float approachB = Bounds::Axis(rb.transform().Position() - rb.settledPosition, axis) * -towardsB;
            bool aShoves = approachA >= approachB;
            Body& shoverBody = aShoves ? a : b;
            Body& shovedBody = aShoves ? b : a;
            Rigidbody& shover = *shoverBody.rigidbody;
            Rigidbody& shoved = *shovedBody.rigidbody;
            float forward = aShoves ? towardsB : -towardsB;
            auto canGiveWay = [axis](const Rigidbody& body) {
                return !body.isKinematic && !body.IsPositionFrozen(axis) && !body.blocked[static_cast<std::size_t>(axis)];
            };
            if (canGiveWay(shoved)) {
                MoveBody(shovedBody, AxisVector(axis, depth * forward));
                float along = Bounds::Axis(shoved.velocity, axis) * forward;
                float shoverSpeed = std::max(Bounds::Axis(shover.velocity, axis) * forward, depth / deltaTime);
                Bounds::SetAxis(shoved.velocity, axis, std::max(along, shoverSpeed) * forward);
            } else if (canGiveWay(shover)) {
                MoveBody(shoverBody, AxisVector(axis, -depth * forward));
                if (Bounds::Axis(shover.velocity, axis) * forward > 0) Bounds::SetAxis(shover.velocity, axis, 0);
                shover.blocked[static_cast<std::size_t>(axis)] = true;
            } else {
                continue;
            }
            resolved = true;
        }
    }
    return resolved;
}

void PhysicsWorld::ResolveAgainstStatics(Body& body) {
    Rigidbody& rb = *body.rigidbody;
    if (rb.isKinematic) return;
    for (std::size_t k = 0; k < body.solids.size(); ++k) {
        Collider* c = body.solids[k];
        Bounds now = body.solidBounds[k];
        // Where the body was when the last step ended does not change as it is pushed now.
        const Bounds before = BoundsWhenSettled(now, rb, rb.settledPosition, rb.settled);
        // The shapes in the order of the list, those near the box only: after each push the
        // neighbourhood is asked again, for the shapes not yet looked at.
        solidGrid.Query(now, nearby);
        std::uint32_t next = 0;
        for (std::size_t n = 0; n < nearby.size(); ++n) {
            const std::uint32_t index = nearby[n];
            if (index < next) continue;
            next = index + 1;
            const Shape& shape = solidShapes[index];
            if (!now.Overlaps(shape.bounds) || !c->Meets(*shape.collider)) continue;
            int axis = ContactAxis(before, now, shape.bounds, rb);
            if (axis < 0) continue;
            float push = PushOut(before, now, shape.bounds, axis);
            Vector3 delta = AxisVector(axis, push);
            MoveBody(body, delta);
            now = now.Offset(delta);
            solidGrid.Query(now, nearby);
            n = static_cast<std::size_t>(-1);
            float along = Bounds::Axis(rb.velocity, axis);
            if (along * push < 0) Bounds::SetAxis(rb.velocity, axis, 0);
            if (axis == kY && push > 0) rb.grounded = true;
            if (axis != kY) rb.blocked[static_cast<std::size_t>(axis)] = true;
        }
    }
}

void PhysicsWorld::CollectTriggerEvents(std::vector<TriggerEvent>& events) {
    std::vector<Contact> current;
    std::set<ContactKey> currentKeys;
    auto touch = [&](Collider* first, Collider* second) {
        ContactKey key{first->Id(), second->Id()};
        if (!currentKeys.insert(key).second) return;
        current.push_back({key, first, second});
        bool continuing = contactKeys.contains(key);
        events.push_back({continuing ? TriggerEvent::Kind::Stay : TriggerEvent::Kind::Enter, first, second});
    };

    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Body& body = bodies[i];
        for (int part = 0; part < 2; ++part) {
            const std::vector<Collider*>& list = part == 0 ? body.solids : body.triggers;
            const std::vector<Bounds>& boxes = part == 0 ? body.solidBounds : body.triggerBounds;
            for (std::size_t k = 0; k < list.size(); ++k) {
                Collider* c = list[k];
                const Bounds& bounds = boxes[k];
                for (const Shape& shape : triggerShapes) {
                    if (bounds.Overlaps(shape.bounds) && c->Meets(*shape.collider)) touch(c, shape.collider);
                }
                if (c->isTrigger) {
                    solidGrid.Query(bounds, nearby);
                    for (std::uint32_t index : nearby) {
                        const Shape& shape = solidShapes[index];
                        if (bounds.Overlaps(shape.bounds) && c->Meets(*shape.collider)) touch(c, shape.collider);
                    }
                }
                // Other bodies, when one of the two colliders is a trigger.
                for (std::size_t j = i + 1; j < bodies.size(); ++j) {
                    for (int otherPart = 0; otherPart < 2; ++otherPart) {
                        const Body& other = bodies[j];
                        const std::vector<Collider*>& others = otherPart == 0 ? other.solids : other.triggers;
                        const std::vector<Bounds>& otherBoxes = otherPart == 0 ? other.solidBounds : other.triggerBounds;
                        for (std::size_t m = 0; m < others.size(); ++m) {
                            Collider* o = others[m];
                            if ((c->isTrigger || o->isTrigger) && bounds.Overlaps(otherBoxes[m]) && c->Meets(*o)) touch(c, o);
                        }
                    }
                }
            }
        }
    }

    // Contacts that ended. A destroyed collider ends its contacts without a word.
    for (const Contact& old : contacts) {
        if (currentKeys.contains(old.key)) continue;
        Collider* first = old.first.Get();
        Collider* second = old.second.Get();
        if (!first || !second || first->IsDestroyed() || second->IsDestroyed()) continue;
        events.push_back({TriggerEvent::Kind::Exit, old.first, old.second});
    }
    contacts = std::move(current);
    contactKeys = std::move(currentKeys);
}

}  // namespace zimbly
