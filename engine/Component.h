#pragma once

#include "engine/Object.h"
#include "engine/Routine.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zimbly {

// A count of the changes that can let a component not started yet start: one woken, enabled,
// added, or an object whose activeInHierarchy changed. The engine walks the components waiting
// to start only when it has moved on (or the last walk started one). Shared by all engines (it
// only ever causes extra walks); never goes back.
namespace start_changes {
inline std::atomic<std::uint64_t> count{1};
inline void Note() { count.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t Now() { return count.load(std::memory_order_relaxed); }
}  // namespace start_changes

class Collider;
class Engine;
class GameObject;
class Transform;

// The base of every behaviour. A component lives on one GameObject (GameObject::AddComponent)
// and the engine calls its hooks; see Engine.h for when each one runs. Do set-up in Awake or
// Start rather than in the constructor: the component is not attached to its object until the
// constructor has returned.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const;
    Transform& transform() const;
    // The engine this component runs in.
    Engine& engine() const;

    // A disabled component gets no Start, Update, FixedUpdate or LateUpdate calls; its routines
    // keep running. Changing it calls OnEnable / OnDisable while the object is active.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine owned by this component, running it at once up to its first co_await.
    // Refused (logged, empty handle) while the object is inactive or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Destroys the object (and its children) or the component at the end of the frame.
    void Destroy(GameObject* object) const;
    void Destroy(Component* component) const;

    // The same look-ups as on the component's object.
    template <typename T>
    T* GetComponent() const;

    // The number of the component's class (engine/ComponentType.h), 0 when not known.
    std::uint32_t ClassId() const { return classId; }
    // The per-frame hooks a class overrides; the engine calls only those (ComponentType.h finds
    // them when the component is added, for any class, without the class saying so).
    enum : std::uint8_t { kUpdateHook = 1, kFixedUpdateHook = 2, kLateUpdateHook = 4, kEveryHook = 7 };

protected:
    // Once, when the component is first on an active object (at once for a component added to
    // an active object; after the builder returns for scenes and templates being built).
    virtual void Awake() {}
    // After Awake, and each time the component becomes enabled and its object active.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, at the beginning of the update stage of the first frame in which it is active and
    // enabled, before its first Update.
    virtual void Start() {}
    virtual void Update() {}
    // Every fixed step (0.02 s of frame time), after the routines of the frame.
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // When the component or its object is destroyed (if Awake ran).
    virtual void OnDestroy() {}
    // Contacts with a trigger volume (one of the two colliders a trigger, one of them on a
    // Rigidbody), after the fixed step in which they begin, every fixed step they go on, and after
    // the step in which they end. Sent to the components of both objects; `other` is the collider
    // on the other one.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // A message sent by name to the object (GameObject::SendMessage). Return true when this
    // component handles the name: `if (name == Messages::ResetPosition) { ResetPosition();
    // return true; } return false;`
    virtual bool OnMessage(std::string_view name);
    // A message with an argument; by default handled like the same message without one.
    // Read the argument with std::any_cast<const T>(&argument).
    virtual bool OnMessageWithArgument(std::string_view name, const std::any& argument);

    // For a class whose Update has nothing to do most of the time (an element waiting to be
    // dragged, of which a box may hold hundreds): asleep, the component is left out of the update
    // stage without being looked at, so that stage's cost follows the components that have work.
    // Only say so when Update would return at once. Woken before the update stage, it is called
    // in that frame's; woken during it, from the next frame's at the latest.
    void SetUpdateAsleep(bool asleep);

private:
    friend class Engine;
    friend class GameObject;

    GameObject* owner = nullptr;
    std::uint32_t classId = 0;
    std::uint8_t hooks = kEveryHook;
    bool enabled = true;
    // Life-cycle bookkeeping, owned by the engine.
    bool awoken = false;
    bool awakeHeld = false;
    bool enableNotified = false;
    bool started = false;
    bool tornDown = false;
    bool updateAsleep = false;
    // In the engine's list of components it calls Update on (its creation order: `serial`).
    bool inUpdating = false;
    std::uint64_t serial = 0;
};

}  // namespace zimbly

// Component::GetComponent<T> is defined with GameObject; every user of a component needs it.
#include "engine/GameObject.h"
