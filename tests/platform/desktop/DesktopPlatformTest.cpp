#include "platform/desktop/DesktopPlatform.h"

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/PngFile.h"
#include "platform/desktop/SoundRecorder.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace zimbly {
namespace {

struct Pixel {
    int r, g, b;
};

// Draws frames of small test scenes in a hidden window and reads the pixels back.
class DesktopPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        DesktopOptions options;
        options.width = 320;
        options.height = 200;
        options.visible = false;
        options.resizable = false;
        options.audio = false;
        options.samples = 0;
        options.fixedFrameTime = true;
        auto made = DesktopPlatform::Create(options);
        ASSERT_TRUE(made) << made.error();
        platform = std::move(*made);
    }

    // Runs the scene for a frame and keeps its pixels.
    void Show(std::function<void(Scene&)> builder) {
        Engine& engine = platform->engine();
        engine.LoadScene(engine.Scenes().Register("Scene" + std::to_string(engine.SceneCount()), std::move(builder)));
        platform->KeepFramePixels(true);
        ASSERT_TRUE(platform->RunFrame());
        pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
    }
    Pixel At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(platform->FramebufferWidth()) +
                         static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel Centre() const { return At(platform->FramebufferWidth() / 2, platform->FramebufferHeight() / 2); }

    static Camera& AddCamera(Scene& scene, const char* name, float depth, Color background) {
        GameObject* object = scene.CreateObject(name);
        object->transform.SetPosition({0, 0, -5});
        auto& camera = object->AddComponent<Camera>();
        camera.depth = depth;
        camera.backgroundColor = background;
        return camera;
    }
    static MeshRenderer& AddBox(Scene& scene, int layer, Color colour) {
        GameObject* object = scene.CreateObject("Box");
        object->layer = layer;
        object->transform.SetPosition({0, -0.5f, 0});
        auto& renderer = object->AddComponent<MeshRenderer>();
        renderer.meshName = "box";
        renderer.color = colour;
        renderer.shading = Shading::UnlitVertexColour;
        return renderer;
    }

    std::unique_ptr<DesktopPlatform> platform;
    std::vector<std::uint8_t> pixels;
};

TEST_F(DesktopPlatformTest, ACameraClearsToItsColourAndDrawsItsMeshes) {
    Show([](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::FromBytes(0, 0, 255));
        AddBox(scene, 0, Color::FromBytes(255, 0, 0));
    });
    Pixel corner = At(2, 2), centre = Centre();
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(centre.r, 255) << "the unlit red box fills the middle";
    EXPECT_EQ(centre.b, 0);
}

TEST_F(DesktopPlatformTest, ADepthOnlyCameraDrawsOverTheCameraBelowIt) {
    // The background gradient's arrangement: the lower camera clears and draws its layer, the main
    // camera clears only depth and leaves that layer out.
    Show([](Scene& scene) {
        Camera& main = AddCamera(scene, "Main", 0, Color::FromBytes(255, 255, 0));
        main.clearFlags = CameraClearFlags::Depth;
        main.cullingMask &= ~(1u << 7);
        Camera& background = AddCamera(scene, "Background", -1, Color::FromBytes(0, 255, 0));
        background.cullingMask = 1u << 7;
        AddBox(scene, 7, Color::FromBytes(0, 0, 255)).transform().SetLocalScale({100, 100, 0.1f});
        AddBox(scene, 0, Color::FromBytes(255, 0, 0));
    });
    Pixel corner = At(2, 2), centre = Centre();
    EXPECT_EQ(corner.b, 255) << "the background layer shows where the main camera draws nothing";
    EXPECT_EQ(corner.g, 0) << "and the main camera did not clear the colour";
    EXPECT_EQ(centre.r, 255) << "the main camera's box is drawn over it";
}

