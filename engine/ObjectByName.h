#pragma once

#include "engine/ObjectRef.h"

#include <cstdint>
#include <string>

namespace zimbly {

class Engine;
class GameObject;

// What Engine::Find(name) answers, kept from one frame to the next for a component that asks it
// every frame: looked up again only when an object has been created, destroyed, moved in the
// hierarchy or among its siblings, or (de)activated since the last look-up (hierarchy_changes in
// GameObject.h), or when the object found has been renamed. Renaming another object to the
// name is not such a change: a name asked for this way must be given to an object as it is made.
class ObjectByName {
public:
    explicit ObjectByName(std::string name) : name(std::move(name)) {}

    GameObject* Get(const Engine& engine);
    const std::string& Name() const { return name; }

private:
    std::string name;
    ObjectRef<GameObject> found;
    const Engine* lookedIn = nullptr;
    std::uint64_t lookedAt = 0;
};

}  // namespace zimbly
