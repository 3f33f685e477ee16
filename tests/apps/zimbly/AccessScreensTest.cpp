// The settings popup and the result popup in a real window at 1280 x 720, in the normal look and
// in high contrast: their words fit their panels on one line and lie on the popup. With
// ZIMBLY_SCREENSHOT_DIR set, each screen is kept there for a person to look at.
#include "engine/DataFolder.h"
#include "engine/FontMetrics.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/GameScenes.h"
#include "scoring/LevelCompletePopup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace zimbly {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

class Window {
public:
    Window() {
        auto made = DesktopPlatform::Create(DesktopOptions::Offscreen(1280, 720));
        if (!made) {
            error = made.error();
            return;
        }
        platform = std::move(*made);
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-screens-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        DataFolder::SetOverride(folder);
        RegisterGameScenes(engine());
    }
    ~Window() {
        platform.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    explicit operator bool() const { return platform != nullptr; }
    Engine& engine() { return platform->engine(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(platform->RunFrame());
    }
    void Click(const GameObject& object) {
        const CanvasSpace space = CanvasSpace::ForScreen(platform->FramebufferWidth(), platform->FramebufferHeight());
        engine().PlatformInput().PushMousePosition(space.ToScreen(object.GetComponent<RectTransform>()->CanvasBounds().Centre()));
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, true);
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, false);
        Frames(1);
    }
    void Keep(const std::string& name) {
        if (const char* dir = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            platform->KeepFramePixels(true);
            Frames(1);
            platform->KeepFramePixels(false);
            EXPECT_TRUE(platform->SaveScreenshot(std::filesystem::path(dir) / (name + ".png")));
        }
    }

    // Each text under `root`: drawn on one line within its own rectangle and within the root's.
    void ExpectWordsFit(const GameObject& root) {
        const CanvasRect outer = root.GetComponent<RectTransform>()->CanvasBounds();
        for (const Text* text : root.GetComponentsInChildren<Text>()) {
            if (text->text.empty()) continue;
            const CanvasRect box = text->GetComponent<RectTransform>()->CanvasBounds();
            const float width = engine().GetFontMetrics().Width(text->text, static_cast<float>(text->fontSize));
            EXPECT_LE(width, box.Width() + 1) << '"' << text->text << "\" is wider than its box";
            EXPECT_TRUE(outer.Contains({box.Centre().x - width / 2, box.Centre().y}) &&
                        outer.Contains({box.Centre().x + width / 2, box.Centre().y}))
                << '"' << text->text << "\" leaves its popup";
        }
    }

    std::string error;
    std::unique_ptr<DesktopPlatform> platform;
    std::filesystem::path folder;
};

class AccessScreensTest : public ::testing::TestWithParam<bool> {};

TEST_P(AccessScreensTest, TheSettingsAndResultPopupsWordsFitTheirPanels) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const bool strong = GetParam();
    const std::string look = strong ? "high-contrast" : "normal";
    Window window;
    ASSERT_TRUE(window) << window.error;
    Preferences::Current().highContrast = strong;
    Engine& engine = window.engine();
    engine.LoadScene(SceneNames::SamplerSplash);
    window.Frames(3);
    window.Keep("splash-" + look);

    window.Click(*engine.Find("Settings Button"));
    window.Frames(30);
    GameObject* settings = engine.Find("Settings Popup");
    ASSERT_TRUE(settings);
    window.ExpectWordsFit(*settings);
    window.Keep("settings-" + look);
    window.Click(*settings->Find("Done Button"));
    window.Frames(20);

    // The first level, won as a child wins it: four Walks tapped from the palette, then run.
    window.Click(*engine.Find("Easy Button"));
    window.Frames(3);
    ASSERT_EQ(engine.ActiveSceneName(), SceneNames::SamplerLevelSelect);
    GameManager::instance->SetLevelIndex(1);
    engine.LoadScene("Sampler-Forward-Demo");
    window.Frames(5);
    GameObject* walk = nullptr;
    for (GameObject* element : engine.Find("Commands")->Children()) {
        if (element->ActiveInHierarchy() && element->name.find("Forward") != std::string::npos) walk = element;
    }
    ASSERT_TRUE(walk);
    for (int i = 0; i < 4; ++i) window.Click(*walk->Find("Button"));
    window.Keep("level-" + look);
    window.Click(*engine.Find("Execute Button"));
    LevelCompletePopup* popup = nullptr;
    for (int frame = 0; frame < 900 && !(popup && popup->HasFinishedOpening()); ++frame) {
        window.Frames(1);
        popup = engine.FindObjectOfType<LevelCompletePopup>();
    }
    ASSERT_TRUE(popup && popup->HasFinishedOpening()) << "the level was not won";
    window.ExpectWordsFit(popup->gameObject());
    window.Keep("result-" + look);
}

INSTANTIATE_TEST_SUITE_P(Looks, AccessScreensTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HighContrast" : "Normal"; });

}  // namespace
}  // namespace zimbly
