// The Sampler edition in a real window, from the course choice to the first level, through the
// topic's introduction page and its real tutorial video, with the mouse as a child uses it.
#include "editor/CommandTemplates.h"
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/GameObject.h"
#include "engine/render/PictureFiles.h"
#include "engine/ui/UiList.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoBackend.h"
#include "engine/video/VideoPlayer.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdlib.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(ZIMBLY_SOURCE_DIR) / "content";

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

class SamplerJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        // A save file of this test's own: the journey saves the course as a child's would.
        std::string pattern = (fs::temp_directory_path() / "zimbly-journey-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;

        DesktopOptions options = DesktopOptions::Offscreen(640, 360);
        auto made = DesktopPlatform::Create(options);
        ASSERT_TRUE(made) << made.error();
        platform = std::move(*made);
        DataFolder::SetOverride(dataFolder);
        Application::SetContentFolder(kContent.string());
        VideoFolder::SetPath((kContent / "video").string());
        PictureFiles::RegisterFolder(kContent / "video");
        RegisterGameScenes(engine());
        RegisterCommandTemplates(engine().Templates());
    }
    void TearDown() override {
        // The pictures and the data folder were the engine's and went with it.
        platform.reset();
        if (!dataFolder.empty()) fs::remove_all(dataFolder);
    }

    Engine& engine() { return platform->engine(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
    }
    // Runs frames until `done` holds, at most `most` of them.
    bool FramesUntil(const std::function<bool()>& done, int most) {
        for (int i = 0; i < most && !done(); ++i) Frames(1);
        return done();
    }
    bool SceneIs(const std::string& name) { return engine().ActiveSceneName() == name; }
    // The centre of an active interface object, in interface units.
    Vector2 CentreOf(const std::string& name) {
        GameObject* object = engine().Find(name);
        EXPECT_NE(object, nullptr) << name << " on " << engine().ActiveSceneName();
        if (!object) return {};
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    // The mouse moves there, presses and lets go, a frame each, as the window reports it.
    void MoveTo(Vector2 point) {
        const CanvasSpace space = CanvasSpace::ForScreen(platform->FramebufferWidth(), platform->FramebufferHeight());
        engine().PlatformInput().PushMousePosition(space.ToScreen(point));
        Frames(1);
    }
    void Click(Vector2 point) {
        MoveTo(point);
        engine().PlatformInput().PushMouseButton(0, true);
        Frames(1);
        engine().PlatformInput().PushMouseButton(0, false);
        Frames(1);
    }
    void Click(const std::string& name) { Click(CentreOf(name)); }
    // The last frame's pixel at the centre of the screen.
    std::array<int, 3> CentrePixel() const {
        const std::vector<std::uint8_t>& frame = platform->FramePixels();
        const std::size_t width = static_cast<std::size_t>(platform->FramebufferWidth());
        const std::size_t at = ((static_cast<std::size_t>(platform->FramebufferHeight()) / 2) * width + width / 2) * 4;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }

    // With ZIMBLY_SCREENSHOT_DIR set, the last frame is kept there for a person to look at.
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(platform->SaveScreenshot(fs::path(folder) / (name + ".png")));
        }
    }

    std::unique_ptr<DesktopPlatform> platform;
    fs::path dataFolder;
};

TEST_F(SamplerJourneyTest, TheEasyCourseReachesItsFirstLevelThroughTheTutorialVideo) {
    engine().LoadScene(SceneNames::SamplerSplash);
    Frames(10);
    Click("Easy Button");
    ASSERT_TRUE(FramesUntil([&] { return SceneIs(SceneNames::SamplerLevelSelect); }, 120));
    Frames(10);
    Click("Level Button 0");
    ASSERT_TRUE(FramesUntil([&] { return SceneIs(SceneNames::SamplerIntroTemplate); }, 300)) << engine().ActiveSceneName();
    Frames(10);
    Click("Continue Button");
    ASSERT_TRUE(FramesUntil([&] { return SceneIs(SceneNames::IntroVideo); }, 120)) << engine().ActiveSceneName();
    Frames(10);

    Click("Thumbnail Panel");
    GameObject* surface = engine().Find("Video Surface");
    ASSERT_NE(surface, nullptr) << "the tap shows the video";
    VideoPlayer& player = *surface->GetComponent<VideoPlayer>();
    ASSERT_TRUE(FramesUntil([&] { return player.IsPlaying() && player.Frame() > 20; }, 240))
        << "the tutorial plays: frame " << player.Frame() << " of " << player.FrameCount();
    EXPECT_GT(player.FrameCount(), 300u) << "the whole recorded tutorial";
    // The game's own picture fills the surface (a plain surface would be white).
    const std::array<int, 3> centre = CentrePixel();
    EXPECT_FALSE(centre[0] > 245 && centre[1] > 245 && centre[2] > 245) << "the video's picture is on the screen";
    Keep("journey-video");

    // Straight to the end, as a child drags the bar: the mouse's move shows the controls, a press
    // at the bar's right end seeks, and the course moves on to the first level.
    MoveTo({0, -200});
    GameObject* progress = engine().Find("Progress Bar");
    ASSERT_NE(progress, nullptr) << "the controls show when the mouse moves";
    EXPECT_NE(engine().Find("Menu Button"), nullptr) << "and the way back with them";
    Keep("journey-controls");
    const Vector2 bar = CentreOf("Progress Bar");
    const float halfWidth = progress->GetComponent<RectTransform>()->Width() / 2;
    Click(Vector2{bar.x + halfWidth - 1, bar.y});
    ASSERT_TRUE(FramesUntil([&] { return SceneIs("Sampler-Forward-Demo"); }, 300)) << engine().ActiveSceneName();
    Frames(30);
    Keep("journey-level");
    ASSERT_NE(GameManager::instance->GetActiveLevelProgress(), nullptr);
    EXPECT_EQ(GameManager::instance->GetActiveLevelProgress()->LevelFilename, "Sampler-Forward-Demo")
        << "the entry after the introduction page is the active level";
}

}  // namespace
}  // namespace zimbly
