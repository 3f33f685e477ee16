/*
 * Checks what the renderer's list holds for the game's shapes, using a scene built object by
 * object instead of comparing pictures. A test adds a camera and named meshes, steps the headless
 * platform, then builds a fresh RenderList and reads the first pass: its opaque, transparent and
 * shadow items. Motion is measured by building the list again some frames later and comparing
 * where the same model point lands. The tests therefore depend on mesh identity and, for the cat,
 * on the order in which its parts are drawn.
 */
#include "engine/Preferences.h"
#include "engine/render/Animator.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/RenderList.h"
#include "platform/headless/HeadlessPlatform.h"
#include "presentation/CatModel.h"
#include "presentation/GameShapes.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The game's shapes as the renderer's list draws them, on a headless engine.
class ShapeDrawingTest : public ::testing::Test {
protected:
    // An empty scene is loaded and one frame stepped here, so that scene() already gives a scene
    // to fill when a test body starts.
    ShapeDrawingTest() {
        platform.engine().LoadScene(platform.engine().Scenes().Register("Test", [](Scene&) {}));
        platform.Step();
    }

    Scene& scene() { return platform.engine().ActiveScene(); }
    void Frame() { platform.Step(); }

    // The tests read Passes()[0] without checking that it exists, so they add this camera before
    // anything else.
    void AddCamera() {
        GameObject* object = scene().CreateObject("Main");
        object->transform.SetPosition({0, 0, -10});
        object->AddComponent<Camera>();
    }
    MeshRenderer& AddShape(const char* name, const char* mesh, Vector3 position = {}) {
        GameObject* object = scene().CreateObject(name);
        object->transform.SetPosition(position);
        auto& renderer = object->AddComponent<MeshRenderer>();
        renderer.meshName = mesh;
        return renderer;
    }
    RenderList Build() {
        RenderList list;
        list.Build(platform.engine(), 1280, 720);
        return list;
    }

    HeadlessPlatform platform;
};

TEST_F(ShapeDrawingTest, ThingsCastASoftShadowOnTheTilesBelowThem) {
    AddCamera();
    AddShape("Tile", "tile", {0, 0.5f, 0});
    AddShape("Teleporter", "teleporter", {1, 0.5f, 0});
    AddShape("Finish", "finish", {2, 0.5f, 0});
    AddShape("Coin on the tile", "coin", {0, 0.5f, 0});
    AddShape("Cat on the teleporter", "cat", {1, 0.5f, 0});
    AddShape("Diamond on the finish", "diamond", {2, 0.5f, 0});
    AddShape("Coin over a hole", "coin", {4, 0.5f, 0});
    Frame();

    RenderList list = Build();
    // The list stays in a local variable because this reference points into it.
    const std::vector<DrawItem>& shadows = list.Passes()[0].shadows;
    // Three of the seven shapes count: the coin at x 0, the cat at x 1 and the diamond at x 2. The
    // coin at x 4 has nothing below it, and the three board pieces cast no shadow themselves.
    ASSERT_EQ(shadows.size(), 3u);
    for (const DrawItem& shadow : shadows) EXPECT_NEAR(shadow.model.TransformPoint({}).y, 0.5f, 0.01f);
}

TEST_F(ShapeDrawingTest, CoinsSpinAndTeleportersGlowWhileTheirObjectsStayPut) {
    AddCamera();
    AddShape("Coin", "coin");
    AddShape("Teleporter", "teleporter", {2, 0, 0});
    Frame();
    // Follows a point one unit off the coin's centre, since the centre itself would not move when
    // the coin spins.
    auto coinTurn = [&] {
        RenderList list = Build();
        for (const DrawItem& item : list.Passes()[0].opaque) {
            if (item.mesh == FindBuiltinMesh("coin")) return item.model.TransformPoint({1, 0, 0});
        }
        // ASSERT macros need a function returning void, so this lambda records the failure and
        // returns a dummy point.
        ADD_FAILURE() << "no coin drawn";
        return Vector3{};
    };
    Vector3 before = coinTurn();
    platform.StepFrames(10);
    EXPECT_GT(Vector3::Distance(before, coinTurn()), 0.1f);

    RenderList list = Build();
    ASSERT_EQ(list.Passes()[0].transparent.size(), 1u);
    EXPECT_EQ(list.Passes()[0].transparent[0].mesh, &TeleporterGlowMesh());
}

