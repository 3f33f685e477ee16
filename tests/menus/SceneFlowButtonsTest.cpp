// The web link and the loading scene's continue button, tapped with the mouse where they are drawn.
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RectTransform.h"
#include "menus/ContinueToScene.h"
#include "menus/GoToURL.h"
#include "menus/MenuButton.h"
#include "menus/SamplerNextSceneLoader.h"
#include "tests/engine/PointerScript.h"
#include "tests/menus/MenuTestScene.h"

namespace zimbly {
namespace {

using testing::MenuTest;

constexpr Vector2 kButtonAt{200, -100};

class SceneFlowButtonsTest : public MenuTest {
protected:
    // A screen with one button at kButtonAt whose tap runs the action `bind` makes of it.
    template <typename T>
    void OpenWithButton(const std::function<void(T&, MenuButton&)>& bind, const std::function<void(Scene&)>& more = {}) {
        Open([bind, more](Scene& scene) {
            scene.CreateObject("EventSystem")->AddComponent<PointerInputModule>();
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
            GameObject* button = scene.CreateObject("Button", canvas);
            auto& rect = button->AddComponent<RectTransform>();
            rect.SetSizeDelta({200, 100});
            rect.SetAnchoredPosition(kButtonAt);
            button->AddComponent<Image>();
            bind(button->AddComponent<T>(), button->AddComponent<MenuButton>());
            if (more) more(scene);
        });
    }

    ::zimbly::testing::PointerScript mouse{platform};
};

TEST_F(SceneFlowButtonsTest, TheWebLinkOpensItsAddressInTheBrowserOncePerTap) {
    OpenWithButton<GoToURL>([](GoToURL& link, MenuButton& button) {
        link.url = "https://school.example/zimbly?from=sampler";
        button.onClick = MenuButton::Calls(link, &GoToURL::OpenURL);
    });
    mouse.Tap(kButtonAt + Vector2{300, 0});
    EXPECT_TRUE(platform.OpenedURLs().empty()) << "a tap beside the link";
    mouse.Tap(kButtonAt);
    EXPECT_EQ(platform.OpenedURLs(), std::vector<std::string>{"https://school.example/zimbly?from=sampler"});
}

TEST_F(SceneFlowButtonsTest, ContinueAsksTheLoaderOnLoadingTextToOpenItsScene) {
    engine().Scenes().Register("Chosen", [](Scene&) {});
    OpenWithButton<ContinueToScene>(
        [](ContinueToScene& next, MenuButton& button) { button.onClick = MenuButton::Calls(next, &ContinueToScene::LoadScene); },
        [](Scene& scene) {
            // The loader waits for the button here: switched off, it did not load when the scene began.
            auto& loader = scene.CreateObject("LoadingText")->AddComponent<SamplerNextSceneLoader>();
            loader.sceneName = "Chosen";
            loader.SetEnabled(false);
        });
    const std::string loading = engine().ActiveSceneName();
    platform.Step();
    ASSERT_EQ(engine().ActiveSceneName(), loading);
    mouse.Tap(kButtonAt);
    platform.Step();
    EXPECT_EQ(engine().ActiveSceneName(), "Chosen");
}

TEST_F(SceneFlowButtonsTest, ContinueWithoutALoaderStaysAndSaysWhy) {
    OpenWithButton<ContinueToScene>(
        [](ContinueToScene& next, MenuButton& button) { button.onClick = MenuButton::Calls(next, &ContinueToScene::LoadScene); });
    const std::string loading = engine().ActiveSceneName();
    LogCapture log;
    mouse.Tap(kButtonAt);
    platform.Step();
    EXPECT_EQ(engine().ActiveSceneName(), loading);
    EXPECT_TRUE(log.Contains("there is no loader on \"LoadingText\""));
}

}  // namespace
}  // namespace zimbly
