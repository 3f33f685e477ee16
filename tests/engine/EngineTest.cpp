#include "engine/Engine.h"

#include "engine/Log.h"
#include "engine/ObjectRef.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/engine/EngineTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zimbly {
namespace {

using testing::Journal;
using testing::Recorder;
using ::testing::ElementsAre;

class EngineTest : public ::testing::Test {
protected:
    // Before the platform: the engine's teardown still writes to it.
    Journal journal;
    HeadlessPlatform platform;
    Engine& engine = platform.engine();

    Recorder& AddRecorder(std::string_view objectName, std::string label) {
        GameObject* object = engine.ActiveScene().CreateObject(objectName);
        return object->AddComponent<Recorder>(journal, std::move(label));
    }
};

TEST_F(EngineTest, StartsAllThenUpdatesAllInCreationOrderEveryFrame) {
    AddRecorder("a", "A");
    Recorder& b = AddRecorder("b", "B");
    // The persistent scene does not change the order: creation does.
    engine.DontDestroyOnLoad(&b.gameObject());
    AddRecorder("c", "C");

    platform.StepFrames(2);

    EXPECT_THAT(journal.Only("Start"), ElementsAre("A:Start@1", "B:Start@1", "C:Start@1"));
    EXPECT_THAT(journal.Only(":Update@"), ElementsAre("A:Update@1", "B:Update@1", "C:Update@1", "A:Update@2",
                                                     "B:Update@2", "C:Update@2"));
    EXPECT_LT(journal.IndexOf("C:Start@1"), journal.IndexOf("A:Update@1"));
    EXPECT_LT(journal.IndexOf("C:Update@1"), journal.IndexOf("A:LateUpdate@1"));
}

TEST_F(EngineTest, ComponentAddedDuringUpdateAwakesAtOnceAndStartsNextFrame) {
    Recorder& spawner = AddRecorder("spawner", "S");
    spawner.onUpdate = [&](Recorder& self) {
        if (Time::frameCount() != 1) return;
        GameObject* child = self.gameObject().GetScene().CreateObject("late");
        child->AddComponent<Recorder>(journal, "N");
    };

    platform.StepFrames(2);

    EXPECT_THAT(journal.Only("N:"), ElementsAre("N:Awake@1", "N:OnEnable@1", "N:Start@2", "N:Update@2",
                                                "N:FixedUpdate@2", "N:LateUpdate@2"));
}

TEST_F(EngineTest, AwakeWaitsUntilTheObjectIsActiveAndEnableFollowsTheFlags) {
    GameObject* parent = engine.ActiveScene().CreateObject("parent");
    parent->SetActive(false);
    GameObject* child = engine.ActiveScene().CreateObject("child", parent);
    Recorder& r = child->AddComponent<Recorder>(journal, "R");
    EXPECT_EQ(journal.Count("R:"), 0);

    parent->SetActive(true);
    EXPECT_THAT(journal.entries, ElementsAre("R:Awake@0", "R:OnEnable@0"));
    r.SetEnabled(false);
    r.SetEnabled(true);
    parent->SetActive(false);
    parent->SetActive(false);  // no change, no call
    EXPECT_THAT(journal.entries, ElementsAre("R:Awake@0", "R:OnEnable@0", "R:OnDisable@0", "R:OnEnable@0",
                                             "R:OnDisable@0"));

    // Moving it out from under the inactive parent activates it.
    child->SetParent(nullptr);
    EXPECT_EQ(journal.entries.back(), "R:OnEnable@0");
    EXPECT_EQ(journal.Count("Awake"), 1);

    // Disabled components do not start or update; Start waits until they are enabled.
    r.SetEnabled(false);
    platform.Step();
    EXPECT_EQ(journal.Count("R:Start"), 0);
    r.SetEnabled(true);
    platform.Step();
    EXPECT_EQ(journal.Count("R:Start@2"), 1);
}

// Components that wait frame after frame (on an inactive object, or disabled) are not forgotten:
// whatever lets one run, done by another component's Update, starts it in the next frame.
TEST_F(EngineTest, AWaitingComponentStartsTheFrameAfterItMayRunHoweverThatCame) {
    GameObject* inactive = engine.ActiveScene().CreateObject("inactive");
    inactive->SetActive(false);
    GameObject* alsoInactive = engine.ActiveScene().CreateObject("also inactive");
    alsoInactive->SetActive(false);
    GameObject* active = engine.ActiveScene().CreateObject("active");
    struct Way {
        std::string label;
        std::function<void(GameObject& waiting, Recorder& recorder)> wait, release;
    };
    const std::vector<Way> ways = {
        {"Itself", [](GameObject& w, Recorder&) { w.SetActive(false); }, [](GameObject& w, Recorder&) { w.SetActive(true); }},
        {"Parent", [&](GameObject& w, Recorder&) { w.SetParent(inactive); },
         [&](GameObject&, Recorder&) { inactive->SetActive(true); }},
        {"Flag", [](GameObject&, Recorder& r) { r.SetEnabled(false); }, [](GameObject&, Recorder& r) { r.SetEnabled(true); }},
        {"Moved", [&](GameObject& w, Recorder&) { w.SetParent(alsoInactive); }, [&](GameObject& w, Recorder&) { w.SetParent(active); }},
    };
    std::vector<Recorder*> waiting;
    for (const Way& way : ways) {
        GameObject* object = engine.ActiveScene().CreateObject(way.label);
        Recorder& r = object->AddComponent<Recorder>(journal, way.label);
        way.wait(*object, r);
        waiting.push_back(&r);
    }
    // Each is let go in a frame of its own, after frames in which nothing changed.
    Recorder& releaser = AddRecorder("releaser", "releaser");
    releaser.onUpdate = [&](Recorder&) {
        const int frame = engine.FrameCount();
        if (frame % 5 != 0 || frame / 5 > static_cast<int>(ways.size())) return;
        const auto index = static_cast<std::size_t>(frame / 5 - 1);
        ways[index].release(waiting[index]->gameObject(), *waiting[index]);
    };
    platform.StepFrames(5 * static_cast<int>(ways.size()) + 3);
    for (std::size_t i = 0; i < ways.size(); ++i) {
        EXPECT_THAT(journal.Only(ways[i].label + ":Start"), ElementsAre(ways[i].label + ":Start@" + std::to_string(5 * (i + 1) + 1)));
    }
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameForTheObjectAndItsChildren) {
    GameObject* parent = engine.ActiveScene().CreateObject("doomed");
    GameObject* child = engine.ActiveScene().CreateObject("doomed child", parent);
    parent->AddComponent<Recorder>(journal, "P");
    child->AddComponent<Recorder>(journal, "C");
    ObjectRef<GameObject> parentRef = parent;
    ObjectRef<Recorder> childComponent = child->GetComponent<Recorder>();

    bool sawDestroyedButFindable = false;
    Recorder& killer = AddRecorder("killer", "K");
    killer.onUpdate = [&](Recorder& self) {
        if (Time::frameCount() != 1) return;
        self.Destroy(parent);
        self.Destroy(parent);  // twice is once
    };
    killer.onLateUpdate = [&](Recorder&) {
        if (Time::frameCount() != 1) return;
        GameObject* found = engine.Find("doomed child");
        sawDestroyedButFindable = found == child && found->IsDestroyed() && parent->IsDestroyed();
    };

    platform.Step();

    EXPECT_TRUE(sawDestroyedButFindable);
    // Created before the killer, so they updated before it; nothing of theirs runs after it.
    EXPECT_THAT(journal.Only("P:"), ElementsAre("P:Awake@0", "P:OnEnable@0", "P:Start@1", "P:Update@1",
                                                "P:OnDisable@1", "P:OnDestroy@1"));
    EXPECT_EQ(journal.Count("C:OnDestroy@1"), 1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childComponent);
    EXPECT_EQ(engine.Find("doomed child"), nullptr);
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1);