TEST_F(ShapeDrawingTest, TheCatIsPosedByItsAnimatorsStatus) {
    AddCamera();
    MeshRenderer& cat = AddShape("Robot", "cat");
    Animator& animator = cat.gameObject().AddComponent<Animator>();
    Frame();
    // Picks the leg by its place in the draw order, index 3, so reordering the cat's parts breaks
    // this test. The point 0.19 below the part's origin shows a swing that the origin might hide.
    auto firstLeg = [&] {
        RenderList list = Build();
        const auto& items = list.Passes()[0].opaque;
        EXPECT_GT(items.size(), 5u);
        return items[3].model.TransformPoint({0, -0.19f, 0});
    };
    Vector3 standingA = firstLeg();
    platform.StepFrames(7);
    Vector3 standingB = firstLeg();
    EXPECT_LT(Vector3::Distance(standingA, standingB), 0.01f);

    animator.SetInteger("Status", 2);
    // Read with no frame stepped after SetInteger, so the new status has to show in the very next
    // list.
    Vector3 walkingA = firstLeg();
    platform.StepFrames(7);
    Vector3 walkingB = firstLeg();
    EXPECT_GT(Vector3::Distance(walkingA, walkingB), 0.03f);
}

TEST_F(ShapeDrawingTest, TheCatHopsForJoyWhenItStandsOnTheFinish) {
    AddCamera();
    AddShape("Finish", "finish", {2, 0.5f, 0});
    MeshRenderer& cat = AddShape("Robot", "cat", {0, 0.5f, 0});
    cat.gameObject().AddComponent<Animator>();
    // Gives the range, over 40 frames, of the highest part origin in the opaque items. The finish
    // is left out so that only the cat is measured.
    auto bodyHeights = [&] {
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < 40; ++frame) {
            platform.Step();
            float y = -1e9f;
            RenderList list = Build();
            for (const DrawItem& item : list.Passes()[0].opaque) {
                if (item.mesh == FindBuiltinMesh("finish")) continue;
                y = std::max(y, item.model.TransformPoint({}).y);
            }
            low = std::min(low, y), high = std::max(high, y);
        }
        return high - low;
    };
    EXPECT_LT(bodyHeights(), 0.03f) << "standing on a plain spot, the cat only breathes";
    // The animator's status is left alone; the position is all that changes between the two
    // measurements.
    cat.transform().SetPosition({2, 0.5f, 0});
    EXPECT_GT(bodyHeights(), 0.05f) << "on the finish it hops";
}

// Calmer motion: the coins stand still and the happy cat keeps its feet on the board; without it
// both move.
TEST_F(ShapeDrawingTest, CalmerMotionStopsTheCoinsSpinAndTheCatsBounce) {
    AddCamera();
    AddShape("Coin", "coin");
    MeshRenderer& cat = AddShape("Robot", "cat", {3, 0, 0});
    cat.gameObject().AddComponent<Animator>().SetInteger("Status", CatModel::happy);
    Frame();
    auto pose = [&] {
        RenderList list = Build();
        Vector3 coin, body;
        bool bodySeen = false;
        for (const DrawItem& item : list.Passes()[0].opaque) {
            if (item.mesh == FindBuiltinMesh("coin")) coin = item.model.TransformPoint({1, 0, 0});
            // The cat's first part is its body.
            if (item.mesh != FindBuiltinMesh("coin") && !bodySeen) {
                body = item.model.TransformPoint({});
                bodySeen = true;
            }
        }
        return std::pair{coin, body};
    };
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calm" : "lively");
        Preferences::Current().calmMotion = calm;
        float coinMoved = 0, bodyMoved = 0;
        auto [coin, body] = pose();
        // The largest of twelve samples is kept, because a repeating motion can be back near its
        // start at a single moment.
        for (int i = 0; i < 12; ++i) {
            platform.StepFrames(3);
            auto [coinNow, bodyNow] = pose();
            coinMoved = std::max(coinMoved, Vector3::Distance(coin, coinNow));
            bodyMoved = std::max(bodyMoved, std::fabs(body.y - bodyNow.y));
        }
        if (calm) {
            EXPECT_LT(coinMoved, 1e-4f);
            EXPECT_LT(bodyMoved, 1e-4f);
        } else {
            EXPECT_GT(coinMoved, 0.1f);
            EXPECT_GT(bodyMoved, 0.02f);
        }
    }
    // Current() is shared by the whole process, so the setting must not leak into later tests.
    Preferences::Current().calmMotion = false;
}

}  // namespace
}  // namespace zimbly
