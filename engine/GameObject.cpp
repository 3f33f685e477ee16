/*
 * Keeps a scene object's place in the hierarchy, its cached active flag and its components
 * consistent. Sibling order lives in the parent's child list, or in the scene's roots for an
 * object without a parent, and moves edit that list. Changes to the active flag or the parent
 * refresh the cached flags down the subtree first and only then tell the engine, once, for the
 * object that was changed.
 */
#include "engine/GameObject.h"
#include "engine/HierarchyChanges.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

#include <algorithm>

namespace zimbly {

GameObject::GameObject(Scene& scene, std::string name) : name(std::move(name)), scene(&scene) {}

GameObject::~GameObject() = default;

Engine& GameObject::GetEngine() const { return scene->GetEngine(); }

void GameObject::RefreshActiveInHierarchy() {
    const bool now = activeSelf && (!parent || parent->activeInHierarchy);
    // A child's flag depends only on its own activeSelf and this flag, so an unchanged value ends
    // the walk here.
    if (now == activeInHierarchy) return;
    start_changes::Note();
    hierarchy_changes::Note();
    activeInHierarchy = now;
    for (GameObject* child : children) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    layout_changes::Note();
    bool before = ActiveInHierarchy();
    activeSelf = value;
    RefreshActiveInHierarchy();
    // Under an inactive parent activeSelf can flip while this result stays false; the engine then
    // hears nothing.
    if (before != ActiveInHierarchy()) GetEngine().OnActiveInHierarchyChanged(*this);
}

GameObject* GameObject::Child(int index) const {
    ZIMBLY_ASSERT(index >= 0 && index < ChildCount() && "Child(i) takes 0 <= i < ChildCount()");
    return children[static_cast<std::size_t>(index)];
}

std::vector<GameObject*>& GameObject::Siblings() const { return parent ? parent->children : scene->roots; }

int GameObject::SiblingIndex() const {
    const auto& list = Siblings();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// The index counts positions after removal: in [A, B, C], moving A to 2 gives [B, C, A].
// SetAsLastSibling passes 3 there, which the clamp turns into 2.
void GameObject::SetSiblingIndex(int index) {
    auto& list = Siblings();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    layout_changes::Note();
    hierarchy_changes::Note();
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size())); }

// Starts at the parent, so an object is not its own child; SetParent checks that case separately.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent; o; o = o->parent) {
        if (o == &ancestor) return true;
    }
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    // Naming the current parent again changes nothing, not even the sibling order.
    if (newParent == parent) return;
    layout_changes::Note();
    hierarchy_changes::Note();
    ZIMBLY_ASSERT(newParent != this && !(newParent && newParent->IsChildOf(*this)) &&
                  "an object cannot become a child of itself or of one of its descendants");
    // World values must be read before the parent changes, since they are restored against the new
    // one below.
    Vector3 position = transform.Position();
    Quaternion rotation = transform.Rotation();
    Vector3 scale = transform.LossyScale();
    bool wasActive = ActiveInHierarchy();

    auto& oldSiblings = Siblings();
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    Scene* target = newParent ? newParent->scene : scene;
    if (target != scene) scene->MoveSubtree(*this, *target);
    parent = newParent;
    transform.NoteParentChanged();
    // Siblings() follows the parent just assigned, so this is the new list, not the one erased
    // from above.
    Siblings().push_back(this);
    RefreshActiveInHierarchy();

    if (keepWorldPosition) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        Vector3 parentScale = parent ? parent->transform.LossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3; a parent scale of 0 leaves the 6
        // undivided.
        auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
        transform.SetLocalScale(
            {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
    }
    if (wasActive != ActiveInHierarchy()) GetEngine().OnActiveInHierarchyChanged(*this);
}

// Takes the first child matching each step and never backtracks: with two children named "A", only
// the first is searched for the rest. A path without any names gives nullptr, not this object.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty()) continue;
        const GameObject* next = nullptr;
        for (const GameObject* child : current->children) {
            if (child->name == step) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<GameObject*>(current);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    // Owner and list entry are set before registration, so the engine receives a component already
    // attached.
    added.owner = this;
    layout_changes::Note();
    components.push_back(std::move(component));
    GetEngine().RegisterComponent(added);
}

bool GameObject::SendMessage(std::string_view message) {
    bool handled = false;
    // The components present when the message is sent; a handler may add more (the list may
    // grow and move, so go by index).
    std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i].get();
        if (c->tornDown) continue;
        // The call stands left of ||, so an earlier true cannot short-circuit it and later
        // components still get the message.
        handled = c->OnMessage(message) || handled;
    }
    return handled;
}

bool GameObject::SendMessage(std::string_view message, const std::any& argument) {
    bool handled = false;
    std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i].get();
        if (c->tornDown) continue;
        handled = c->OnMessageWithArgument(message, argument) || handled;
    }
    return handled;
}

}  // namespace zimbly
