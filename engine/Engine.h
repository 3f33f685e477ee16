#pragma once

#include "engine/EngineServices.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/SceneRegistry.h"
#include "engine/TemplateRegistry.h"
#include "engine/physics/PhysicsWorld.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class AudioBackend;
class SpeechBackend;
class FileChooserBackend;
class BaseInputModule;
class Canvas;
class FontMetrics;
class KeyboardTarget;
class LayoutGroup;
class Renderer;

// The engine: owns the active scene and the persistent one, runs the frame, and holds what the
// platform plugs in (renderer, audio, input, screen size). One runs at a time in a process; tests
// create and destroy theirs (platform/headless/HeadlessPlatform wraps one).
//
// THE FRAME (Step), in this order:
//   1. the scene change requested during the last frame (LoadScene);
//   2. input: the key and pointer events since the last frame become this frame's state;
//   3. pointer events: the scene's PointerInputModule sends the interface's enter, exit, down,
//      up, click, drag and drop events (engine/ui/PointerHandlers.h); with no mouse or finger
//      ever reported it has nothing to do;
//   3b. keyboard: Tab and Shift+Tab move the focus among the text fields, the focused one takes
//      the frame's typed text and keys, and while one has the focus the keys are hidden from the
//      game's key reads (Input::IsKeyboardTaken);
//   4. Start of every component that has not started yet, then Update of every component, both
//      in creation order, both only for components active and enabled (Update, FixedUpdate and
//      LateUpdate go only to components whose class overrides them: engine/ComponentType.h;
//      Update not to those that said their Update sleeps: Component::SetUpdateAsleep);
//   5. routines due: WaitSeconds elapsed, NextFrame, WaitUntil satisfied;
//   6. fixed steps: for every 0.02 s of accumulated frame time, FixedUpdate, then the physics
//      step (engine/physics/PhysicsWorld.h) and its trigger callbacks;
//   7. LateUpdate;
//   8. the UI layout pass (a row only when something it reads may have changed);
//   9. draw;
//  10. end-of-frame routines (EndOfFrame);
//  11. deferred destruction: objects and components destroyed during the frame go now.
// Stages 4 to 7 work on a snapshot of the component list taken at the start of each stage:
// components added during a stage are not called in it, and Start runs only at stage 4, so a
// component added during a frame starts in the next one.
//
// A COMPONENT'S LIFE:
//   Awake      once, when the component is on an object active in the hierarchy: at once when
//              added to an active object at run time; when a scene builder or a template factory
//              has returned (so it sees the fields the builder set after AddComponent), in
//              creation order; or when its object first becomes active in the hierarchy.
//   OnEnable   after Awake when enabled, and each time it becomes enabled and active again.
//   Start      once, at stage 4 of the first frame in which it is active and enabled.
//   Update, FixedUpdate, LateUpdate   while active and enabled, after Start.
//   OnDisable  when it stops being enabled and active (SetEnabled(false), SetActive(false), or
//              before OnDestroy).
//   OnDestroy  once, at stage 11 of the frame in which it or its object was destroyed, or when
//              its scene is unloaded or the engine goes (only if Awake ran).
// Deactivating an object stops the routines of its components (as do destroying and unloading;
// nothing after the awaited point runs). Disabling a component does not. A destroyed object gets
// no further Start/Update/FixedUpdate/LateUpdate calls, but stays findable (IsDestroyed() true)
// until the end of the frame.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine running the current frame, else the most recently created one that still lives.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // One frame of `deltaTime` seconds (the window passes its clamped real frame time, headless
    // 1/60). See THE FRAME above.
    void Step(float deltaTime);

    // Scenes.
    SceneRegistry& Scenes() { return sceneRegistry; }
    TemplateRegistry& Templates() { return templateRegistry; }
    PhysicsWorld& Physics() { return physicsWorld; }
    // The state kept for this engine's run beyond its scenes (EngineServices.h).
    EngineServices& Services() { return services; }
    Scene& ActiveScene() { return *activeScene; }
    // Holds the objects that survive scene changes.
    Scene& PersistentScene() { return *persistentScene; }
    const std::string& ActiveSceneName() const { return activeScene->name; }
    int ActiveSceneBuildIndex() const { return activeScene->buildIndex; }
    // The number of scenes in the build (registered).
    int SceneCount() const { return sceneRegistry.Count(); }
    // Requests the scene; it replaces the active one at the start of the next frame. A later
    // request before then replaces this one. An unknown scene is logged and changes nothing.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Moves a root object (with its children) into the persistent scene.
    void DontDestroyOnLoad(GameObject* object);

    // Builds the registered template `templateName` under `parent` (in the parent's scene), or as
    // a root of the active scene. nullptr (and a logged error) for an unknown name.
    GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);
    // Flags the object and its children as destroyed now and removes them at the end of the frame.
    void Destroy(GameObject* object);
    // Removes one component at the end of the frame.
    void Destroy(Component* component);

    // Look-ups in the active scene, then in the persistent one; active objects only. A name with a
    // "/" is a path from a root object ("Canvas/Program").
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // The first component of type T on an active object, in creation order.
    template <typename T>
    T* FindObjectOfType() const {
        for (Component* c : components) {
            if (c->tornDown || !c->gameObject().ActiveInHierarchy()) continue;
            if (auto* match = component_type::As<T>(c)) return match;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* c : components) {
            if (c->tornDown || !c->gameObject().ActiveInHierarchy()) continue;
            if (auto* match = component_type::As<T>(c)) found.push_back(match);
        }
        return found;
    }

    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // Time (read it through Time:: in game code).
    float DeltaTime() const { return inFixedStep ? kFixedStep : deltaTime; }
    double TimeSinceStart() const { return time; }
    int FrameCount() const { return frameCount; }
    double RealtimeSinceStartup() const;

    // Platform side.
    void SetRenderer(Renderer* renderer) { this->renderer = renderer; }
    void SetAudioBackend(AudioBackend* backend) { audioBackend = backend; }
    AudioBackend* GetAudioBackend() const { return audioBackend; }
    // The voice (engine/Speech.h); none reads nothing. The backend must outlive its use.
    void SetSpeechBackend(SpeechBackend* backend) { speechBackend = backend; }
    SpeechBackend* GetSpeechBackend() const { return speechBackend; }
    // Where the user picks a file for the game (engine/FileChooser.h); none on the desktop.
    void SetFileChooserBackend(FileChooserBackend* backend) { fileChooserBackend = backend; }
    FileChooserBackend* GetFileChooserBackend() const { return fileChooserBackend; }
    // Where the platform pushes key, mouse and text events.
    InputState& PlatformInput() { return input; }
    const InputState& GetInput() const { return input; }
    void SetScreenSize(int width, int height);
    // How wide the renderer draws a text (engine/ui/FontMetrics.h); without one the interface
    // estimates. The platform's metrics must outlive the engine's use of them.
    void SetFontMetrics(FontMetrics* metrics) { fontMetrics = metrics; }
    FontMetrics& GetFontMetrics() const;
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }

    // The interface enrols its parts here while they live (from Awake to OnDestroy), so that the
    // frame's stages and the pointer's ray cast never search all components: the layout groups
    // of the UI layout stage, the input modules of the pointer events stage (engine/InterfaceStages.h)
    // and the canvases. Enrolling twice, or leaving without having enrolled, changes nothing.
    void RegisterLayoutGroup(LayoutGroup& group);
    void UnregisterLayoutGroup(LayoutGroup& group);
    void RegisterInputModule(BaseInputModule& module);
    void UnregisterInputModule(BaseInputModule& module);
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    void RegisterKeyboardTarget(KeyboardTarget& target);
    void UnregisterKeyboardTarget(KeyboardTarget& target);
    // The target that has the keyboard, or nullptr; a target that can no longer take it (gone,
    // inactive) loses the focus. Setting nullptr takes the focus away.
    KeyboardTarget* KeyboardFocus();
    void SetKeyboardFocus(KeyboardTarget* target);
    const std::vector<KeyboardTarget*>& KeyboardTargets() const { return keyboardTargets; }
    // With a focus ring on the screen (engine/ui/KeyboardFocus.h) Tab is shared: the ring moves
    // among the screen's buttons and fields, a field keeps Tab only to pass the keyboard to the
    // next field, and Tab past the last field (Shift+Tab before the first) lets the keyboard go
    // and is the ring's: TabLeftFields says so for the rest of that frame (1 forward, -1 back).
    void ShareTabWithFocusRing(bool share) { tabSharedWithRing = share; }
    bool TabSharedWithFocusRing() const { return tabSharedWithRing; }
    int TabLeftFields() const { return tabLeftFields; }
    // The input modules enrolled, in the order they enrolled.
    const std::vector<BaseInputModule*>& InputModules() const { return inputModules; }
    // Every canvas that has woken and not been destroyed, active or not, in the order they woke.
    const std::vector<Canvas*>& Canvases() const { return canvases; }

    // The number of live components (for tests and benchmarks).
    int ComponentCount() const { return static_cast<int>(components.size()); }
    int RoutineCount() const { return routines.Count(); }

