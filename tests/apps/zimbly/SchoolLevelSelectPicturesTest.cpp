// The school level select drawn in a real window in the states a class meets, in landscape, at
// 4:3 and on a tablet held upright. With ZIMBLY_SCREENSHOT_DIR set, each picture is kept there
// for a person to look at.
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StartGamePopup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "menus/LevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/GameScenes.h"
#include "tests/support/SchoolCourse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <stdlib.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_UserRole;
using namespace zimbly::testing;

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

struct State {
    const char* name;
    Keystile_UserRole role;
    std::map<int, int> scores;
    int levelIndex;
    std::function<void(std::vector<std::string>&)> course;
    int pagesOn = 0;  // taps on the next arrow once drawn
};

class SchoolLevelSelectPicturesTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        std::string pattern = (fs::temp_directory_path() / "zimbly-school-shots-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;
        auto made = DesktopPlatform::Create(DesktopOptions::Offscreen(GetParam().first, GetParam().second));
        ASSERT_TRUE(made) << made.error();
        platform = std::move(*made);
        DataFolder::SetOverride(dataFolder);
        Application::SetContentFolder((fs::path(ZIMBLY_SOURCE_DIR) / "content").string());
        RegisterSchoolScenes(platform->engine());
        for (const char* name : {SceneNames::SchoolStart, SceneNames::LoadingGame}) {
            if (platform->engine().Scenes().IndexOf(name) < 0) {
                platform->engine().Scenes().Register(name, [](Scene& scene) { scene.CreateObject("Loader")->AddComponent<Loader>(); });
            }
        }
        platform->engine().LoadScene(SceneNames::SchoolStart);
        Frames(1);
    }
    void TearDown() override {
        Keystile::Session().ClearSession();
        platform.reset();
        if (!dataFolder.empty()) fs::remove_all(dataFolder);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
    }
    // Distinct colours (5 bits a channel) in the frame's band of rows from `top` to `bottom`
    // (fractions of the height, from the top): a band with nothing drawn on it has few.
    int Colours(float top, float bottom) const {
        const auto& frame = platform->FramePixels();
        const int width = platform->FramebufferWidth();
        const int height = platform->FramebufferHeight();
        std::set<int> seen;
        for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); y += 2) {
            for (int x = 0; x < width; x += 2) {
                std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
                seen.insert((frame[at] >> 3) << 10 | (frame[at + 1] >> 3) << 5 | (frame[at + 2] >> 3));
            }
        }
        return static_cast<int>(seen.size());
    }

    // With ZIMBLY_SCREENSHOT_DIR set, the last frame is kept there for a person to look at.
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            const std::string size = std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second);
            EXPECT_TRUE(platform->SaveScreenshot(fs::path(folder) / ("level-select-" + name + "-" + size + ".png")));
        }
    }

    std::unique_ptr<DesktopPlatform> platform;
    fs::path dataFolder;
};

