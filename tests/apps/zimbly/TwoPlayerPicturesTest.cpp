// The screens of two pupils sharing a computer drawn in a real window, landscape and at 4:3: the
// choice of one or two players, the login screen while each pupil's login is due, and the two
// popups of a change of turn. With ZIMBLY_SCREENSHOT_DIR set, each picture is kept there for a
// person to look at.
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/GameObject.h"
#include "game_state/GameManager.h"
#include "menus/NextSceneLoader.h"
#include "menus/SceneNames.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/GameScenes.h"
#include "server/Keystile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdlib.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

class TwoPlayerPicturesTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        std::string pattern = (fs::temp_directory_path() / "zimbly-two-players-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;
        auto made = DesktopPlatform::Create(DesktopOptions::Offscreen(GetParam().first, GetParam().second));
        ASSERT_TRUE(made) << made.error();
        platform = std::move(*made);
        DataFolder::SetOverride(dataFolder);
        Application::SetContentFolder((fs::path(ZIMBLY_SOURCE_DIR) / "content").string());
        RegisterSchoolScenes(platform->engine());
    }
    void TearDown() override {
        KeystileAsset::Keystile::Session().ClearSession();
        platform.reset();
        if (!dataFolder.empty()) fs::remove_all(dataFolder);
    }
    void Open(const char* scene, int frames) {
        platform->engine().LoadScene(scene);
        Frames(frames);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
    }
    // Distinct colours (5 bits a channel) in a band of rows (fractions of the height, from the top).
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
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            const std::string size = std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second);
            EXPECT_TRUE(platform->SaveScreenshot(fs::path(folder) / ("two-players-" + name + "-" + size + ".png")));
        }
    }

    std::unique_ptr<DesktopPlatform> platform;
    fs::path dataFolder;
};

TEST_P(TwoPlayerPicturesTest, TheChoiceTheLoginsAndTheTurnPopupsAreDrawn) {
    Open(SceneNames::PlayerSelect, 10);
    ASSERT_TRUE(GameManager::instance);
    GameManager& manager = *GameManager::instance;
    // The title, then the two buttons with their cats.
    EXPECT_GT(Colours(0.05f, 0.2f), 4);
    EXPECT_GT(Colours(0.35f, 0.65f), 12);
    Keep("choice");

    manager.numberOfPlayers = 2;
    Open(SceneNames::Initialise, 90);
    Keep("login-player-1");
    manager.userDataList[0].username = "adalovelace";
    manager.ChangeActivePlayer();
    Open(SceneNames::Initialise, 90);
    Keep("login-player-2");

    // The loading scene's background login finds no server: the connection-error popup.
    manager.hasJustLoggedIn = true;
    Open(SceneNames::LoadingLevelSelect, 60);
    ASSERT_TRUE(platform->engine().Find("Connection Error Popup"));
    EXPECT_GT(Colours(0.35f, 0.65f), 8);
    Keep("connection-error");

    // The answer of a login that went through: the whose-turn popup for the pupil now active.
    platform->engine().Find("Connection Error Popup")->SetActive(false);
    manager.userDataList[0].username = "adalovelace";
    platform->engine().Find("LoadingText")->GetComponent<NextSceneLoader>()->LoginSuccess(
        {"", "session", "Student", "", "", "", "0", "1"});
    Frames(60);
    ASSERT_TRUE(platform->engine().Find("Whose Turn Popup"));
    EXPECT_GT(Colours(0.35f, 0.65f), 8);
    Keep("whose-turn");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TwoPlayerPicturesTest, ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768}));

}  // namespace
}  // namespace zimbly