    platform.Step();
    EXPECT_EQ(journal.Count("OnDestroy"), 2);
}

TEST_F(EngineTest, ADestroyedComponentGetsNoFurtherCallsEvenLaterInTheSameFrame) {
    Recorder& killer = AddRecorder("killer", "K");
    Recorder& victim = AddRecorder("victim", "V");
    killer.onUpdate = [&](Recorder& self) {
        if (Time::frameCount() == 2) self.Destroy(&victim);
    };

    platform.StepFrames(3);

    EXPECT_THAT(journal.Only("V:Update"), ElementsAre("V:Update@1"));
    EXPECT_EQ(journal.Count("V:LateUpdate@2"), 0);
    EXPECT_EQ(journal.Count("V:OnDestroy@2"), 1);
    // The object stays; only the component went.
    ASSERT_NE(engine.Find("victim"), nullptr);
    EXPECT_EQ(engine.Find("victim")->ComponentCount(), 0);
}

TEST_F(EngineTest, OnDestroyMayDestroyMoreObjectsInTheSameFrame) {
    Recorder& first = AddRecorder("first", "F");
    AddRecorder("second", "S");
    first.onDestroy = [&](Recorder& self) { self.Destroy(engine.Find("second")); };
    engine.Destroy(&first.gameObject());

    platform.Step();

    EXPECT_EQ(journal.Count("S:OnDestroy@1"), 1);
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0);
}