TEST_P(SchoolLevelSelectPicturesTest, EveryStateOfTheScreenIsDrawn) {
    const std::vector<State> states = {
        {"pupil", Keystile_UserRole::Student, {{0, 300}, {1, 300}, {2, 200}, {3, 100}}, 3, nullptr},
        {"teacher", Keystile_UserRole::Teacher, {{0, 300}, {1, 200}}, 0, nullptr},
        {"locked", Keystile_UserRole::Student, {}, 0, [](std::vector<std::string>& c) { DisableTopic(c, 1); }, 1},
        {"challenges", Keystile_UserRole::Student,
         {{0, 300}, {1, 300}, {2, 300}, {3, 300}, {4, 300}, {5, 300}, {6, 300}, {7, 300}}, 7,
         [](std::vector<std::string>& c) {
             for (std::size_t r = 6; r <= 10; ++r) SetField(c[r], topicField, "10");
             for (std::size_t r = 9; r <= 10; ++r) SetField(c[r], normalField, "0");
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        GameManager& manager = *GameManager::instance;
        manager.ResetGame();
        std::vector<std::string> course = CourseAnswer();
        if (state.course) state.course(course);
        FillAsLogin(manager, course, state.role, state.scores, 1, state.levelIndex);
        platform->engine().LoadScene(SceneNames::LevelSelect);
        manager.hasProgressLoaded = true;
        manager.isLoggedIn = true;
        Frames(5);
        auto* menu = platform->engine().FindObjectOfType<LevelSelectMenu>();
        ASSERT_TRUE(menu && menu->hasInitialised);
        for (int i = 0; i < state.pagesOn; ++i) menu->DisplayNextSlide();
        // The background's fade has ended.
        Frames(90);
        // The heading, the buttons and the world behind them are all drawn.
        EXPECT_GT(Colours(0.05f, 0.2f), 8);
        EXPECT_GT(Colours(0.3f, 0.5f), 8);
        EXPECT_GT(Colours(0.6f, 0.95f), 8);
        Keep(state.name);
    }
    // The start-game popup of the last state's second level, once it has opened.
    GameObject* button = platform->engine().Find("Level Button 1");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->GetComponent<StartGamePopupOpener>()->OpenStartGamePopup());
    Frames(90);
    EXPECT_GT(Colours(0.3f, 0.5f), 8);
    Keep("popup");

    // A pupil's padlock pressed with the mouse where it is drawn: its answer under the rows.
    GameManager& manager = *GameManager::instance;
    manager.ResetGame();
    FillAsLogin(manager, CourseAnswer(), Keystile_UserRole::Student, {{0, 300}, {1, 200}}, 1, 0);
    Engine& engine = platform->engine();
    engine.LoadScene(SceneNames::LevelSelect);
    manager.hasProgressLoaded = manager.isLoggedIn = true;
    Frames(90);
    GameObject* padlock = engine.Find("Level Button 4");
    ASSERT_TRUE(padlock);
    const CanvasSpace space = CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight());
    engine.PlatformInput().PushMousePosition(space.ToScreen(padlock->GetComponent<RectTransform>()->CanvasBounds().Centre()));
    engine.PlatformInput().PushMouseButton(0, true);
    Frames(1);
    engine.PlatformInput().PushMouseButton(0, false);
    Frames(10);
    GameObject* answer = engine.Find("Unlock Text");
    ASSERT_TRUE(answer && answer->ActiveInHierarchy());
    EXPECT_EQ(answer->GetComponent<Text>()->text, "Finish level 3 first!");
    Keep("padlock");

    // The introduction page's popup: its title and "Play", no stars.
    ASSERT_TRUE(engine.Find("Level Button 0")->GetComponent<StartGamePopupOpener>()->OpenStartGamePopup());
    Frames(90);
    EXPECT_GT(Colours(0.3f, 0.5f), 8);
    Keep("introduction-popup");
}

// The focus ring of a child playing by keys, drawn round the first level button and, once Enter
// has opened the start-game popup, round its Play.
TEST_P(SchoolLevelSelectPicturesTest, TheFocusRingIsDrawnRoundTheLevelButtonAndThePopupsPlay) {
    GameManager& manager = *GameManager::instance;
    manager.ResetGame();
    FillAsLogin(manager, CourseAnswer(), Keystile_UserRole::Student, {{0, 300}, {1, 200}}, 1, 2);
    Engine& engine = platform->engine();
    KeyboardFocus::MarkUsed(engine);
    engine.LoadScene(SceneNames::LevelSelect);
    manager.hasProgressLoaded = manager.isLoggedIn = true;
    Frames(90);
    const auto expectRingRound = [&](const char* name) {
        GameObject* ring = engine.Find("Focus Ring");
        ASSERT_TRUE(ring && ring->ActiveInHierarchy()) << name;
        const CanvasRect drawn = ring->Child(0)->GetComponent<RectTransform>()->CanvasBounds();
        const CanvasRect button = engine.Find(name)->GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_LT(drawn.left, button.left) << name;
        EXPECT_GT(drawn.right, button.right) << name;
        EXPECT_GT(drawn.top, button.top) << name;
    };
    expectRingRound("Level Button 0");
    Keep("ring");

    engine.PlatformInput().PushKey(Key::Return, true);
    Frames(1);
    engine.PlatformInput().PushKey(Key::Return, false);
    Frames(90);
    ASSERT_TRUE(engine.Find("Start Game Popup"));
    expectRingRound("Play Button");
    Keep("ring-popup");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SchoolLevelSelectPicturesTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768}, std::pair{768, 1024}));

}  // namespace
}  // namespace zimbly