TEST_F(DesktopPlatformTest, AMeshWithBrokenTrianglesIsSkippedAndLogged) {
    LogCapture log;
    Show([](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::FromBytes(0, 0, 0));
        MeshRenderer& renderer = AddBox(scene, 0, Color::White());
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "broken";
        mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->triangles = {0, 1, 99};
        renderer.mesh = mesh;
    });
    EXPECT_TRUE(log.Contains("mesh \"broken\""));
    EXPECT_EQ(Centre().r, 0);
}

TEST_F(DesktopPlatformTest, ARunTimeMeshIsUploadedAgainWhenItsVersionChanges) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->colors.assign(4, Color::FromBytes(255, 0, 0));
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    Show([mesh](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::FromBytes(0, 0, 0));
        AddBox(scene, 0, Color::White()).mesh = mesh;
    });
    EXPECT_EQ(Centre().r, 255);
    mesh->colors.assign(4, Color::FromBytes(0, 255, 0));
    ++mesh->version;
    platform->KeepFramePixels(true);
    ASSERT_TRUE(platform->RunFrame());
    pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
    EXPECT_EQ(Centre().r, 0);
    EXPECT_EQ(Centre().g, 255);
}

TEST_F(DesktopPlatformTest, AScreenshotIsAPngOfTheLastFrame) {
    Show([](Scene& scene) { AddCamera(scene, "Main", 0, Color::FromBytes(10, 200, 30)); });
    std::filesystem::path file = std::filesystem::temp_directory_path() / "zimbly-desktop-test.png";
    Status saved = platform->SaveScreenshot(file);
    ASSERT_TRUE(saved) << saved.error();
    int width = 0, height = 0, channels = 0;
    unsigned char* image = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(image[1], 200);
    EXPECT_EQ(image[3], 255);
    stbi_image_free(image);
    std::filesystem::remove(file);
}

// Plays its clip on the first frame, as a game sound cue would.
class PlayOnStart : public Component {
public:
    AudioClip clip{"cue", std::vector<float>(441, 0.5f), 44100};

protected:
    void Start() override { GetComponent<AudioSource>()->PlayOneShot(&clip); }
};

TEST_F(DesktopPlatformTest, ARecordingRunsFixedFramesPlaysIntoItsOwnBackendAndKeepsPixelsFromTheTop) {
    platform.reset();
    DesktopOptions options;
    options.width = 320;
    options.height = 200;
    options.visible = false;
    options.resizable = false;
    options.audio = false;
    options.samples = 0;
    options.fixedFrameTime = true;
    options.fixedFrameSeconds = 1.0f / 30;
    auto made = DesktopPlatform::Create(options);
    ASSERT_TRUE(made) << made.error();
    platform = std::move(*made);
    SoundRecorder recorder;
    platform->SetAudioBackend(&recorder);
    EXPECT_TRUE(platform->FramePixels().empty()) << "nothing kept before a frame is drawn";
    Show([](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::FromBytes(0, 0, 255));
        // A box high up in the picture.
        AddBox(scene, 0, Color::FromBytes(255, 0, 0)).transform().SetPosition({0, 1, 0});
        GameObject* speaker = scene.CreateObject("Speaker");
        speaker->AddComponent<AudioSource>();
        speaker->AddComponent<PlayOnStart>();
    });
    ASSERT_TRUE(platform->RunFrame());
    EXPECT_NEAR(platform->engine().TimeSinceStart(), 2.0 / 30, 1e-6);

    recorder.Advance(2.0 / 30);
    std::vector<float> samples = recorder.TakeSamples();
    ASSERT_EQ(samples.size(), 2940u);
    EXPECT_FLOAT_EQ(samples[0], 0.5f) << "the cue went to the recording";
    platform->SetAudioBackend(nullptr);
    EXPECT_EQ(platform->engine().GetAudioBackend(), nullptr) << "back to the platform's own: none without audio";

    const std::vector<std::uint8_t>& frame = platform->FramePixels();
    ASSERT_EQ(frame.size(), 320u * 200u * 4u);
    int firstRed = -1, lastRed = -1;
    for (int y = 0; y < 200; ++y) {
        if (frame[(static_cast<std::size_t>(y) * 320 + 160) * 4] == 255) {
            if (firstRed < 0) firstRed = y;
            lastRed = y;
        }
    }
    EXPECT_GE(firstRed, 0) << "the box shows";
    EXPECT_LT(lastRed, 100) << "in the rows of the top half: " << firstRed << " to " << lastRed;
}

