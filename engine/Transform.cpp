#include "engine/Transform.h"

#include "engine/GameObject.h"

#include <array>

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
    // Hierarchies are shallow; a fixed stack covers them without allocating, and deeper ones
    // still work by folding the remainder recursively.
    constexpr int kStack = 32;
    std::array<const Transform*, kStack> chain;
    int count = 0;
    const Transform* t = this;
    while (t && count < kStack) {
        chain[count++] = t;
        t = t->Parent();
    }
    Pose pose = t ? t->WorldPose() : Pose{Vector3::zero(), Quaternion::Identity(), Vector3::one()};
    for (int i = count - 1; i >= 0; --i) {
        const Transform& level = *chain[i];
        pose.position = pose.position + pose.rotation * Vector3::Scale(pose.scale, level.localPosition);
        pose.rotation = pose.rotation * level.localRotation;
        pose.scale = Vector3::Scale(pose.scale, level.localScale);
    }
    return pose;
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
