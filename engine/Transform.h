#pragma once

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace zimbly {

class GameObject;

// A count of the changes that can alter what a layout row places: a moved, turned or scaled
// interface object, a resized rectangle, an object added, removed, moved in the hierarchy,
// (de)activated or destroyed, a component added, removed or (en/dis)abled. A row lays out again
// only when it has moved on since the row's last layout (engine/ui/HorizontalLayoutGroup.h).
// Shared by all engines (it only ever causes extra layouts); never goes back.
namespace layout_changes {
inline std::atomic<std::uint64_t> count{1};
inline void Note() { count.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t Now() { return count.load(std::memory_order_relaxed); }
}  // namespace layout_changes

// A count of the changes of any transform's local values or parent, so that what is derived from
// a world pose (a collider's box) can tell whether it still holds: a transform stamps itself with
// the count as it changes. Shared by all engines; never goes back.
namespace pose_changes {
inline std::atomic<std::uint64_t> count{0};
inline std::uint64_t Note() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
inline std::uint64_t Now() { return count.load(std::memory_order_relaxed); }
}  // namespace pose_changes

// Which axes a Translate or Rotate is measured in.
enum class Space { Self, World };

// Position, orientation and scale of a GameObject relative to its parent (its "local" values),
// and the world values that follow from the parent chain. Every GameObject has exactly one, as its
// `transform` member; the hierarchy itself (parent, children, sibling order) lives on GameObject.
// World values are folded from the chain when asked and kept until a local value or parent up the
// chain changes, so they are always current.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner; }
    // The parent's transform, or nullptr for a root object.
    Transform* Parent() const;

    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 position) { Assign(localPosition, position); }
    Quaternion LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quaternion rotation) { Assign(localRotation, rotation.Normalized()); }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 scale) { Assign(localScale, scale); }
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { Assign(localRotation, Quaternion::Euler(degrees)); }

    // From now on, changes of this transform count as layout changes (above). RectTransform
    // asks it for its object when it wakes; the world's objects, which move every frame, do not.
    void TrackLayoutChanges() { tracksLayout = true; }

    // Whether neither this transform nor any above it has changed (a local value, or its parent)
    // since pose_changes stood at `stamp`: the world pose is then the same as it was.
    bool UnchangedSince(std::uint64_t stamp) const;
    // Called by GameObject when the object gets another parent.
    void NoteParentChanged() { changedAt = pose_changes::Note(); }

    // World position; setting it keeps the parent and changes the local position.
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The product of the local scales up the chain (exact while no parent is both rotated and
    // scaled unevenly, which is all this game does).
    Vector3 LossyScale() const;

    // The object's own axes in world space.
    Vector3 Forward() const { return Rotation() * Vector3::forward(); }
    Vector3 Right() const { return Rotation() * Vector3::right(); }
    Vector3 Up() const { return Rotation() * Vector3::up(); }

    // Moves by `offset`, measured along the object's own axes (Space::Self) or the world's.
    void Translate(Vector3 offset, Space relativeTo = Space::Self);
    // Turns by Euler angles (degrees) about the object's own axes (Space::Self) or the world's.
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);

    // A point given in this object's local space, in world space; and back.
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    // A direction (not scaled) given in local space, in world space; and back.
    Vector3 TransformDirection(Vector3 localDirection) const { return Rotation() * localDirection; }
    Vector3 InverseTransformDirection(Vector3 worldDirection) const {
        return Rotation().Inverse() * worldDirection;
    }

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // The world pose, folded from the root down in one walk of the chain; kept until this
    // transform or one above it changes (the physics layer and the scripts ask for positions many
    // times a frame, mostly of objects that have not moved).
    Pose WorldPose() const;
    Pose FoldWorldPose() const;
    // Every change of a local value goes through here.
    template <typename Value>
    void Assign(Value& field, const Value& value) {
        if (tracksLayout && !(field == value)) layout_changes::Note();
        // Bit for bit: a 0 that becomes -0 is a change for whatever was derived from it.
        if (std::memcmp(&field, &value, sizeof(Value)) != 0) changedAt = pose_changes::Note();
        field = value;
    }

    GameObject& owner;
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();
    bool tracksLayout = false;
    std::uint64_t changedAt = 0;
    mutable Pose worldPose;
    mutable std::uint64_t worldPoseAt = 0;
    mutable bool hasWorldPose = false;
};

}  // namespace zimbly