private:
    friend class Component;
    friend class GameObject;

    enum class Stage { Idle, SceneChange, Input, PointerEvents, Keyboard, Update, Routines, FixedSteps, LateUpdate,
                       Layout, Draw, EndOfFrame, Destruction };
    static constexpr float kFixedStep = 0.02f;
    // A long frame (a debugger pause) runs at most this many fixed steps; the rest is dropped.
    static constexpr int kMaxFixedStepsPerFrame = 10;

    // Holds back Awake while a scene builder or template factory runs; the outermost one to end
    // wakes everything added meanwhile, in creation order.
    class AwakeBatch {
    public:
        explicit AwakeBatch(Engine& engine);
        ~AwakeBatch();

    private:
        Engine& engine;
    };

    // Frame stages (Step calls them in order).
    void ApplyRequestedSceneChange();
    void DispatchPointerEvents();
    void DispatchKeyboard();
    // The next (or previous) target after the focused one that can take the keyboard; with
    // `wrap` false, nullptr past the last (or before the first).
    KeyboardTarget* NextKeyboardTarget(bool backwards, bool wrap = true);
    void StartAndUpdateComponents();
    void ResumeRoutines(RoutineScheduler::Stage stage);
    void RunFixedSteps();
    void StepPhysics(float fixedDeltaTime);
    void DispatchTrigger(const TriggerEvent& event);
    void LateUpdateComponents();
    void LayoutUserInterface();
    void Draw();
    void DestroyPendingObjects();

    // Life cycle (EngineLifecycle.cpp).
    void RegisterComponent(Component& component);
    // A component fell asleep for the update stage or woke (Component::SetUpdateAsleep).
    void NoteUpdateAsleep(Component& component);
    // Puts the woken components back into `updating`, in creation order, before a stage begins.
    void WakeUpdating();
    // Brings the component's Awake/OnEnable/OnDisable state in line with its flags and object.
    void RefreshComponent(Component& component);
    void OnActiveInHierarchyChanged(GameObject& root);
    void RefreshSubtree(GameObject& object);
    void MarkDestroyed(GameObject& object);
    void TearDown(GameObject& object);
    void TearDown(Component& component);
    void FreeTornDown();
    void UnloadScene(Scene& scene);
    RoutineHandle StartRoutineFor(Component& owner, Routine routine);
    RoutineScheduler::Now RoutineNow() const;
    // Calls `hook` of the first `count` components of `list` that have started and can run.
    template <typename Hook>
    void CallStage(const std::vector<Component*>& list, std::size_t count, const char* name, Hook hook);
    // Calls one hook of `component`. An exception thrown by game code is logged with the hook and
    // the object's name and the frame goes on, as it does for routines: a fault in one component
    // must not end a child's game.
    template <typename Call>
    static void CallHook(const Component& component, const char* hook, Call&& call);
    // The same for scene builders and template factories.
    template <typename Call>
    static void CallBuilder(std::string_view what, Call&& call);
    // Logs the exception being handled.
    static void ReportHookFailure(std::string_view objectName, std::string_view hook);
    static bool CanRun(const Component& component);

    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> persistentScene;
    SceneRegistry sceneRegistry;
    TemplateRegistry templateRegistry;
    // Colliders and bodies are registered here while they are enabled.
    PhysicsWorld physicsWorld;
    // Every live component, in creation order (the update order).
    std::vector<Component*> components;
    // The same order, kept to those a stage has work for: the components not started yet, and
    // those whose class overrides Update, FixedUpdate or LateUpdate (ComponentType.h). A stage
    // walks the entries present when it began (its snapshot); entries only go at stage 11 or with
    // a scene.
    std::vector<Component*> unstarted;
    // start_changes and the size of `unstarted` when it was last walked without a start.
    std::uint64_t unstartedWalkedAt = 0;
    std::size_t unstartedWalkedSize = static_cast<std::size_t>(-1);
    std::vector<Component*> updating;
    // Woken since the update stage last began and not in `updating`; whether any in `updating`
    // sleeps (they leave it at stage 11).
    std::vector<Component*> wokenUpdating;
    bool anyUpdateAsleep = false;
    std::uint64_t componentsRegistered = 0;
    std::vector<Component*> fixedUpdating;
    std::vector<Component*> lateUpdating;
    // The interface's parts enrolled while they live (RegisterLayoutGroup and the others).
    std::vector<LayoutGroup*> layoutGroups;
    std::vector<BaseInputModule*> inputModules;
    std::vector<Canvas*> canvases;
    std::vector<KeyboardTarget*> keyboardTargets;
    ObjectRef<KeyboardTarget> keyboardFocus;
    bool tabSharedWithRing = false;
    int tabLeftFields = 0;
    FontMetrics* fontMetrics = nullptr;
    std::vector<ObjectRef<GameObject>> pendingObjectDestroys;
    std::vector<ObjectRef<Component>> pendingComponentDestroys;
    bool anyTornDown = false;
    std::optional<int> requestedScene;
    RoutineScheduler routines;
    int awakeBatchDepth = 0;
    std::vector<ObjectRef<Component>> heldAwake;

    Stage stage = Stage::Idle;
    float deltaTime = 0;
    double time = 0;
    int frameCount = 0;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point startedAt;

    InputState input;
    Renderer* renderer = nullptr;
    AudioBackend* audioBackend = nullptr;
    SpeechBackend* speechBackend = nullptr;
    FileChooserBackend* fileChooserBackend = nullptr;
    int screenWidth = 1280;
    int screenHeight = 720;
    bool quitRequested = false;
    EngineServices services;
};

template <typename Call>
void Engine::CallHook(const Component& component, const char* hook, Call&& call) {
    try {
        call();
    } catch (...) {
        ReportHookFailure(component.owner ? component.owner->name : std::string(), hook);
    }
}

template <typename Call>
void Engine::CallBuilder(std::string_view what, Call&& call) {
    try {
        call();
    } catch (...) {
        ReportHookFailure(what, "building");
    }
}

}  // namespace zimbly
