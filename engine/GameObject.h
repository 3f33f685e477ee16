#pragma once

#include "engine/Component.h"
#include "engine/ComponentType.h"
#include "engine/Object.h"
#include "engine/Tags.h"
#include "engine/Transform.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zimbly {

class Engine;
class Scene;

// A thing in a scene: a name, a tag, an active flag, a place in the hierarchy (parent, children
// in sibling order), a transform and components. Its Scene owns it, and its children too (they
// are not owned by the parent); create objects with Scene::CreateObject, never with new.
class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag{Tags::Untagged};
    // The drawing layer, 0 to 31: a camera draws the object when the layer's bit is in its mask.
    int layer = 0;
    Transform transform{*this};

    Scene& GetScene() const { return *scene; }
    Engine& GetEngine() const;
    bool CompareTag(std::string_view other) const { return tag == other; }

    // The object's own flag, and whether it and all its ancestors are active. Only objects
    // active in the hierarchy run, and only they are found by the look-ups of Scene and Engine.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    GameObject* Parent() const { return parent; }
    // Moves the object under `newParent` (nullptr: to the root of its scene), as its last child.
    // With keepWorldPosition the world position, rotation and scale stay as they were; otherwise
    // the local values stay. A parent in another scene takes the object (and its children) there.
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    int ChildCount() const { return static_cast<int>(children.size()); }
    GameObject* Child(int index) const;
    // A copy of the children in sibling order, safe to iterate while the hierarchy changes.
    std::vector<GameObject*> Children() const { return children; }
    int SiblingIndex() const;
    // Moves the object within its parent's children (or its scene's roots); clamped to the list.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // The descendant at a path of child names relative to this object ("Button/Text"), inactive
    // ones included; nullptr when any step is missing. Empty steps ("a//b") are skipped.
    GameObject* Find(std::string_view path) const;
    bool IsChildOf(const GameObject& ancestor) const;

    // Constructs a component of type T on this object. See Engine.h for when its Awake runs.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        // The object is exactly a T: its class number and hooks are T's.
        Component& base = added;
        base.classId = component_type::ClassIdOf<T>();
        base.hooks = component_type::HooksOf<T>();
        Attach(std::move(component));
        return added;
    }
    // The first component of type T (or derived from it), or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* match = component_type::As<T>(c.get())) return match;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components) {
            if (auto* match = component_type::As<T>(c.get())) found.push_back(match);
        }
        return found;
    }
    // This object first, then its descendants depth-first in sibling order; only objects active
    // in the hierarchy unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (GameObject* child : children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object first, then its ancestors; only active objects unless includeInactive.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent) {
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (T* found = o->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    int ComponentCount() const { return static_cast<int>(components.size()); }

    // Calls OnMessage(name) of every component of this object, in the order they were added,
    // whether enabled or not; returns whether any of them handled it.
    bool SendMessage(std::string_view message);
    // The same with an argument, passed to OnMessageWithArgument.
    bool SendMessage(std::string_view message, const std::any& argument);

private:
    friend class Engine;
    friend class Scene;

    GameObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component);
    // Recomputes the cached flag of this object and, where it changed, of its descendants.
    void RefreshActiveInHierarchy();
    std::vector<GameObject*>& Siblings() const;
    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : components) {
            if (auto* match = component_type::As<T>(c.get())) found.push_back(match);
        }
        for (GameObject* child : children) child->CollectInChildren(found, includeInactive);
    }

    Scene* scene;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::unique_ptr<Component>> components;
    bool activeSelf = true;
    // activeSelf of this object and all its ancestors, kept up to date by SetActive and SetParent:
    // every stage of every frame asks it of every component, so it must not walk the parents.
    bool activeInHierarchy = true;
    bool tornDown = false;
    // Position in the owning scene's object list, for constant-time removal.
    std::size_t sceneIndex = 0;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject().GetComponent<T>();
}

}  // namespace zimbly
