#include "engine/Engine.h"
#include "engine/HierarchyChanges.h"

#include "engine/Assert.h"
#include "engine/InterfaceStages.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace zimbly {

namespace {

// The engine inside Step (or being torn down), and every live engine in creation order.
Engine* steppingEngine = nullptr;
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> live;
    return live;
}

// Makes `engine` the current one for a scope, so hooks that ask Engine::Current() get it.
class CurrentScope {
public:
    explicit CurrentScope(Engine* engine) : previous(steppingEngine) { steppingEngine = engine; }
    ~CurrentScope() { steppingEngine = previous; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Engine* previous;
};

// Accumulated frame time is compared with the fixed step in double precision, with a little
// slack so that three frames of 1/60 s make exactly two and a half steps, not one less.
constexpr double kFixedStepSeconds = 0.02;
constexpr double kFixedStepSlack = 1e-7;

}  // namespace

Engine::Engine()
    : activeScene(new Scene(*this, "", -1)),
      persistentScene(new Scene(*this, "DontDestroyOnLoad", -1)),
      startedAt(std::chrono::steady_clock::now()) {
    LiveEngines().push_back(this);
}

Engine::~Engine() {
    ZIMBLY_ASSERT(stage == Stage::Idle && "an Engine cannot be destroyed from inside its own frame");
    {
        CurrentScope scope(this);
        stage = Stage::Destruction;
        UnloadScene(*activeScene);
        UnloadScene(*persistentScene);
        routines.Clear();
        // While this engine is still the current one: state that tidies up after itself finds
        // its own engine's services, not another's.
        services.Clear();
        stage = Stage::Idle;
    }
    std::erase(LiveEngines(), this);
}

Engine* Engine::CurrentOrNull() {
    if (steppingEngine) return steppingEngine;
    return LiveEngines().empty() ? nullptr : LiveEngines().back();
}

Engine& Engine::Current() {
    Engine* engine = CurrentOrNull();
    ZIMBLY_ASSERT(engine && "no Engine exists: create one (tests: HeadlessPlatform) before using the engine");
    return *engine;
}

EngineServices& EngineServices::Current() {
    if (Engine* engine = Engine::CurrentOrNull()) return engine->Services();
    static EngineServices withoutEngine;
    return withoutEngine;
}

double Engine::RealtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
}

void Engine::SetScreenSize(int width, int height) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
}

// ---------------------------------------------------------------------------------------------
// The frame.

void Engine::Step(float frameTime) {
    ZIMBLY_ASSERT(stage == Stage::Idle && "Engine::Step is not re-entrant: never call it from a component");
    ZIMBLY_ASSERT(std::isfinite(frameTime) && frameTime >= 0 && "Step takes the frame time in seconds, 0 or more");
    CurrentScope scope(this);
    ++frameCount;
    deltaTime = frameTime;
    time += frameTime;

    // 1. The scene change requested during the last frame replaces the active scene.
    stage = Stage::SceneChange;
    ApplyRequestedSceneChange();

    // 2. The platform's key and pointer events since the last frame become this frame's input.
    stage = Stage::Input;
    input.BeginFrame();

    // 3. Pointer events go to the interface.
    stage = Stage::PointerEvents;
    DispatchPointerEvents();

    // 3b. The focused text field takes the typed text and keys; the game's key reads skip them.
    stage = Stage::Keyboard;
    DispatchKeyboard();

    // 4. Start of components that have not started, then Update of all, in creation order.
    stage = Stage::Update;
    StartAndUpdateComponents();

    // 5. Routines whose wait is over (WaitSeconds, NextFrame, WaitUntil).
    stage = Stage::Routines;
    ResumeRoutines(RoutineScheduler::Stage::Routines);

    // 6. Fixed steps of 0.02 s: FixedUpdate, then physics and its trigger callbacks.
    stage = Stage::FixedSteps;
    RunFixedSteps();

    // 7. LateUpdate, after everything has moved.
    stage = Stage::LateUpdate;
    LateUpdateComponents();

    // 8. The interface lays itself out for drawing.
    stage = Stage::Layout;
    LayoutUserInterface();

    // 9. Draw.
    stage = Stage::Draw;
    Draw();

    // 10. Routines waiting for the end of the frame.
    stage = Stage::EndOfFrame;
    ResumeRoutines(RoutineScheduler::Stage::EndOfFrame);

    // 11. Objects and components destroyed during the frame go now.
    stage = Stage::Destruction;
    DestroyPendingObjects();

    stage = Stage::Idle;
}

