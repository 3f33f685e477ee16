/*
 * Places cameras, shapes and particles in a headless scene and checks the passes RenderList builds
 * from them. Each enabled camera gives one pass, in depth order, holding separate opaque, blended
 * and shadow items plus its view and projection matrices. The fixture first registers a few shapes
 * of its own, then loads an empty scene; a test adds its objects, runs a frame and builds the
 * list. Shapes are found by name in a registry shared by the whole program, so what one test
 * registers stays for the next.
 */
#include "engine/render/RenderList.h"

#include "engine/Log.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/MeshBuilder.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace zimbly {
namespace {

// Shapes of this test's own, registered once for the program: a ground slab, a thing that casts
// a shadow, and one drawn by a hook as two parts, the second blended.
void RegisterTestShapes() {
    // The fixture's constructor calls this for every test, while the registry outlives them all,
    // so the flag lets only the first call register.
    static std::once_flag registered;
    std::call_once(registered, [] {
        BuiltinShape ground;
        // The box reaches from y = -1 to 0, so the slab's top lies at its object's own height. The
        // caster below stands on its origin in the same way.
        ground.build = [](MeshBuilder& b) { b.Box({0, -0.5f, 0}, {1, 1, 1}, 0, Color::White()); };
        ground.ground = true;
        RegisterBuiltinMesh("test-ground", ground);
        BuiltinShape caster;
        caster.build = [](MeshBuilder& b) { b.Box({0, 0.2f, 0}, {0.4f, 0.4f, 0.4f}, 0, Color::White()); };
        caster.shadowRadius = 0.2f;
        RegisterBuiltinMesh("test-caster", caster);
        // This shape has a draw hook and no build function, so no mesh is registered under its
        // name. Its shadow radius belongs to the shape, not to either part.
        BuiltinShape parts;
        parts.shadowRadius = 0.3f;
        parts.draw = [](const ShapeDrawContext& context, std::vector<DrawItem>& items) {
            DrawItem body = context.item;
            body.mesh = FindBuiltinMesh("box");
            items.push_back(body);
            DrawItem halo = body;
            halo.mesh = FindBuiltinMesh("cylinder");
            // The offset is multiplied on the right, so it applies in the renderer's own space and
            // follows its turn and scale.
            halo.model = body.model * Matrix4::TRS({0, 1, 0}, Quaternion::Identity(), Vector3::one());
            halo.transparent = true;
            // How many renderers the camera draws, seen by the hook.
            halo.emission = static_cast<float>(context.drawn.size());
            items.push_back(halo);
        };
        RegisterBuiltinMesh("test-parts", parts);
    });
}

class RenderListTest : public ::testing::Test {
protected:
    RenderListTest() {
        RegisterTestShapes();
        platform.engine().LoadScene(platform.engine().Scenes().Register("Test", [](Scene&) {}));
        platform.Step();
    }

    Scene& scene() { return platform.engine().ActiveScene(); }
    void Frame() { platform.Step(); }

    // The default position looks along +Z at the origin, where AddShape puts things by default.
    Camera& AddCamera(const char* name, float depth, Vector3 position = {0, 0, -10}) {
        GameObject* object = scene().CreateObject(name);
        object->transform.SetPosition(position);
        auto& camera = object->AddComponent<Camera>();
        camera.depth = depth;
        return camera;
    }
    MeshRenderer& AddShape(const char* name, const char* mesh, Vector3 position = {}, int layer = 0) {
        GameObject* object = scene().CreateObject(name);
        object->transform.SetPosition(position);
        object->layer = layer;
        auto& renderer = object->AddComponent<MeshRenderer>();
        renderer.meshName = mesh;
        return renderer;
    }
    // Does not step the engine, so tests call Frame() first once their objects are in place.
    RenderList Build() {
        RenderList list;
        list.Build(platform.engine(), 1280, 720);
        return list;
    }

