#include "engine/ObjectByName.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zimbly {
namespace {

// The kept answer agrees with a fresh look-up after each change that can alter it.
TEST(ObjectByNameTest, AnswersAsFindDoesAfterEveryChangeOfTheHierarchy) {
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    Scene& scene = engine.ActiveScene();
    GameObject* panel = scene.CreateObject("Panel");
    GameObject* hidden = scene.CreateObject("Hidden");
    hidden->SetActive(false);
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    GameObject* other = scene.CreateObject("Other", panel);

    ObjectByName button("Button");
    struct Change {
        std::string what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"none yet", [] {}},
        {"created", [&] { first = scene.CreateObject("Button", panel); }},
        {"deactivated", [&] { first->SetActive(false); }},
        {"activated again", [&] { first->SetActive(true); }},
        {"its parent deactivated", [&] { panel->SetActive(false); }},
        {"its parent activated", [&] { panel->SetActive(true); }},
        {"moved under an inactive object", [&] { first->SetParent(hidden); }},
        {"a second one made", [&] { second = scene.CreateObject("Button"); }},
        {"the first moved back before it", [&] {
             first->SetParent(nullptr);
             first->SetAsFirstSibling();
         }},
        {"the first moved after it", [&] { first->SetAsLastSibling(); }},
        {"the second renamed", [&] { second->name = "Renamed"; }},
        {"the first destroyed, same frame", [&] { engine.Destroy(first); }},
        {"the first freed", [&] { platform.Step(); }},
        {"another renamed to it before it is asked for", [&] {
             other->name = "Button";
             scene.CreateObject("Unrelated");
         }},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_EQ(button.Get(engine), engine.Find("Button")) << "after: " << change.what;
    }
    EXPECT_EQ(button.Get(engine), other);
}

}  // namespace
}  // namespace zimbly