void Engine::ApplyRequestedSceneChange() {
    if (!requestedScene) return;
    int index = *requestedScene;
    requestedScene.reset();
    UnloadScene(*activeScene);
    activeScene.reset(new Scene(*this, sceneRegistry.NameAt(index), index));
    hierarchy_changes::Note();
    // A copy: a builder may register scenes, which may move the registry's entries.
    SceneBuilder builder = sceneRegistry.BuilderAt(index);
    AwakeBatch batch(*this);
    CallBuilder("scene \"" + activeScene->name + "\"", [&] { builder(*activeScene); });
}

void Engine::DispatchPointerEvents() {
    // The scene's input module turns this frame's mouse and touches into the interface's events;
    // a scene without one (a loading screen, a test of something else) has none.
    for (BaseInputModule* module : inputModules) {
        if (module->IsActiveAndEnabled() && !module->IsDestroyed()) {
            module->Process();
            return;
        }
    }
}

KeyboardTarget* Engine::KeyboardFocus() {
    KeyboardTarget* target = keyboardFocus.Get();
    if (target && (target->IsDestroyed() || !target->CanTakeKeyboard())) {
        keyboardFocus.Reset();
        CallHook(*target, "OnFocusChanged", [target] { target->OnFocusChanged(false); });
        return nullptr;
    }
    return target;
}

void Engine::SetKeyboardFocus(KeyboardTarget* target) {
    KeyboardTarget* previous = KeyboardFocus();
    if (target && (target->IsDestroyed() || !target->CanTakeKeyboard())) target = nullptr;
    if (previous == target) return;
    keyboardFocus = target;
    if (previous) CallHook(*previous, "OnFocusChanged", [previous] { previous->OnFocusChanged(false); });
    if (target) CallHook(*target, "OnFocusChanged", [target] { target->OnFocusChanged(true); });
    // Keys held when a field takes the keyboard are the field's until they are released.
    if (stage != Stage::Idle) input.SetKeyboardTaken(target != nullptr);
}

