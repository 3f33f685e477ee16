#include "engine/Scene.h"
#include "engine/HierarchyChanges.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace zimbly {

// Depth-first over active objects only: an inactive object hides its whole subtree.
template <typename Matches>
GameObject* Scene::FirstActive(const std::vector<GameObject*>& list, const Matches& matches) {
    for (GameObject* o : list) {
        if (!o->activeSelf) continue;
        if (matches(*o)) return o;
        if (GameObject* found = FirstActive(o->children, matches)) return found;
    }
    return nullptr;
}

template <typename Matches>
void Scene::AllActive(const std::vector<GameObject*>& list, const Matches& matches, std::vector<GameObject*>& found) {
    for (GameObject* o : list) {
        if (!o->activeSelf) continue;
        if (matches(*o)) found.push_back(o);
        AllActive(o->children, matches, found);
    }
}

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : name(std::move(name)), buildIndex(buildIndex), engine(engine) {}

// Objects are torn down (hooks called) by the engine before a scene goes; here they are only freed.
Scene::~Scene() = default;

GameObject* Scene::CreateObject(std::string_view objectName, GameObject* parent) {
    ZIMBLY_ASSERT((!parent || &parent->GetScene() == this) &&
                  "create a child through its parent's scene: parent->GetScene().CreateObject(...)");
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::string(objectName)));
    GameObject* created = object.get();
    hierarchy_changes::Note();
    Adopt(std::move(object));
    created->parent = parent;
    (parent ? parent->children : roots).push_back(created);
    created->RefreshActiveInHierarchy();
    return created;
}

GameObject* Scene::Find(std::string_view objectName) const {
    return FirstActive(roots, [&](const GameObject& o) { return o.name == objectName; });
}

GameObject* Scene::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (root->name != rootName || !root->ActiveSelf()) continue;
        if (slash == std::string_view::npos) return root;
        GameObject* found = root->Find(path.substr(slash + 1));
        if (found && found->ActiveInHierarchy()) return found;
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    return FirstActive(roots, [&](const GameObject& o) { return o.tag == tag; });
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    AllActive(roots, [&](const GameObject& o) { return o.tag == tag; }, found);
    return found;
}

void Scene::Destroy(GameObject* object) { engine.Destroy(object); }

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene = this;
    object->sceneIndex = objects.size();
    objects.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    std::size_t index = object.sceneIndex;
    ZIMBLY_ASSERT(index < objects.size() && objects[index].get() == &object && "object list out of step");
    std::unique_ptr<GameObject> released = std::move(objects[index]);
    if (index + 1 != objects.size()) {
        objects[index] = std::move(objects.back());
        objects[index]->sceneIndex = index;
    }
    objects.pop_back();
    return released;
}

void Scene::MoveSubtree(GameObject& root, Scene& target) {
    target.Adopt(Release(root));
    for (GameObject* child : root.children) MoveSubtree(*child, target);
}

void Scene::FreeTornDown() {
    bool any = false;
    for (const auto& o : objects) {
        if (!o->tornDown) continue;
        any = true;
        // Only the top of each torn-down subtree has a live parent to leave.
        if (o->parent && !o->parent->tornDown) std::erase(o->parent->children, o.get());
    }
    if (!any) return;
    std::erase_if(roots, [](GameObject* o) { return o->tornDown; });
    std::erase_if(objects, [](const auto& o) { return o->tornDown; });
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->sceneIndex = i;
}

}  // namespace zimbly