    HeadlessPlatform platform;
};

TEST_F(RenderListTest, CamerasDrawInDepthOrderEachWithTheLayersOfItsMask) {
    // The background camera pattern: a gradient camera below the main one, each on its own layers.
    Camera& main = AddCamera("Main", 0);
    // Main is created first but has the higher depth, so it must come second. Clearing only depth
    // keeps the colours the gradient camera has already drawn.
    main.clearFlags = CameraClearFlags::Depth;
    main.cullingMask &= ~(1u << 7);
    Camera& gradient = AddCamera("Gradient", -1);
    gradient.cullingMask = 1u << 7;
    AddShape("Board", "cylinder");
    AddShape("Plane", "box", {}, 7);
    AddShape("Other layer", "box", {}, 31);
    Frame();

    RenderList list = Build();
    ASSERT_EQ(list.Passes().size(), 2u);
    const CameraPass& first = list.Passes()[0];
    const CameraPass& second = list.Passes()[1];
    EXPECT_EQ(first.clearFlags, CameraClearFlags::SolidColor);
    ASSERT_EQ(first.opaque.size(), 1u);
    EXPECT_EQ(first.opaque[0].mesh, FindBuiltinMesh("box"));
    EXPECT_EQ(second.clearFlags, CameraClearFlags::Depth);
    // The main camera draws everything but the gradient's layer: the cylinder and the layer-31 box.
    ASSERT_EQ(second.opaque.size(), 2u);
    // Compared as a set, because the order among opaque items is not part of the check.
    std::set<const Mesh*> meshes{second.opaque[0].mesh, second.opaque[1].mesh};
    EXPECT_EQ(meshes, (std::set<const Mesh*>{FindBuiltinMesh("cylinder"), FindBuiltinMesh("box")}));
}

TEST_F(RenderListTest, HiddenDisabledAndInactiveThingsAreLeftOut) {
    AddCamera("Main", 0);
    Camera& off = AddCamera("Off", 1);
    off.SetEnabled(false);
    AddShape("Shown", "box");
    AddShape("Invisible", "box").visible = false;
    AddShape("Disabled", "box").SetEnabled(false);
    AddShape("Inactive", "box").gameObject().SetActive(false);
    Frame();

    RenderList list = Build();
    ASSERT_EQ(list.Passes().size(), 1u);
    EXPECT_EQ(list.Passes()[0].opaque.size(), 1u);
}

TEST_F(RenderListTest, AnUnregisteredMeshIsAnErrorLoggedOnceAndNotDrawn) {
    AddCamera("Main", 0);
    AddShape("A", "spaceship");
    AddShape("B", "spaceship");
    Frame();
    // Capturing starts after the frame, so only the builds are counted. Two renderers over two
    // builds meet the unknown name four times, and one error must come out.
    LogCapture log;
    RenderList list;
    list.Build(platform.engine(), 640, 480);
    list.Build(platform.engine(), 640, 480);
    EXPECT_EQ(log.Count("unknown mesh \"spaceship\""), 1);
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("RegisterBuiltinMesh")) << "the message says how to fix it";
    EXPECT_EQ(list.ItemCount(), 0);
}

TEST_F(RenderListTest, ThingsCastASoftShadowOnTheTileBelowButNotOverAHole) {
    AddCamera("Main", 0);
    AddShape("Ground", "test-ground", {0, 0.5f, 0});
    AddShape("On the ground", "test-caster", {0, 0.5f, 0});
    // At 0.3 from the centre it is still over the slab, which reaches 0.5 each way. Its two parts
    // together cast one shadow.
    AddShape("Parts on the ground", "test-parts", {0.3f, 0.5f, 0.3f});
    AddShape("Over a hole", "test-caster", {2, 0.5f, 0});
    // It lines up with the slab but lies below it, and ground counts only when it is under the
    // caster.
    AddShape("Under the ground", "test-caster", {0, -2, 0});
    AddShape("No shadow", "box", {-0.3f, 0.5f, 0});
    Frame();

    RenderList list = Build();
    const std::vector<DrawItem>& shadows = list.Passes()[0].shadows;
    ASSERT_EQ(shadows.size(), 2u);
    for (const DrawItem& shadow : shadows) {
        // Just above the ground's top, under its caster.
        EXPECT_NEAR(shadow.model.TransformPoint({}).y, 0.5f, 0.01f);
        EXPECT_EQ(shadow.mesh, &BlobShadowMesh());
    }
}

TEST_F(RenderListTest, AShapesDrawHookGivesItsPartsEachToTheOpaqueOrTheBlended) {
    AddCamera("Main", 0);
    AddShape("Parts", "test-parts", {1, 2, 3});
    AddShape("Other", "box", {-4, 0, 0});
    Frame();
    RenderList list = Build();
    const CameraPass& pass = list.Passes()[0];
    // The hook's body and the other box; the halo is the only blended item.
    ASSERT_EQ(pass.opaque.size(), 2u);
    ASSERT_EQ(pass.transparent.size(), 1u);
    const DrawItem& halo = pass.transparent[0];
    EXPECT_EQ(halo.mesh, FindBuiltinMesh("cylinder"));
    Vector3 at = halo.model.TransformPoint({});
    EXPECT_NEAR(at.x, 1, 1e-4f);
    EXPECT_NEAR(at.y, 3, 1e-4f) << "placed by the hook from the renderer's own transform";
    EXPECT_EQ(halo.emission, 2) << "the hook sees every renderer the camera draws";
    EXPECT_EQ(FindBuiltinMesh("test-parts"), nullptr) << "a shape of parts has no mesh of its own";
}