KeyboardTarget* Engine::NextKeyboardTarget(bool backwards, bool wrap) {
    const std::vector<KeyboardTarget*> targets = keyboardTargets;
    const auto count = static_cast<std::ptrdiff_t>(targets.size());
    if (count == 0) return nullptr;
    auto at = std::find(targets.begin(), targets.end(), KeyboardFocus());
    // Without a focus, Tab starts at the first target and Shift+Tab at the last.
    std::ptrdiff_t from = at == targets.end() ? (backwards ? count : -1) : at - targets.begin();
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        const std::ptrdiff_t unwrapped = from + (backwards ? -step : step);
        if (!wrap && (unwrapped < 0 || unwrapped >= count)) return nullptr;
        std::ptrdiff_t i = (unwrapped % count + count) % count;
        if (!targets[static_cast<std::size_t>(i)]->IsDestroyed() && targets[static_cast<std::size_t>(i)]->CanTakeKeyboard()) {
            return targets[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

void Engine::DispatchKeyboard() {
    tabLeftFields = 0;
    KeyboardTarget* target = KeyboardFocus();
    input.SetKeyboardTaken(target != nullptr);
    if (target) CallHook(*target, "KeyboardFrame", [target] { target->KeyboardFrame(); });
    for (const TextEvent& event : input.TextEvents()) {
        if (event.kind == TextEvent::Kind::Key && event.key == Key::Tab) {
            const bool shift = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
            if (tabSharedWithRing) {
                // Without a field that has the keyboard, Tab is the ring's alone.
                if (!KeyboardFocus()) continue;
                KeyboardTarget* next = NextKeyboardTarget(shift, false);
                if (!next) tabLeftFields = shift ? -1 : 1;
                SetKeyboardFocus(next);
                continue;
            }
            // Tab moves among the fields only when a field has the keyboard or there are fields.
            if (KeyboardTarget* next = NextKeyboardTarget(shift)) SetKeyboardFocus(next);
            continue;
        }
        if (KeyboardTarget* focused = KeyboardFocus()) {
            CallHook(*focused, "OnKeyboardEvent", [focused, &event] { focused->OnKeyboardEvent(event); });
        }
    }
    // The focus may have moved with the events (Escape lets go, Tab takes it): what the game
    // reads from here on follows, and the keys pressed this frame stay hidden (SetKeyboardFocus).
    input.SetKeyboardTaken(KeyboardFocus() != nullptr);
}

bool Engine::CanRun(const Component& c) {
    return !c.IsDestroyed() && c.awoken && c.enabled && c.owner->ActiveInHierarchy();
}

template <typename Hook>
void Engine::CallStage(const std::vector<Component*>& list, std::size_t count, const char* name, Hook hook) {
    // By index: a hook may add components, which may move the list; the pointers stay valid for
    // the whole stage (nothing is freed before stage 11, or a scene change at stage 1).
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->started && CanRun(*c)) CallHook(*c, name, [c, &hook] { hook(*c); });
    }
}

void Engine::StartAndUpdateComponents() {
    WakeUpdating();
    const std::size_t toStart = unstarted.size();
    const std::size_t toUpdate = updating.size();
    // The components waiting on an inactive object (a hidden panel's) may be hundreds: they are
    // looked at again only when something that lets one start has happened since they last were.
    const std::uint64_t changes = start_changes::Now();
    if (changes == unstartedWalkedAt && toStart == unstartedWalkedSize) {
        CallStage(updating, toUpdate, "Update", [](Component& c) {
            if (!c.updateAsleep) c.Update();
        });
        return;
    }
    bool anyStarted = false;
    for (std::size_t i = 0; i < toStart; ++i) {
        Component* c = unstarted[i];
        if (!c->started && CanRun(*c)) {
            c->started = true;
            anyStarted = true;
            CallHook(*c, "Start", [c] { c->Start(); });
        }
    }
    if (anyStarted) std::erase_if(unstarted, [](const Component* c) { return c->started; });
    // A walk that started one is not trusted to have seen everything its Start hooks did.
    unstartedWalkedAt = changes;
    unstartedWalkedSize = anyStarted ? static_cast<std::size_t>(-1) : toStart;
    CallStage(updating, toUpdate, "Update", [](Component& c) {
        if (!c.updateAsleep) c.Update();
    });
}

void Engine::ResumeRoutines(RoutineScheduler::Stage which) { routines.Resume(which, RoutineNow()); }

void Engine::RunFixedSteps() {
    fixedAccumulator += deltaTime;
    int steps = 0;
    while (fixedAccumulator + kFixedStepSlack >= kFixedStepSeconds) {
        if (steps == kMaxFixedStepsPerFrame) {
            fixedAccumulator = 0;
            break;
        }
        fixedAccumulator -= kFixedStepSeconds;
        inFixedStep = true;
        CallStage(fixedUpdating, fixedUpdating.size(), "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        StepPhysics(kFixedStep);
        inFixedStep = false;
        ++steps;
    }
}

void Engine::StepPhysics(float fixedDeltaTime) {
    // The bodies move first; the trigger callbacks then see the world as the step left it.
    for (const TriggerEvent& event : physicsWorld.Step(fixedDeltaTime)) DispatchTrigger(event);
}

void Engine::DispatchTrigger(const TriggerEvent& event) {
    Collider* first = event.first.Get();
    Collider* second = event.second.Get();
    if (!first || !second) return;
    // Both sides hear of it; a callback may destroy or move either object, so each component is
    // checked as its turn comes.
    for (auto [object, other] : {std::pair{&first->gameObject(), second}, std::pair{&second->gameObject(), first}}) {
        for (std::size_t i = 0; i < object->components.size(); ++i) {
            Component* c = object->components[i].get();
            if (c->IsDestroyed() || !c->awoken || !object->ActiveInHierarchy() || other->IsDestroyed()) continue;
            switch (event.kind) {
                case TriggerEvent::Kind::Enter: c->OnTriggerEnter(*other); break;
                case TriggerEvent::Kind::Stay: c->OnTriggerStay(*other); break;
                case TriggerEvent::Kind::Exit: c->OnTriggerExit(*other); break;
            }
        }
    }
}

void Engine::LateUpdateComponents() {
    CallStage(lateUpdating, lateUpdating.size(), "LateUpdate", [](Component& c) { c.LateUpdate(); });
}

void Engine::LayoutUserInterface() {
    // Rows only move their children (they never resize anything), so nested rows need no order.
    for (LayoutGroup* row : layoutGroups) {
        if (row->IsActiveAndEnabled()) row->LayOutIfChanged();
    }
}

namespace {

template <typename T>
void Enrol(std::vector<T*>& list, T& part) {
    if (std::find(list.begin(), list.end(), &part) == list.end()) list.push_back(&part);
}

}  // namespace

void Engine::RegisterLayoutGroup(LayoutGroup& group) { Enrol(layoutGroups, group); }
void Engine::UnregisterLayoutGroup(LayoutGroup& group) { std::erase(layoutGroups, &group); }
void Engine::RegisterInputModule(BaseInputModule& module) { Enrol(inputModules, module); }
void Engine::UnregisterInputModule(BaseInputModule& module) { std::erase(inputModules, &module); }
void Engine::RegisterCanvas(Canvas& canvas) { Enrol(canvases, canvas); }
void Engine::RegisterKeyboardTarget(KeyboardTarget& target) { Enrol(keyboardTargets, target); }
void Engine::UnregisterKeyboardTarget(KeyboardTarget& target) {
    std::erase(keyboardTargets, &target);
    if (keyboardFocus.Get() == &target) keyboardFocus.Reset();
}
void Engine::UnregisterCanvas(Canvas& canvas) { std::erase(canvases, &canvas); }

void Engine::Draw() {
    if (renderer) renderer->Draw(*this);
}

void Engine::DestroyPendingObjects() {
    // OnDestroy may destroy further objects; those go in this frame too. The bound only stops a
    // component that destroys and creates objects forever from hanging the frame.
    for (int pass = 0; pass < 64 && (!pendingObjectDestroys.empty() || !pendingComponentDestroys.empty()); ++pass) {
        auto objects = std::move(pendingObjectDestroys);
        auto parts = std::move(pendingComponentDestroys);
        pendingObjectDestroys.clear();
        pendingComponentDestroys.clear();
        for (const auto& ref : objects) {
            if (GameObject* o = ref.Get()) TearDown(*o);
        }
        for (const auto& ref : parts) {
            if (Component* c = ref.Get()) TearDown(*c);
        }
    }
    FreeTornDown();
    if (anyUpdateAsleep) {
        anyUpdateAsleep = false;
        std::erase_if(updating, [](Component* c) {
            if (!c->updateAsleep) return false;
            c->inUpdating = false;
            return true;
        });
    }
}

void Engine::ReportHookFailure(std::string_view objectName, std::string_view hook) {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error(std::string(hook) + " of \"" + std::string(objectName) + "\" failed: " + what);
}

// ---------------------------------------------------------------------------------------------
// Scenes and objects.

void Engine::LoadScene(std::string_view name) {
    int index = sceneRegistry.IndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build");
        return;
    }
    requestedScene = index;
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneRegistry.Count()) {
        Log::Error("LoadScene: no scene at build position " + std::to_string(buildIndex) + " (the build has " +
                   std::to_string(sceneRegistry.Count()) + ")");
        return;
    }
    requestedScene = buildIndex;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object || &object->GetScene() == persistentScene.get()) return;
    if (object->Parent()) {
        Log::Warning("DontDestroyOnLoad works only for root objects; \"" + object->name + "\" has a parent");
        return;
    }
    Scene& from = object->GetScene();
    hierarchy_changes::Note();
    std::erase(from.roots, object);
    from.MoveSubtree(*object, *persistentScene);
    persistentScene->roots.push_back(object);
}

