// The component life cycle: Awake, OnEnable/OnDisable, teardown and freeing. Every change of a
// component's flags or of its object's place in the hierarchy ends in RefreshComponent, which
// compares what has been called with what should have been, so the hooks may change the hierarchy
// again while they run.

#include "engine/Engine.h"
#include "engine/HierarchyChanges.h"

#include "engine/Log.h"

#include <algorithm>

namespace zimbly {

Engine::AwakeBatch::AwakeBatch(Engine& engine) : engine(engine) { ++engine.awakeBatchDepth; }

Engine::AwakeBatch::~AwakeBatch() {
    if (--engine.awakeBatchDepth > 0) return;
    auto held = std::move(engine.heldAwake);
    engine.heldAwake.clear();
    // Release all first, so that an Awake that activates another new object wakes it at once.
    for (const auto& ref : held) {
        if (Component* c = ref.Get()) c->awakeHeld = false;
    }
    for (const auto& ref : held) {
        if (Component* c = ref.Get()) engine.RefreshComponent(*c);
    }
}

void Engine::RegisterComponent(Component& component) {
    start_changes::Note();
    components.push_back(&component);
    unstarted.push_back(&component);
    component.serial = ++componentsRegistered;
    if (component.hooks & Component::kUpdateHook) {
        if (component.updateAsleep) {
            anyUpdateAsleep = true;
        }
        updating.push_back(&component);
        component.inUpdating = true;
    }
    if (component.hooks & Component::kFixedUpdateHook) fixedUpdating.push_back(&component);
    if (component.hooks & Component::kLateUpdateHook) lateUpdating.push_back(&component);
    if (awakeBatchDepth > 0) {
        component.awakeHeld = true;
        heldAwake.emplace_back(&component);
        return;
    }
    RefreshComponent(component);
}

void Engine::NoteUpdateAsleep(Component& c) {
    if (c.updateAsleep) {
        anyUpdateAsleep = true;
    } else if (!c.inUpdating) {
        wokenUpdating.push_back(&c);
    }
}

void Engine::WakeUpdating() {
    if (wokenUpdating.empty()) return;
    const auto bySerial = [](const Component* a, const Component* b) { return a->serial < b->serial; };
    for (Component* c : wokenUpdating) {
        if (c->inUpdating || c->updateAsleep || c->tornDown) continue;
        updating.insert(std::upper_bound(updating.begin(), updating.end(), c, bySerial), c);
        c->inUpdating = true;
    }
    wokenUpdating.clear();
}

void Engine::RefreshComponent(Component& c) {
    start_changes::Note();
    if (c.tornDown || !c.owner) return;
    if (!c.owner->ActiveInHierarchy()) {
        if (c.enableNotified) {
            c.enableNotified = false;
            CallHook(c, "OnDisable", [&] { c.OnDisable(); });
        }
        routines.StopAll(&c);
        return;
    }
    if (c.awakeHeld) return;
    if (!c.awoken) {
        c.awoken = true;
        CallHook(c, "Awake", [&] { c.Awake(); });
        if (c.tornDown) return;
    }
    bool shouldBeEnabled = c.enabled && c.owner->ActiveInHierarchy();
    if (shouldBeEnabled && !c.enableNotified) {
        c.enableNotified = true;
        CallHook(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!shouldBeEnabled && c.enableNotified) {
        c.enableNotified = false;
        CallHook(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Engine::OnActiveInHierarchyChanged(GameObject& root) { RefreshSubtree(root); }

void Engine::RefreshSubtree(GameObject& object) {
    // Parents before children, each object's components in the order they were added. By index
    // and on copies: hooks may add components and children while this walks.
    for (std::size_t i = 0; i < object.components.size(); ++i) RefreshComponent(*object.components[i]);
    for (GameObject* child : object.Children()) {
        if (!child->tornDown) RefreshSubtree(*child);
    }
}

void Engine::MarkDestroyed(GameObject& object) {
    object.destroyed = true;
    for (auto& c : object.components) {
        c->destroyed = true;
        routines.StopAll(c.get());
    }
    for (GameObject* child : object.children) MarkDestroyed(*child);
}

void Engine::TearDown(GameObject& object) {
    if (object.tornDown) return;
    object.destroyed = true;
    object.tornDown = true;
    anyTornDown = true;
    // The object's components first, while its children still exist for their OnDestroy; then
    // the children, including any that a hook adds meanwhile.
    for (std::size_t i = 0; i < object.components.size(); ++i) TearDown(*object.components[i]);
    for (;;) {
        auto next = std::find_if(object.children.begin(), object.children.end(),
                                 [](const GameObject* child) { return !child->tornDown; });
        if (next == object.children.end()) break;
        TearDown(**next);
    }
}

void Engine::TearDown(Component& c) {
    if (c.tornDown) return;
    c.destroyed = true;
    c.tornDown = true;
    anyTornDown = true;
    routines.StopAll(&c);
    if (c.enableNotified) {
        c.enableNotified = false;
        CallHook(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.awoken) CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
}

void Engine::FreeTornDown() {
    if (!anyTornDown) return;
    anyTornDown = false;
    layout_changes::Note();
    hierarchy_changes::Note();
    const auto gone = [](const Component* c) { return c->tornDown; };
    for (auto* list : {&components, &unstarted, &updating, &wokenUpdating, &fixedUpdating, &lateUpdating}) {
        std::erase_if(*list, gone);
    }
    for (Scene* scene : {activeScene.get(), persistentScene.get()}) {
        for (const auto& object : scene->objects) {
            if (object->tornDown) continue;
            std::erase_if(object->components, [](const auto& c) { return c->tornDown; });
        }
        scene->FreeTornDown();
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Hooks of the departing objects may create objects in the same scene; those go too. The
    // bound keeps a component that creates an object in every OnDestroy from hanging the load.
    for (int pass = 0; pass < 8 && !scene.objects.empty(); ++pass) {
        for (GameObject* root : scene.RootObjects()) TearDown(*root);
        FreeTornDown();
    }
    if (!scene.objects.empty()) {
        Log::Error("Scene \"" + scene.name + "\" kept creating objects while unloading; freed without OnDestroy");
        for (const auto& object : scene.objects) {
            object->tornDown = true;
            for (auto& c : object->components) {
                routines.StopAll(c.get());
                c->tornDown = true;
            }
        }
        anyTornDown = true;
        FreeTornDown();
    }
}

RoutineHandle Engine::StartRoutineFor(Component& owner, Routine routine) {
    return routines.Start(&owner, std::move(routine), RoutineNow());
}

RoutineScheduler::Now Engine::RoutineNow() const {
    RoutineScheduler::Now now;
    now.frame = frameCount;
    now.time = time;
    now.endOfFrameAhead = stage != Stage::Idle && stage < Stage::EndOfFrame;
    return now;
}

}  // namespace zimbly