TEST_F(EngineTest, FixedUpdateRunsOncePerTwentyMillisecondsOfFrameTime) {
    AddRecorder("physics", "P");
    platform.StepFrames(60);
    EXPECT_EQ(journal.Count("P:FixedUpdate"), 50);
    // Three frames of 1/60 s hold two and a half fixed steps: the first one falls in frame 2.
    EXPECT_EQ(journal.Exactly("P:FixedUpdate@1"), 0);
    EXPECT_EQ(journal.Exactly("P:FixedUpdate@2"), 1);
    EXPECT_EQ(journal.Exactly("P:FixedUpdate@3"), 1);
}

TEST_F(EngineTest, TimeAdvancesByTheFrameTimeAndFixedUpdateSeesTheFixedStep) {
    struct Clock : Component {
        float fixedDelta = 0;
        void FixedUpdate() override { fixedDelta = Time::deltaTime(); }
    };
    Clock& clock = engine.ActiveScene().CreateObject("clock")->AddComponent<Clock>();
    EXPECT_EQ(Time::frameCount(), 0);
    platform.StepFrames(30);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(clock.fixedDelta, 0.02f);
    EXPECT_GE(Time::realtimeSinceStartup(), 0.0);
}

// A component that answers one message, with or without an argument.
class Listener : public Component {
public:
    explicit Listener(std::string handles) : handles(std::move(handles)) {}
    bool OnMessage(std::string_view name) override {
        if (name != handles) return false;
        ++calls;
        return true;
    }
    bool OnMessageWithArgument(std::string_view name, const std::any& argument) override {
        if (const int* value = std::any_cast<int>(&argument); value && name == handles) {
            lastArgument = *value;
            ++calls;
            return true;
        }
        return Component::OnMessageWithArgument(name, argument);
    }
    std::string handles;
    int calls = 0;
    int lastArgument = 0;
};

TEST_F(EngineTest, MessagesReachEveryComponentThatHandlesThemAndOthersIgnoreThem) {
    GameObject* robot = engine.ActiveScene().CreateObject("robot");
    Listener& first = robot->AddComponent<Listener>("ResetPosition");
    Listener& other = robot->AddComponent<Listener>("EndProgram");
    Listener& second = robot->AddComponent<Listener>("ResetPosition");
    second.SetEnabled(false);  // disabled components still get messages

    EXPECT_TRUE(robot->SendMessage("ResetPosition"));
    EXPECT_FALSE(robot->SendMessage("NoSuchMessage"));
    EXPECT_TRUE(robot->SendMessage("ResetPosition", 7));
    // A handler without argument handling takes the message with an argument too.
    EXPECT_TRUE(robot->SendMessage("EndProgram", std::string("ignored")));

    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(second.lastArgument, 7);
    EXPECT_EQ(other.calls, 1);
}

TEST_F(EngineTest, SceneBuilderFieldsAreSetBeforeAwake) {
    engine.Scenes().Register("Level", [&](Scene& scene) {
        Recorder& r = scene.CreateObject("robot")->AddComponent<Recorder>(journal, "R");
        r.setting = "from the builder";
        EXPECT_EQ(journal.Count("R:Awake"), 0);
    });
    engine.LoadScene("Level");
    platform.Step();
    auto* r = engine.Find("robot")->GetComponent<Recorder>();
    EXPECT_EQ(r->seenInAwake, "from the builder");
    // Loaded at stage 1, so the scene starts and updates in the same frame.
    EXPECT_THAT(journal.entries, ElementsAre("R:Awake@1", "R:OnEnable@1", "R:Start@1", "R:Update@1",
                                             "R:LateUpdate@1"));
}