GameObject* Engine::Instantiate(std::string_view templateName, GameObject* parent) {
    const TemplateFactory* factory = templateRegistry.Find(templateName);
    if (!factory) {
        Log::Error("Instantiate: no template named \"" + std::string(templateName) + "\"");
        return nullptr;
    }
    Scene& scene = parent ? parent->GetScene() : *activeScene;
    GameObject* root = nullptr;
    {
        AwakeBatch batch(*this);
        CallBuilder("template \"" + std::string(templateName) + "\"", [&] { root = (*factory)(scene, parent); });
        ZIMBLY_ASSERT((!root || root->Parent() == parent) &&
                      "a template factory creates its root under the parent it is given");
    }
    if (!root) Log::Error("Instantiate: template \"" + std::string(templateName) + "\" built nothing");
    return root;
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    layout_changes::Note();
    hierarchy_changes::Note();
    MarkDestroyed(*object);
    pendingObjectDestroys.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    layout_changes::Note();
    component->destroyed = true;
    routines.StopAll(component);
    pendingComponentDestroys.emplace_back(component);
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (const Scene* scene : {activeScene.get(), persistentScene.get()}) {
        GameObject* found = isPath ? scene->FindByPath(nameOrPath) : scene->Find(nameOrPath);
        if (found) return found;
    }
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    if (GameObject* found = activeScene->FindWithTag(tag)) return found;
    return persistentScene->FindWithTag(tag);
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found = activeScene->FindGameObjectsWithTag(tag);
    std::vector<GameObject*> persistent = persistentScene->FindGameObjectsWithTag(tag);
    found.insert(found.end(), persistent.begin(), persistent.end());
    return found;
}

}  // namespace zimbly
