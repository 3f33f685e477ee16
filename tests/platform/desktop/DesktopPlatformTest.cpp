#include "platform/desktop/DesktopPlatform.h"

#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PictureFiles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "platform/gles/FontAtlas.h"
#include "platform/gles/PngFile.h"
#include "platform/desktop/SoundRecorder.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <thread>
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
        DesktopOptions options = DesktopOptions::Offscreen(320, 200);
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

// A flat unlit quad under a depth-only camera is drawn after that camera's opaque meshes, behind
// them: the picture must stay the one the cameras' order gives, blended meshes over it included,
// and a quad the near plane clips away stays away.
TEST_F(DesktopPlatformTest, AFlatBackgroundStaysUnderTheWorldAndItsBlendedMeshes) {
    struct Case {
        const char* what;
        float distance;  // of the background quad from its camera
        bool drawn;
    };
    for (const Case& test : {Case{"in view", 2, true}, Case{"nearer than the near plane", 0.1f, false}}) {
        SCOPED_TRACE(test.what);
        Show([&](Scene& scene) {
            Camera& main = AddCamera(scene, "Main", 0, Color::FromBytes(255, 255, 0));
            main.clearFlags = CameraClearFlags::Depth;
            main.cullingMask &= ~(1u << 7);
            Camera& background = AddCamera(scene, "Background", -1, Color::FromBytes(0, 255, 0));
            background.cullingMask = 1u << 7;
            GameObject* plane = scene.CreateObject("Plane");
            plane->layer = 7;
            plane->transform.SetPosition({0, 0, -5 + test.distance});
            auto quad = std::make_shared<Mesh>();
            quad->vertices = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}};
            quad->colors.assign(4, Color::FromBytes(0, 0, 255));
            quad->triangles = {0, 1, 2, 1, 3, 2};
            auto& renderer = plane->AddComponent<MeshRenderer>();
            renderer.mesh = quad;
            renderer.shading = Shading::UnlitVertexColour;
            // An opaque box on the left, a half see-through one on the right.
            AddBox(scene, 0, Color::FromBytes(255, 0, 0)).transform().SetPosition({-1.2f, -0.5f, 0});
            MeshRenderer& glass = AddBox(scene, 0, Color{1, 0, 0, 0.5f});
            glass.transform().SetPosition({1.2f, -0.5f, 0});
            glass.transparent = true;
        });
        Pixel corner = At(2, 2), left = At(160 - 42, 100), right = At(160 + 42, 100);
        EXPECT_EQ(left.r, 255) << "the opaque box in front";
        EXPECT_EQ(left.b, 0);
        if (test.drawn) {
            EXPECT_EQ(corner.b, 255) << "the background around the world";
            EXPECT_EQ(corner.g, 0);
            EXPECT_NEAR(right.r, 128, 2) << "the see-through box over the background";
            EXPECT_NEAR(right.b, 127, 2);
        } else {
            EXPECT_EQ(corner.g, 255) << "only the background camera's clear colour";
            EXPECT_EQ(corner.b, 0);
            EXPECT_NEAR(right.g, 127, 2) << "the see-through box over that colour";
        }
    }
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
    DesktopOptions options = DesktopOptions::Offscreen(320, 200);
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

// On the 320 x 200 window an interface unit is a quarter pixel and the canvas is centred.
TEST_F(DesktopPlatformTest, AFilledBarShowsOnlyItsFilledPartAndAnOutlineRingsItsObject) {
    Show([](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::Black());
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto add = [&](const char* name, Vector2 at, Vector2 size) {
            GameObject* object = scene.CreateObject(name, canvas);
            auto& rect = object->AddComponent<RectTransform>();
            rect.SetSizeDelta(size);
            rect.SetAnchoredPosition(at);
            return object;
        };
        // A bar 800 units wide at the centre, half filled from the left.
        Image& bar = add("Bar", {0, 200}, {800, 120})->AddComponent<Image>();
        bar.color = Color::FromBytes(255, 0, 0);
        bar.type = Image::Type::Filled;
        bar.fillAmount = 0.5f;
        // A block 200 units square under it, ringed 40 units out.
        add("Block", {0, -200}, {200, 200})->AddComponent<Outline>().width = 40;
    });
    // Rows count from the top: the bar's row is 50 pixels above the centre, the block's 50 below.
    EXPECT_EQ(At(110, 50).r, 255) << "the filled left half";
    EXPECT_EQ(At(210, 50).r, 0) << "nothing on the right half";
    Pixel ring = At(160 - 25 - 3, 150), outside = At(160 - 25 - 20, 150), inside = At(160, 150);
    EXPECT_GT(ring.r, 200) << "the ring just outside the block";
    EXPECT_GT(ring.g, 150);
    EXPECT_LT(outside.r, 10) << "and it fades before its reach";
    EXPECT_LT(inside.r, 10) << "the ring leaves the block itself alone";
}

