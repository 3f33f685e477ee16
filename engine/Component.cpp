#include "engine/Component.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <atomic>

namespace zimbly {

std::uint32_t component_type::NextClassId() {
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Component::~Component() = default;

GameObject& Component::gameObject() const {
    ZIMBLY_ASSERT(owner && "a component reaches its object only after AddComponent: move the code to Awake");
    return *owner;
}

Transform& Component::transform() const { return gameObject().transform; }

Engine& Component::engine() const { return gameObject().GetEngine(); }

void Component::SetUpdateAsleep(bool asleep) {
    if (updateAsleep == asleep) return;
    updateAsleep = asleep;
    if (owner && (hooks & kUpdateHook)) engine().NoteUpdateAsleep(*this);
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    layout_changes::Note();
    start_changes::Note();
    enabled = value;
    if (owner) engine().RefreshComponent(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (IsDestroyed() || !owner || !owner->ActiveInHierarchy()) {
        Log::Warning("A routine could not be started because the object \"" + (owner ? owner->name : std::string()) +
                     "\" is inactive or destroyed");
        return {};
    }
    return engine().StartRoutineFor(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (owner) engine().routines.Stop(this, handle);
}

void Component::StopAllRoutines() {
    if (owner) engine().routines.StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return handle && owner && engine().routines.IsRunning(handle);
}

void Component::Destroy(GameObject* object) const { engine().Destroy(object); }

void Component::Destroy(Component* component) const { engine().Destroy(component); }

bool Component::OnMessage(std::string_view) { return false; }

bool Component::OnMessageWithArgument(std::string_view name, const std::any&) { return OnMessage(name); }

}  // namespace zimbly
