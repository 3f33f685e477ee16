#include "engine/ObjectByName.h"
#include "engine/HierarchyChanges.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace zimbly {

GameObject* ObjectByName::Get(const Engine& engine) {
    const std::uint64_t now = hierarchy_changes::Now();
    GameObject* object = found.Get();
    if (&engine == lookedIn && now == lookedAt && (!object || object->name == name)) return object;
    object = engine.Find(name);
    found = object;
    lookedIn = &engine;
    lookedAt = now;
    return object;
}

}  // namespace zimbly