TEST_F(RenderListTest, BlendedThingsAreDrawnFarthestFirstAfterTheOpaque) {
    AddCamera("Main", 0, {0, 0, -10});
    // Added as near, far, middle, so the order of creation cannot pass for sorting. From the
    // camera at z = -10 they are 5, 15 and 10 away and must come out as 15, 10, 5.
    AddShape("Near", "box", {0, 0, -5}).transparent = true;
    AddShape("Far", "box", {0, 0, 5}).transparent = true;
    AddShape("Middle", "box", {0, 0, 0}).transparent = true;
    Frame();
    RenderList list = Build();
    const auto& blended = list.Passes()[0].transparent;
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_GT(blended[0].viewDepth, blended[1].viewDepth);
    EXPECT_GT(blended[1].viewDepth, blended[2].viewDepth);
    EXPECT_TRUE(list.Passes()[0].opaque.empty());
}

TEST_F(RenderListTest, TheProjectionPutsWhatTheCameraLooksAtInTheMiddle) {
    // A corner viewpoint of the level scenes looks at the board's centre.
    Camera& camera = AddCamera("Main", 0, {-15, 12, -15});
    // A turn of 45 degrees points exactly at the centre, but the slope down to it is atan(12 /
    // 21.2), about 29.5 degrees rather than 30. The centre is therefore drawn about 0.03 above the
    // middle, hence the wider tolerance for y.
    camera.transform().SetEulerAngles({30, 45, 0});
    camera.fieldOfView = 30;
    Frame();
    RenderList list = Build();
    const CameraPass& pass = list.Passes()[0];
    Matrix4 viewProjection = pass.projection * pass.view;
    float w = 0;
    Vector3 centre = viewProjection.TransformProjected({0, 0, 0}, w);
    EXPECT_GT(w, 0) << "the board is in front of the camera";
    EXPECT_NEAR(centre.x, 0, 0.02f);
    EXPECT_NEAR(centre.y, 0, 0.15f);
    // East of the centre is to the right of it on the screen from this corner, North to the left.
    EXPECT_GT(viewProjection.TransformProjected({1, 0, -1}, w).x, 0.05f);
    EXPECT_LT(viewProjection.TransformProjected({-1, 0, 1}, w).x, -0.05f);
    // Depth grows with distance, within -1..1.
    float wNear = 0, wFar = 0;
    // Both points lie on the line from the camera through the centre, at two thirds and four
    // thirds of its distance, so only their depth differs.
    float nearDepth = viewProjection.TransformProjected({-5, 4, -5}, wNear).z;
    float farDepth = viewProjection.TransformProjected({5, -4, 5}, wFar).z;
    EXPECT_LT(nearDepth, farDepth);
    EXPECT_GT(nearDepth, -1);
    EXPECT_LT(farDepth, 1);
}

}  // namespace
}  // namespace zimbly

#include "engine/Random.h"
#include "engine/effects/ParticleSystem.h"

namespace zimbly {
namespace {

TEST_F(RenderListTest, ParticlesAreDrawnBlendedOnTheirSystemsLayer) {
    // A fixed seed makes the particles the same on every run.
    Random::InitState(7);
    Camera& camera = AddCamera("Main", 0);
    camera.cullingMask = ~(1u << 5);
    GameObject* shown = scene().CreateObject("Coin Effect");
    auto& coin = shown->AddComponent<ParticleSystem>();
    coin.burstCount = 12;
    GameObject* hidden = scene().CreateObject("Other layer");
    hidden->layer = 5;
    auto& other = hidden->AddComponent<ParticleSystem>();
    other.burstCount = 7;
    coin.Play();
    other.Play();
    platform.Step();
    // Confirms that the burst is alive before its drawing is checked. If the hidden system were
    // drawn too, the pass would hold 12 + 7 = 19 items.
    ASSERT_EQ(coin.particles.size(), 12u);

    RenderList list = Build();
    const auto& blended = list.Passes()[0].transparent;
    ASSERT_EQ(blended.size(), 12u);
    EXPECT_EQ(blended[0].mesh, FindBuiltinMesh("spark"));
    EXPECT_TRUE(list.Passes()[0].opaque.empty());

    // No frame runs between the stop and the build, so stopping must take the particles away at
    // once.
    coin.Stop();
    EXPECT_TRUE(Build().Passes()[0].transparent.empty());
}

}  // namespace
}  // namespace zimbly
