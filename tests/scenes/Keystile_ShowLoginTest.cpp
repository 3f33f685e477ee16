/*
 * Checks that the login menu plays the animation matching the session's login state, and plays it
 * once until the menu is flagged closed. The session and MenuShown are shared statics, so the test
 * sets both itself before relying on them.
 */
#include "scenes/Keystile_ShowLogin.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Keystile.h"
#include "ui_layout/UIAnimation.h"

#include <gtest/gtest.h>

namespace zimbly::KeystileAsset {
namespace {

// The count rises before the first wait, so a play is counted without stepping another frame.
class CountedAnimation : public UIAnimation {
public:
    int plays = 0;
    Routine Play() override {
        ++plays;
        co_await NextFrame();
    }
};

TEST(Keystile_ShowLoginTest, ShowsTheAnimationOfTheLoginStateOnceUntilTheMenuIsClosed) {
    Keystile::Session().ClearSession();
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    engine.Scenes().Register("Menu", [](Scene& scene) {
        GameObject* menu = scene.CreateObject("Menu");
        auto& show = menu->AddComponent<Keystile_ShowLogin>();
        show.AnimationWhenLoggedIn = scene.CreateObject("In")->AddComponent<CountedAnimation>();
        show.AnimationWhenNotLoggedIn = scene.CreateObject("Out")->AddComponent<CountedAnimation>();
        scene.CreateObject("Bare")->AddComponent<Keystile_ShowLogin>();
    });
    // Set beforehand, so the false expected after loading shows that the scene's new components
    // reset it.
    Keystile_ShowLogin::MenuShown = true;
    engine.LoadScene("Menu");
    platform.Step();
    EXPECT_FALSE(Keystile_ShowLogin::MenuShown);  // a new one clears it
    auto& show = *engine.Find("Menu")->GetComponent<Keystile_ShowLogin>();
    auto plays = [&](const char* name) { return engine.Find(name)->GetComponent<CountedAnimation>()->plays; };

    show.ShowLoginMenu();
    // The repeat must start nothing: Out stays at 1.
    show.ShowLoginMenu();
    EXPECT_EQ(plays("Out"), 1);
    EXPECT_EQ(plays("In"), 0);

    // Without this the menu would still count as shown and In would stay at 0.
    show.FlagMenuAsClosed();
    Keystile::Session().LoggedIn = true;
    show.ShowLoginMenu();
    EXPECT_EQ(plays("In"), 1);

    // Without an animation for the state nothing is marked as shown.
    show.FlagMenuAsClosed();
    engine.Find("Bare")->GetComponent<Keystile_ShowLogin>()->ShowLoginMenu();
    EXPECT_FALSE(Keystile_ShowLogin::MenuShown);
    // Leaves the shared session logged out for whichever test runs next.
    Keystile::Session().ClearSession();
}

}  // namespace
}  // namespace zimbly::KeystileAsset
