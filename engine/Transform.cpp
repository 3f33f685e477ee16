#include "engine/Transform.h"

#include "engine/GameObject.h"


namespace zimbly {

namespace {

float SafeInverse(float value) { return value == 0 ? 0 : 1 / value; }

Vector3 DivideScale(Vector3 value, Vector3 scale) {
    return {value.x * SafeInverse(scale.x), value.y * SafeInverse(scale.y), value.z * SafeInverse(scale.z)};
}

}  // namespace

Transform* Transform::Parent() const {
    GameObject* parent = owner.Parent();
    return parent ? &parent->transform : nullptr;
}

Transform::Pose Transform::WorldPose() const {
    if (hasWorldPose && UnchangedSince(worldPoseAt)) return worldPose;
    // The stamp before folding: a change made after it is seen next time.
    const std::uint64_t now = pose_changes::Now();
    worldPose = FoldWorldPose();
    worldPoseAt = now;
    hasWorldPose = true;
    return worldPose;
}

Transform::Pose Transform::FoldWorldPose() const {
    // The fold from the root down to the parent is the parent's own world pose (kept by it).
    const Transform* parent = Parent();
    Pose pose = parent ? parent->WorldPose() : Pose{Vector3::zero(), Quaternion::Identity(), Vector3::one()};
    pose.position = pose.position + pose.rotation * Vector3::Scale(pose.scale, localPosition);
    pose.rotation = pose.rotation * localRotation;
    pose.scale = Vector3::Scale(pose.scale, localScale);
    return pose;
}

bool Transform::UnchangedSince(std::uint64_t stamp) const {
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t->changedAt > stamp) return false;
    }
    return true;
}

Vector3 Transform::Position() const { return WorldPose().position; }

Quaternion Transform::Rotation() const {
    Quaternion r = localRotation;
    for (Transform* p = Parent(); p; p = p->Parent()) r = p->localRotation * r;
    return r;
}

Vector3 Transform::LossyScale() const {
    Vector3 s = localScale;
    for (Transform* p = Parent(); p; p = p->Parent()) s = Vector3::Scale(p->localScale, s);
    return s;
}

void Transform::SetPosition(Vector3 position) {
    Transform* parent = Parent();
    Assign(localPosition, parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    Transform* parent = Parent();
    Assign(localRotation, (parent ? parent->Rotation().Inverse() * rotation : rotation).Normalized());
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    Pose pose = WorldPose();
    return pose.position + pose.rotation * Vector3::Scale(pose.scale, localPoint);
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    Pose pose = WorldPose();
    return DivideScale(pose.rotation.Inverse() * (worldPoint - pose.position), pose.scale);
}

void Transform::Translate(Vector3 offset, Space relativeTo) {
    Vector3 worldOffset = relativeTo == Space::Self ? TransformDirection(offset) : offset;
    SetPosition(Position() + worldOffset);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

}  // namespace zimbly