class SceneChangeTest : public EngineTest {
protected:
    void SetUp() override {
        engine.Scenes().Register("Menu", [this](Scene& scene) {
            scene.CreateObject("Menu Root")->AddComponent<Recorder>(journal, "Menu");
        });
        engine.Scenes().Register("Level", [](Scene& scene) { scene.CreateObject("Level Root"); });
        engine.Scenes().Register("Credits", [](Scene& scene) { scene.CreateObject("Credits Root"); });
        engine.LoadScene("Menu");
        platform.Step();
    }
};

TEST_F(SceneChangeTest, LoadSceneIsDeferredToTheNextFrameByNameAndByIndex) {
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_EQ(engine.ActiveSceneBuildIndex(), 0);
    EXPECT_EQ(engine.SceneCount(), 3);

    engine.LoadScene("Level");
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_NE(engine.Find("Menu Root"), nullptr);
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Level");
    EXPECT_EQ(engine.ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(engine.Find("Menu Root"), nullptr);
    EXPECT_EQ(journal.Count("Menu:OnDestroy@2"), 1);

    engine.LoadScene(2);
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Credits");
    EXPECT_NE(engine.Find("Credits Root"), nullptr);
}

TEST_F(SceneChangeTest, ALaterRequestInTheSameFrameReplacesTheEarlierOne) {
    engine.LoadScene("Level");
    engine.LoadScene("Credits");
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Credits");
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Credits");
}

TEST_F(SceneChangeTest, UnknownScenesAreLoggedAndChangeNothing) {
    LogCapture log;
    engine.LoadScene("Nowhere");
    engine.LoadScene(3);
    engine.LoadScene(-1);
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Menu");
    EXPECT_TRUE(log.Contains("no scene named \"Nowhere\""));
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 3);
    EXPECT_NE(engine.Find("Menu Root"), nullptr);
}

TEST_F(SceneChangeTest, DontDestroyOnLoadKeepsObjectsWhileRefsToTheOthersReadEmpty) {
    GameObject* manager = engine.ActiveScene().CreateObject("GameManager");
    GameObject* managerChild = engine.ActiveScene().CreateObject("State", manager);
    manager->AddComponent<Recorder>(journal, "GM");
    engine.DontDestroyOnLoad(manager);
    ObjectRef<GameObject> kept = manager;
    ObjectRef<GameObject> lost = engine.Find("Menu Root");
    ObjectRef<Recorder> lostComponent = engine.Find("Menu Root")->GetComponent<Recorder>();
    ASSERT_TRUE(lost);

    engine.LoadScene("Level");
    platform.Step();

    EXPECT_EQ(kept.Get(), manager);
    EXPECT_EQ(&managerChild->GetScene(), &engine.PersistentScene());
    EXPECT_FALSE(lost);
    EXPECT_FALSE(lostComponent);
    EXPECT_EQ(journal.Count("GM:OnDestroy"), 0);
    EXPECT_EQ(journal.Count("GM:Update@2"), 1);
    // Engine look-ups reach the persistent scene after the active one.
    EXPECT_EQ(engine.Find("GameManager"), manager);
    EXPECT_EQ(engine.Find("GameManager/State"), managerChild);
}

TEST_F(SceneChangeTest, DontDestroyOnLoadTakesOnlyRootObjects) {
    LogCapture log;
    GameObject* child = engine.ActiveScene().CreateObject("child", engine.Find("Menu Root"));
    engine.DontDestroyOnLoad(child);
    EXPECT_TRUE(log.Contains("only for root objects"));
    EXPECT_EQ(&child->GetScene(), &engine.ActiveScene());
}