TEST_F(DesktopPlatformTest, TheInterfaceFollowsEachChangeAndLiesOverAWorldThatMovesUnderIt) {
    Image* panel = nullptr;
    MeshRenderer* box = nullptr;
    Show([&](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::Black());
        box = &AddBox(scene, 0, Color::FromBytes(0, 0, 255));
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* object = scene.CreateObject("Panel", canvas);
        auto& rect = object->AddComponent<RectTransform>();
        rect.SetSizeDelta({400, 400});
        rect.SetAnchoredPosition({-300, 0});
        panel = &object->AddComponent<Image>();
        panel->color = Color::FromBytes(255, 0, 0);
    });
    auto frame = [&] {
        ASSERT_TRUE(platform->RunFrame());
        pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
    };
    const int panelX = 160 - 75;
    EXPECT_EQ(At(panelX, 100).r, 255);
    EXPECT_EQ(Centre().b, 255) << "the box beside the panel";
    // The same interface over a changed world: the panel stays, the world under it changes.
    box->color = Color::FromBytes(0, 255, 0);
    frame();
    EXPECT_EQ(At(panelX, 100).r, 255) << "the panel drawn again over the new frame";
    EXPECT_EQ(Centre().g, 255);
    panel->color = Color::FromBytes(255, 255, 0);
    frame();
    EXPECT_EQ(At(panelX, 100).g, 255) << "a new colour shows at once";
    panel->GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    frame();
    EXPECT_EQ(At(panelX, 100).r, 0) << "nothing left where the panel was";
    EXPECT_EQ(At(160 + 75, 100).g, 255) << "the panel where it went";
    panel->gameObject().SetActive(false);
    frame();
    EXPECT_EQ(At(160 + 75, 100).r, 0) << "and gone with its object";
}

TEST_F(DesktopPlatformTest, ALongTextInAFieldIsCutToTheFieldWithTheCaretAtItsEnd) {
    InputField* field = nullptr;
    InputField* password = nullptr;
    Show([&](Scene& scene) {
        AddCamera(scene, "Main", 0, Color::Black());
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto add = [&](const char* name, float y) {
            GameObject* object = scene.CreateObject(name, canvas);
            auto& rect = object->AddComponent<RectTransform>();
            rect.SetSizeDelta({800, 140});
            rect.SetAnchoredPosition({0, y});
            object->AddComponent<Image>();
            auto& input = object->AddComponent<InputField>();
            input.fontSize = 72;
            return &input;
        };
        field = add("User", 150);
        password = add("Password", -150);
        password->contentType = InputField::ContentType::Password;
    });
    password->text = "secret";
    field->ActivateInputField();
    platform->engine().PlatformInput().PushText("a long name that does not fit in the field");
    ASSERT_TRUE(platform->RunFrame());
    pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
    if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
        (void)platform->SaveScreenshot(std::filesystem::path(folder) / "input-field.png");
    }
    // At 0.25 pixels a unit the field spans x 60 to 260 and, counted from the top, rows 45 to
    // 80; its inside ends 4 pixels from its right side, where the caret stands.
    auto dark = [&](int x, int y) {
        Pixel p = At(x, y);
        return p.r < 120 && p.g < 120;
    };
    int caretColumn = -1;
    for (int x = 240; x < 260; ++x) {
        if (dark(x, 62) && dark(x, 55) && dark(x, 70)) caretColumn = x;
    }
    EXPECT_GE(caretColumn, 250) << "the caret at the end of the text, at the field's inside edge";
    for (int y = 48; y < 78; ++y) {
        EXPECT_FALSE(dark(62, y)) << "text cut off left of the field's inside, row " << y;
        EXPECT_FALSE(dark(258, y)) << "and right of it, row " << y;
        EXPECT_LT(At(263, y).r, 10) << "nothing drawn beyond the field, row " << y;
    }
    int dotPixels = 0;
    for (int x = 64; x < 256; ++x) dotPixels += dark(x, 137) ? 1 : 0;
    EXPECT_GT(dotPixels, 10) << "the password's dots";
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

// The browser opener hands the address to xdg-open as its one argument, with no shell to read
// the characters in it, and the game goes on while the browser stays open. A stand-in xdg-open
// on the PATH holds on until the game has gone on (or gives up), then writes down what it got.
TEST_F(DesktopPlatformTest, ALinkGoesToXdgOpenAsOneArgumentWithoutHoldingUpTheGame) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zimbly-xdg-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "xdg-open";
    ASSERT_TRUE(WriteFileAtomic(script,
                                    "#!/bin/sh\n"
                                    "dir=$(dirname \"$0\")\n"
                                    "i=0\n"
                                    "while [ ! -e \"$dir/go\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                    "if [ -e \"$dir/go\" ]; then w=free; else w=blocked; fi\n"
                                    "{ echo \"$w\"; echo \"$#\"; printf '%s\\n' \"$@\"; } > \"$dir/args.tmp\" && mv \"$dir/args.tmp\" \"$dir/args\"\n")
                    .ok());
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);

    Application::OpenURL("https://school.example/help?x=1;touch${IFS}pwned&y=$(id)|cat");
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(WriteFileAtomic(folder / "go", "").ok());
    for (int i = 0; i < 400 && !std::filesystem::exists(folder / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Result<std::string> got = ReadFile(folder / "args");
    ASSERT_TRUE(got.ok()) << "xdg-open was not run";
    EXPECT_EQ(*got, "free\n1\nhttps://school.example/help?x=1;touch${IFS}pwned&y=$(id)|cat\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::filesystem::remove_all(folder);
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
