#include "engine/physics/BoxCollider.h"

#include "engine/Transform.h"

#include <array>
#include <cmath>
#include <cstring>

namespace zimbly {

namespace {

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
};

// The object's world pose in one walk of its parents (the physics layer asks for every collider's
// box every step; Transform's position, rotation and scale queries would walk the chain three times).
Pose WorldPoseOf(const Transform& transform) {
    constexpr int kDepth = 16;
    std::array<const Transform*, kDepth> chain;
    int count = 0;
    for (const Transform* t = &transform; t; t = t->Parent()) {
        if (count == kDepth) {
            // Deeper than any board: ask the transform itself.
            return {transform.Position(), transform.Rotation(), transform.LossyScale()};
        }
        chain[count++] = t;
    }
    Pose pose;
    for (int i = count - 1; i >= 0; --i) {
        const Transform& level = *chain[i];
        pose.position = pose.position + pose.rotation * Vector3::Scale(pose.scale, level.LocalPosition());
        pose.rotation = pose.rotation * level.LocalRotation();
        pose.scale = Vector3::Scale(pose.scale, level.LocalScale());
    }
    return pose;
}

}  // namespace

Bounds BoxCollider::WorldBounds() const {
    const Transform& own = transform();
    if (measuredFor == &own && std::memcmp(&center, &measuredCenter, sizeof center) == 0 &&
        std::memcmp(&size, &measuredSize, sizeof size) == 0 && own.UnchangedSince(measuredAt)) {
        return measured;
    }
    // The stamp before measuring: a change made after it is seen next time.
    const std::uint64_t now = pose_changes::Now();
    measured = Measure();
    measuredCenter = center;
    measuredSize = size;
    measuredAt = now;
    measuredFor = &own;
    return measured;
}

Bounds BoxCollider::Measure() const {
    Pose pose = WorldPoseOf(transform());
    Vector3 half = Vector3::Scale(size, pose.scale) * 0.5f;
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    // The world-axis box around the turned box: each world axis gets the projections of the
    // three turned half-axes.
    Vector3 ax = pose.rotation * Vector3{half.x, 0, 0};
    Vector3 ay = pose.rotation * Vector3{0, half.y, 0};
    Vector3 az = pose.rotation * Vector3{0, 0, half.z};
    Vector3 extent{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                   std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    // The faces relative to the object first, then moved to its position: a box whose bottom is
    // at the object's origin then has its bottom exactly at the object's height, so a body comes
    // to rest exactly on a tile top instead of a rounding error away from it.
    Vector3 offset = pose.rotation * Vector3::Scale(center, pose.scale);
    return {pose.position + (offset - extent), pose.position + (offset + extent)};
}

}  // namespace zimbly