TEST_F(EngineTest, InstantiateBuildsARegisteredTemplateUnderItsParent) {
    engine.Templates().Register("Commands/Forward Command", [&](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Forward Command", parent);
        scene.CreateObject("Parameter", root);
        root->AddComponent<Recorder>(journal, "Cmd").setting = "walk";
        return root;
    });
    GameObject* persistentBox = engine.PersistentScene().CreateObject("Box");

    GameObject* made = engine.Instantiate("Commands/Forward Command", persistentBox);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Parent(), persistentBox);
    EXPECT_EQ(&made->GetScene(), &engine.PersistentScene());
    EXPECT_NE(made->Find("Parameter"), nullptr);
    EXPECT_EQ(made->GetComponent<Recorder>()->seenInAwake, "walk");

    GameObject* root = engine.Instantiate("Commands/Forward Command");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(&root->GetScene(), &engine.ActiveScene());

    LogCapture log;
    EXPECT_EQ(engine.Instantiate("Commands/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("no template named \"Commands/Nothing\""));
}

// The shape of the game's long-lived singletons: a loader in a scene creates one from a template
// unless one lives; a duplicate destroys itself; the first survives every scene change.
class Singleton : public Component {
public:
    static inline ObjectRef<Singleton> instance;
    int resets = 0;
    void Awake() override {
        if (!instance) {
            instance = this;
            engine().DontDestroyOnLoad(&gameObject());
        } else if (instance != this) {
            Destroy(&gameObject());
        }
        ++resets;
    }
};

class SingletonLoader : public Component {
public:
    bool always = false;  // creates a duplicate even when an instance lives
    void Awake() override {
        if (!Singleton::instance || always) engine().Instantiate("Singleton");
    }
};

TEST_F(EngineTest, SingletonsSurviveSceneChangesAndDuplicatesRemoveThemselves) {
    engine.Templates().Register("Singleton", [](Scene& scene, GameObject* parent) {
        GameObject* object = scene.CreateObject("GameManager", parent);
        object->AddComponent<Singleton>();
        return object;
    });
    engine.Scenes().Register("Start", [](Scene& scene) { scene.CreateObject("Loader")->AddComponent<SingletonLoader>(); });
    engine.Scenes().Register("Duplicate", [](Scene& scene) {
        scene.CreateObject("Loader")->AddComponent<SingletonLoader>().always = true;
    });

    engine.LoadScene("Start");
    platform.Step();
    Singleton* first = Singleton::instance.Get();
    ASSERT_NE(first, nullptr);
    engine.LoadScene("Start");
    platform.Step();
    engine.LoadScene("Duplicate");
    platform.Step();

    EXPECT_EQ(Singleton::instance.Get(), first);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(engine.PersistentScene().ObjectCount(), 1);
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 1);  // the loader; the duplicate has gone
}

TEST(EngineLifetimeTest, RefsReadEmptyAndHooksRunWhenTheEngineGoes) {
    static ObjectRef<Recorder> instance;
    Journal journal;
    {
        HeadlessPlatform platform;
        GameObject* object = platform.engine().ActiveScene().CreateObject("singleton");
        instance = &object->AddComponent<Recorder>(journal, "I");
        platform.engine().DontDestroyOnLoad(object);
        platform.Step();
        EXPECT_TRUE(instance);
    }
    EXPECT_FALSE(instance);
    EXPECT_EQ(journal.Count("I:OnDestroy"), 1);
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

TEST(EngineLifetimeDeathTest, CurrentWithoutAnEngineSaysHowToFixIt) {
    EXPECT_DEATH(Engine::Current(), "create one");
}

TEST_F(EngineTest, AnExceptionInAHookOrBuilderIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    Recorder& faulty = AddRecorder("faulty", "F");
    faulty.onUpdate = [](Recorder&) { throw std::out_of_range("level 99 of 12"); };
    AddRecorder("after", "A");
    platform.StepFrames(2);
    EXPECT_EQ(log.Count("Update of \"faulty\" failed: level 99 of 12"), 2);
    EXPECT_EQ(journal.Exactly("A:Update@2"), 1);
    EXPECT_EQ(journal.Exactly("F:LateUpdate@2"), 1);

    engine.Scenes().Register("Broken", [](Scene& scene) {
        scene.CreateObject("half built");
        throw std::runtime_error("bad world file");
    });
    engine.LoadScene("Broken");
    platform.Step();
    EXPECT_TRUE(log.Contains("building of \"scene \"Broken\"\" failed: bad world file"));
    EXPECT_EQ(engine.ActiveSceneName(), "Broken");
    EXPECT_NE(engine.Find("half built"), nullptr);
}

TEST_F(EngineTest, FindObjectOfTypeSkipsInactiveObjects) {
    Recorder& hidden = AddRecorder("hidden", "H");
    hidden.gameObject().SetActive(false);
    Recorder& shown = AddRecorder("shown", "S");
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), &shown);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u);
}

