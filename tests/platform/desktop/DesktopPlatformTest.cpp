#include "platform/desktop/DesktopPlatform.h"

#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PictureFiles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/PngFile.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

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

// Pictures read from files: written here as PNG, registered by name, shown by an Image.
class PictureFileDrawingTest : public DesktopPlatformTest {
protected:
    void SetUp() override {
        DesktopPlatformTest::SetUp();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        PictureFiles::Clear();
        std::filesystem::remove_all(folder);
    }
    // A canvas with one image of `size` units in the middle (the 320 x 200 window shows the
    // 1280 x 720 canvas at a quarter of its size).
    void ShowImage(const std::string& sprite, Vector2 size, Color colour) {
        Show([sprite, size, colour](Scene& scene) {
            AddCamera(scene, "Main", 0, Color::FromBytes(0, 0, 0));
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
            GameObject* picture = scene.CreateObject("Picture", canvas);
            picture->AddComponent<RectTransform>().SetSizeDelta(size);
            Image& image = picture->AddComponent<Image>();
            image.sprite = sprite;
            image.color = colour;
        });
    }
    // Pixel (x, y) of the image's rectangle, counted from its top-left corner in fractions.
    Pixel InImage(Vector2 size, float x, float y) const {
        float width = size.x / 4, height = size.y / 4;
        return At(static_cast<int>(160 - width / 2 + x * width), static_cast<int>(100 - height / 2 + y * height));
    }

    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zimbly-picture-draw-" + std::to_string(getpid()));
};

TEST_F(PictureFileDrawingTest, ARegisteredFileIsDrawnCoveringTheImageWithItsOwnProportions) {
    // 200 x 100: red outer quarters; the middle half green above, blue below. Drawn into a
    // square it covers it with the middle half, so no red shows; squashed, red would show at
    // the sides, and turned upside down blue would be at the top.
    const int width = 200, height = 100;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool middle = x >= width / 4 && x < 3 * width / 4;
            Pixel p = !middle ? Pixel{255, 0, 0} : y < height / 2 ? Pixel{0, 255, 0} : Pixel{0, 0, 255};
            rgba.insert(rgba.end(), {std::uint8_t(p.r), std::uint8_t(p.g), std::uint8_t(p.b), 255});
        }
    }
    ASSERT_TRUE(WritePng(folder / "bands-tn.png", width, height, rgba));
    ASSERT_EQ(PictureFiles::RegisterFolder(folder), 1);

    LogCapture log;
    const Vector2 square{400, 400};
    ShowImage("bands-tn", square, Color::White());
    for (float x : {0.1f, 0.5f, 0.9f}) {
        SCOPED_TRACE(x);
        Pixel top = InImage(square, x, 0.25f), bottom = InImage(square, x, 0.75f);
        EXPECT_EQ(top.r, 0);
        EXPECT_GT(top.g, 250);
        EXPECT_GT(bottom.b, 250);
        EXPECT_EQ(bottom.g, 0);
    }
    EXPECT_FALSE(log.Contains("bands-tn")) << "nothing to report";

    // The Image's colour tints the picture, as with drawn pictures (the panel's highlight).
    ShowImage("bands-tn", square, Color::FromBytes(128, 128, 128));
    EXPECT_NEAR(InImage(square, 0.5f, 0.25f).g, 128, 2);
}

TEST_F(PictureFileDrawingTest, AFileThatCannotBeReadIsReportedOnceAndDrawnAsAPanel) {
    ASSERT_TRUE(WriteFileAtomic(folder / "damaged-tn.png", "\x89PNG\r\n\x1a\n and then nothing"));
    PictureFiles::Register("damaged-tn", folder / "damaged-tn.png");
    PictureFiles::Register("missing-tn", folder / "missing-tn.png");
    for (const char* name : {"damaged-tn", "missing-tn"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        ShowImage(name, {400, 300}, Color::FromBytes(200, 100, 50));
        platform->KeepFramePixels(true);
        ASSERT_TRUE(platform->RunFrame());
        pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
        EXPECT_EQ(log.Count(std::string(name) + ".png"), 1) << "named with its file, once over two frames";
        Pixel centre = Centre();
        EXPECT_EQ(centre.r, 200);
        EXPECT_EQ(centre.g, 100);
        EXPECT_EQ(centre.b, 50);
    }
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
