#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zimbly {

class GameObject;
class Scene;

// Builds one object tree in `scene` with its root under `parent` (nullptr: a root object) and
// returns the root.
using TemplateFactory = std::function<GameObject*(Scene& scene, GameObject* parent)>;

// Named object templates ("Folder/Name": the popups, the effects) that
// Engine::Instantiate builds. The game registers them once at start-up; tests register their own.
class TemplateRegistry {
public:
    // Names are unique.
    void Register(std::string name, TemplateFactory factory);
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // The factory, or nullptr when no template has this name.
    const TemplateFactory* Find(std::string_view name) const;

private:
    std::map<std::string, TemplateFactory, std::less<>> factories;
};

}  // namespace zimbly