TEST(PngFileTest, PixelsThatDoNotMatchTheSizeAreRefused) {
    std::vector<std::uint8_t> pixels(10 * 10 * 4);
    EXPECT_FALSE(WritePng(std::filesystem::temp_directory_path() / "zimbly-never.png", 11, 10, pixels));
    EXPECT_FALSE(WritePng(std::filesystem::temp_directory_path() / "zimbly-never.png", 0, 0, {}));
}

}  // namespace
}  // namespace zimbly

namespace zimbly {
namespace {

TEST(FontAtlasTest, TextIsLaidOutCentredAndScaled) {
    auto font = FontAtlas::Load(DesktopPlatform::DefaultFontFile());
    ASSERT_TRUE(font) << font.error();
    FontAtlas::Layout small = (*font)->LayOut("Level 1", 24);
    FontAtlas::Layout large = (*font)->LayOut("Level 1", 48);
    ASSERT_EQ(small.quads.size(), 6u) << "one quad per visible character, none for the space";
    EXPECT_NEAR(large.width, 2 * small.width, 0.5f);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const auto& q : large.quads) {
        left = std::min(left, q.min.x), right = std::max(right, q.max.x);
        bottom = std::min(bottom, q.min.y), top = std::max(top, q.max.y);
        EXPECT_LT(q.min.x, q.max.x);
        EXPECT_LT(q.min.y, q.max.y);
    }
    EXPECT_NEAR(left + right, 0, 6) << "centred across";
    EXPECT_NEAR(bottom + top, 0, 12) << "centred up and down";
    FontAtlas::Layout twoLines = (*font)->LayOut("c\nd", 48);
    EXPECT_GT(twoLines.height, 1.5f * large.height);
}

TEST(FontAtlasTest, ALongTextWrapsAtSpacesToFitItsWidth) {
    auto font = FontAtlas::Load(DesktopPlatform::DefaultFontFile());
    ASSERT_TRUE(font);
    const std::string verdict = "You used 5 commands. See if you can use 4 or fewer to earn 3 stars.";
    FontAtlas::Layout oneLine = (*font)->LayOut(verdict, 24);
    FontAtlas::Layout wrapped = (*font)->LayOut(verdict, 24, 300);
    EXPECT_GT(oneLine.width, 300);
    EXPECT_LE(wrapped.width, 300);
    EXPECT_GE(wrapped.height, 3 * oneLine.height);
    EXPECT_EQ(wrapped.quads.size(), oneLine.quads.size()) << "no character lost at the breaks";
    for (const auto& q : wrapped.quads) EXPECT_LE(q.max.x - q.min.x, 300);
    // A single word wider than the box stays whole on its line.
    EXPECT_EQ((*font)->LayOut("Supercalifragilistic", 48, 50).quads.size(), 20u);
}

TEST(FontAtlasTest, BrokenTextAndMissingFontsAreHandled) {
    auto font = FontAtlas::Load(DesktopPlatform::DefaultFontFile());
    ASSERT_TRUE(font);
    // Broken UTF-8, a lone continuation byte, characters the font lacks: drawn as boxes, no crash.
    FontAtlas::Layout layout = (*font)->LayOut(std::string("a\xC3\x28z\x80\xF0\x9F\x98\x80", 9), 32);
    EXPECT_GE(layout.quads.size(), 2u);
    EXPECT_TRUE((*font)->LayOut("", 32).quads.empty());
    EXPECT_FALSE(FontAtlas::Load("/no/such/font.otf"));
    EXPECT_FALSE(FontAtlas::Load("/etc/hostname"));
}

}  // namespace
}  // namespace zimbly
