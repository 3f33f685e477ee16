#include "server/Keystile_Widgets.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Scrollbar.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Keystile.h"

#include <gtest/gtest.h>

namespace zimbly::KeystileAsset {
namespace {

class Keystile_WidgetsTest : public ::testing::Test {
protected:
    Keystile_WidgetsTest() { Keystile::Session().ClearSession(); }
    ~Keystile_WidgetsTest() override { Keystile::Session().ClearSession(); }
    Engine& engine() { return platform.engine(); }
    HeadlessPlatform platform;
};

// Both follow the login state as it changes, not only when the scene starts.
TEST_F(Keystile_WidgetsTest, ShownWhileLoggedInAndHiddenWhileNot) {
    engine().Scenes().Register("Menu", [](Scene& scene) {
        scene.CreateObject("Button")->AddComponent<Keystile_ShowButton>();
        scene.CreateObject("Panel")->AddComponent<Keystile_HideWhenNotConnected>();
    });
    engine().LoadScene("Menu");
    for (bool loggedIn : {false, true, false}) {
        SCOPED_TRACE(loggedIn);
        Keystile::Session().LoggedIn = loggedIn;
        platform.StepFrames(2);
        for (const char* name : {"Button", "Panel"}) {
            EXPECT_FLOAT_EQ(engine().Find(name)->transform.LocalScale().x, loggedIn ? 1.0f : 0.0f) << name;
            EXPECT_FLOAT_EQ(engine().Find(name)->transform.LocalScale().y, loggedIn ? 1.0f : 0.0f) << name;
        }
    }
}

TEST_F(Keystile_WidgetsTest, LoadSceneLoadsItsSceneAndTheScrollBarStartsAtItsValue) {
    engine().Scenes().Register("Menu", [](Scene& scene) {
        scene.CreateObject("Link")->AddComponent<Keystile_LoadScene>().SceneToLoad = "Other";
        GameObject* bar = scene.CreateObject("Bar");
        bar->AddComponent<Scrollbar>().value = 0.25f;
        bar->AddComponent<Keystile_ScrollBarInit>();
        GameObject* second = scene.CreateObject("Second Bar");
        second->AddComponent<Scrollbar>();
        second->AddComponent<Keystile_ScrollBarInit>().InitValue = 0;
    });
    engine().Scenes().Register("Other", [](Scene&) {});
    engine().LoadScene("Menu");
    platform.Step();
    EXPECT_FLOAT_EQ(engine().Find("Bar")->GetComponent<Scrollbar>()->value, 1);
    EXPECT_FLOAT_EQ(engine().Find("Second Bar")->GetComponent<Scrollbar>()->value, 0);

    engine().Find("Link")->GetComponent<Keystile_LoadScene>()->LoadScene();
    platform.StepFrames(2);
    EXPECT_EQ(engine().ActiveSceneName(), "Other");
}

}  // namespace
}  // namespace zimbly::KeystileAsset