// Classes that override the per-frame hooks in each way C++ allows, and some that override none:
// the engine finds which hooks a class has when it is added, and must still call every one.
struct HookCounts {
    int update = 0, fixedUpdate = 0, lateUpdate = 0;
};
class PrivateHooks : public Component {
public:
    explicit PrivateHooks(HookCounts& counts) : counts(counts) {}
    HookCounts& counts;

private:
    void Update() override { ++counts.update; }
    void FixedUpdate() override { ++counts.fixedUpdate; }
    void LateUpdate() override { ++counts.lateUpdate; }
};
// Inherits its base's overrides without declaring any of its own.
class InheritedHooks : public PrivateHooks {
public:
    using PrivateHooks::PrivateHooks;
};
class OnlyLateUpdate final : public Component {
public:
    explicit OnlyLateUpdate(HookCounts& counts) : counts(counts) {}
    HookCounts& counts;
    void LateUpdate() override { ++counts.lateUpdate; }
};
class NoHooks : public Component {};
class DerivedFromNoHooks : public NoHooks {
protected:
    void FixedUpdate() override { ++fixedUpdates; }

public:
    int fixedUpdates = 0;
};
// An interface beside Component, as the pointer handlers are.
struct Greeter {
    virtual ~Greeter() = default;
    virtual int Greet() const = 0;
};
class GreetingComponent : public NoHooks, public Greeter {
public:
    int Greet() const override { return 7; }
};

TEST_F(EngineTest, EveryOverriddenHookIsCalledHoweverTheClassDeclaresIt) {
    HookCounts privateCounts, inheritedCounts, finalCounts;
    GameObject* object = engine.ActiveScene().CreateObject("hooks");
    object->AddComponent<NoHooks>();
    object->AddComponent<PrivateHooks>(privateCounts);
    object->AddComponent<InheritedHooks>(inheritedCounts);
    object->AddComponent<OnlyLateUpdate>(finalCounts);
    auto& derived = object->AddComponent<DerivedFromNoHooks>();

    // Three frames of 1/60 s: two fixed steps.
    platform.StepFrames(3);

    for (const HookCounts* counts : {&privateCounts, &inheritedCounts}) {
        EXPECT_EQ(counts->update, 3);
        EXPECT_EQ(counts->fixedUpdate, 2);
        EXPECT_EQ(counts->lateUpdate, 3);
    }
    EXPECT_EQ(finalCounts.lateUpdate, 3);
    EXPECT_EQ(derived.fixedUpdates, 2);
}

TEST_F(EngineTest, LookUpsFindAComponentByItsClassItsBasesAndItsInterfaces) {
    GameObject* object = engine.ActiveScene().CreateObject("kinds");
    HookCounts counts;
    auto& inherited = object->AddComponent<InheritedHooks>(counts);
    auto& greeting = object->AddComponent<GreetingComponent>();
    auto& derived = object->AddComponent<DerivedFromNoHooks>();

    // Twice each: the second answer comes from what the first one learnt.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(object->GetComponent<PrivateHooks>(), &inherited);
        EXPECT_EQ(object->GetComponent<InheritedHooks>(), &inherited);
        EXPECT_EQ(object->GetComponent<NoHooks>(), &greeting);
        EXPECT_EQ(object->GetComponents<NoHooks>().size(), 2u);
        EXPECT_EQ(object->GetComponent<DerivedFromNoHooks>(), &derived);
        const Greeter* greeter = object->GetComponent<Greeter>();
        ASSERT_NE(greeter, nullptr);
        EXPECT_EQ(greeter->Greet(), 7);
        EXPECT_EQ(object->GetComponent<OnlyLateUpdate>(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<GreetingComponent>(), &greeting);
    }
}

}  // namespace
}  // namespace zimbly
