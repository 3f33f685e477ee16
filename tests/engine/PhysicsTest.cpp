#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zimbly {
namespace {

// Records the trigger callbacks its object receives, as "Enter:other", "Stay:other", "Exit:other".
class TriggerLog : public Component {
public:
    std::vector<std::string> entries;
    int Count(const std::string& entry) const { return static_cast<int>(std::count(entries.begin(), entries.end(), entry)); }

protected:
    void OnTriggerEnter(Collider& other) override { entries.push_back("Enter:" + other.gameObject().name); }
    void OnTriggerStay(Collider& other) override { entries.push_back("Stay:" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { entries.push_back("Exit:" + other.gameObject().name); }
};

class PhysicsTest : public ::testing::Test {
protected:
    Scene& scene() { return platform.engine().ActiveScene(); }

    // A unit tile whose top face is at `top`, one unit deep, centred on (x, z).
    GameObject* Tile(float x, float z, float top = 0) {
        GameObject* tile = scene().CreateObject("Tile");
        tile->transform.SetPosition({x, top, z});
        auto& box = tile->AddComponent<BoxCollider>();
        box.center = {0, -0.5f, 0};
        return tile;
    }
    // A body whose box of `size` sits with its bottom face at its origin.
    GameObject* Body(const std::string& name, Vector3 position, Vector3 size, float friction = 0) {
        GameObject* object = scene().CreateObject(name);
        object->transform.SetPosition(position);
        auto& box = object->AddComponent<BoxCollider>();
        box.size = size;
        box.center = {0, size.y / 2, 0};
        auto& body = object->AddComponent<Rigidbody>();
        body.friction = friction;
        body.constraints = RigidbodyConstraints::FreezeRotation;
        return object;
    }
    GameObject* Trigger(const std::string& name, Vector3 position, Vector3 size) {
        GameObject* object = scene().CreateObject(name);
        object->transform.SetPosition(position);
        auto& box = object->AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return object;
    }

    HeadlessPlatform platform;
};

TEST_F(PhysicsTest, ABodyRestsOnTilesAndFallsFreelyOffThem) {
    for (int x = 0; x < 3; ++x) Tile(static_cast<float>(x), 0);
    Tile(0, 2, 1.5f);
    GameObject* resting = Body("resting", {1, 0, 0}, {0.2f, 0.2f, 0.2f});
    // Straddling the seam between two tiles, and dropped from above onto a raised tile.
    GameObject* seam = Body("seam", {1.5f, 0, 0}, {0.2f, 0.2f, 0.2f});
    GameObject* dropped = Body("dropped", {0, 3, 2}, {0.2f, 0.2f, 0.2f});
    GameObject* falling = Body("falling", {5, 0, 0}, {0.2f, 0.2f, 0.2f});

    platform.RunSeconds(2);
    EXPECT_EQ(resting->transform.Position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(seam->transform.Position(), (Vector3{1.5f, 0, 0}));
    EXPECT_FLOAT_EQ(dropped->transform.Position().y, 1.5f);
    EXPECT_EQ(resting->GetComponent<Rigidbody>()->velocity, Vector3::zero());
    EXPECT_TRUE(resting->GetComponent<Rigidbody>()->IsGrounded());
    // 2 s of free fall: about 0.5 * 9.81 * 4 = 19.6 units (the explicit steps fall a little further).
    EXPECT_NEAR(falling->transform.Position().y, -19.8f, 0.3f);
    EXPECT_FALSE(falling->GetComponent<Rigidbody>()->IsGrounded());
}

TEST_F(PhysicsTest, ANarrowBoxDropsThroughAGapThatAWideOneBridges) {
    // Tiles at x = -1 and x = 1: a gap one unit wide at x = 0.
    for (float x : {-1.0f, 1.0f}) Tile(x, 0);
    GameObject* wide = Body("wide", {0.05f, 0, 0}, {1.2f, 1, 1});
    GameObject* narrow = Body("narrow", {0.05f, 0, 3}, {0.2f, 1, 0.2f});
    Tile(-1, 3);
    Tile(1, 3);
    platform.RunSeconds(1);
    EXPECT_FLOAT_EQ(wide->transform.Position().y, 0);
    EXPECT_LT(narrow->transform.Position().y, -3);

    // Narrowing the resting box lets it drop too.
    wide->GetComponent<BoxCollider>()->size = {0.2f, 1, 0.2f};
    platform.RunSeconds(1);
    EXPECT_LT(wide->transform.Position().y, -3);
}

TEST_F(PhysicsTest, AScriptedMoveShovesABodyThatSlidesAndComesToRest) {
    for (int x = 0; x < 8; ++x) Tile(static_cast<float>(x), 0);
    // The pusher walks by script, like the robot: frozen on x and z for the physics layer.
    GameObject* pusher = Body("pusher", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    pusher->GetComponent<Rigidbody>()->constraints =
        RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ;
    GameObject* crate = Body("crate", {1, 0, 0}, {1, 1, 1}, 1.0f);
    auto* crateBody = crate->GetComponent<Rigidbody>();

    float fastest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // 3 units per second to x = 2, one frame at a time.
        Vector3 p = pusher->transform.Position();
        pusher->transform.SetPosition({std::min(2.0f, p.x + 3.0f / 60), p.y, p.z});
        platform.Step();
        fastest = std::max(fastest, crateBody->velocity.x);
        // The crate never lets the pusher into it, and never catches on a seam between tiles.
        EXPECT_GE(crate->transform.Position().x - 0.5f, pusher->transform.Position().x + 0.1f - 0.051f) << frame;
        EXPECT_FLOAT_EQ(crate->transform.Position().y, 0) << frame;
    }
    EXPECT_EQ(pusher->transform.Position().x, 2.0f) << "a frozen body is never pushed back";
    EXPECT_GT(fastest, 2.0f);
    platform.RunSeconds(2);
    EXPECT_EQ(crateBody->velocity, Vector3::zero());
    float rest = crate->transform.Position().x;
    EXPECT_GT(rest, 2.6f);
    EXPECT_LT(rest, 3.6f);
    platform.RunSeconds(1);
    EXPECT_EQ(crate->transform.Position().x, rest);
}

TEST_F(PhysicsTest, ABodyLandsOnAnotherAndAStaticWallStopsAShove) {
    for (int x = 0; x < 3; ++x) Tile(static_cast<float>(x), 0);
    GameObject* lower = Body("lower", {0, 0, 0}, {1, 1, 1});
    GameObject* upper = Body("upper", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
    GameObject* wall = scene().CreateObject("wall");
    wall->transform.SetPosition({2, 0, 0});
    wall->AddComponent<BoxCollider>().center = {0, 0.5f, 0};
    GameObject* crate = Body("crate", {1.2f, 0, 0}, {1, 1, 1});
    crate->GetComponent<Rigidbody>()->velocity = {4, 0, 0};
    platform.RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(upper->transform.Position().y, 1);
    EXPECT_FLOAT_EQ(lower->transform.Position().y, 0);
    EXPECT_FLOAT_EQ(crate->transform.Position().x, 1) << "stopped flush against the wall";
    EXPECT_EQ(crate->GetComponent<Rigidbody>()->velocity.x, 0);
}

TEST_F(PhysicsTest, AShoveAlongARowStopsAtAWallWithoutBodiesPassingIntoEachOther) {
    for (int x = 0; x < 5; ++x) Tile(static_cast<float>(x), 0);
    GameObject* wall = scene().CreateObject("wall");
    wall->transform.SetPosition({4, 0, 0});
    wall->AddComponent<BoxCollider>().center = {0, 0.5f, 0};
    GameObject* first = Body("first", {1.6f, 0, 0}, {1, 1, 1});
    GameObject* second = Body("second", {2.6f, 0, 0}, {1, 1, 1});
    first->GetComponent<Rigidbody>()->velocity = {3, 0, 0};
    platform.RunSeconds(1);
    // The second stops flush against the wall and holds the first flush against itself.
    EXPECT_FLOAT_EQ(second->transform.Position().x, 3);
    EXPECT_FLOAT_EQ(first->transform.Position().x, 2);
    EXPECT_EQ(first->GetComponent<Rigidbody>()->velocity.x, 0);
}

TEST_F(PhysicsTest, CollisionLayersKeepSomePairsApartAndLostBodiesStopAtTheFallLimit) {
    GameObject* floor = Tile(0, 0);
    floor->GetComponent<BoxCollider>()->layer = 3;
    GameObject* meets = Body("meets", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    GameObject* passes = Body("passes", {0, 0, 0.2f}, {0.2f, 0.2f, 0.2f});
    passes->GetComponent<BoxCollider>()->collidesWith = Collider::everything & ~(1u << 3);
    platform.engine().Physics().fallLimit = -5;
    platform.RunSeconds(3);
    EXPECT_FLOAT_EQ(meets->transform.Position().y, 0);
    EXPECT_LT(passes->transform.Position().y, -5);
    EXPECT_GT(passes->transform.Position().y, -5.5f);
    EXPECT_EQ(passes->GetComponent<Rigidbody>()->velocity, Vector3::zero());
}

TEST_F(PhysicsTest, TriggersReportEnterStayAndExitToBothSides) {
    for (int x = 0; x < 4; ++x) Tile(static_cast<float>(x), 0);
    GameObject* body = Body("body", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    auto& bodyLog = body->AddComponent<TriggerLog>();
    GameObject* coin = Trigger("coin", {1, 0.3f, 0}, {0.5f, 0.6f, 0.5f});
    auto& coinLog = coin->AddComponent<TriggerLog>();
    // Static colliders never report to each other, a trigger or not.
    GameObject* neighbour = Trigger("static neighbour", {1, 0.3f, 0}, {0.5f, 0.6f, 0.5f});
    auto& neighbourLog = neighbour->AddComponent<TriggerLog>();

    auto walkTo = [&](float x) {
        for (int frame = 0; frame < 30; ++frame) {
            Vector3 p = body->transform.Position();
            body->transform.SetPosition({std::min(x, p.x + 0.1f), p.y, p.z});
            platform.Step();
        }
    };
    walkTo(1);
    EXPECT_EQ(bodyLog.Count("Enter:coin"), 1);
    EXPECT_EQ(coinLog.Count("Enter:body"), 1);
    EXPECT_GT(bodyLog.Count("Stay:coin"), 5);
    EXPECT_EQ(bodyLog.Count("Exit:coin"), 0);
    // In the order the triggers were enabled.
    EXPECT_EQ(bodyLog.entries[0], "Enter:coin");
    EXPECT_EQ(bodyLog.entries[1], "Enter:static neighbour");
    walkTo(3);
    EXPECT_EQ(coinLog.entries.back(), "Exit:body");
    EXPECT_EQ(bodyLog.Count("Exit:coin"), 1);
    EXPECT_EQ(coinLog.Count("Enter:static neighbour") + neighbourLog.Count("Enter:coin"), 0);

    // A trigger destroyed while touched ends its contact without an Exit.
    GameObject* second = Trigger("second", {3, 0.3f, 0}, {0.5f, 0.6f, 0.5f});
    platform.StepFrames(3);
    EXPECT_EQ(bodyLog.Count("Enter:second"), 1);
    platform.engine().Destroy(second);
    platform.StepFrames(3);
    EXPECT_EQ(bodyLog.Count("Exit:second"), 0);
}

TEST_F(PhysicsTest, TheSameSceneSteppedTwiceEndsBitForBitTheSame) {
    auto run = [](std::vector<Vector3>& out) {
        HeadlessPlatform local;
        Scene& s = local.engine().ActiveScene();
        for (int x = 0; x < 5; ++x) {
            GameObject* tile = s.CreateObject("Tile");
            tile->transform.SetPosition({static_cast<float>(x), 0, 0});
            tile->AddComponent<BoxCollider>().center = {0, -0.5f, 0};
        }
        std::vector<GameObject*> crates;
        for (int i = 0; i < 3; ++i) {
            GameObject* crate = s.CreateObject("crate");
            crate->transform.SetPosition({1.0f + 1.1f * static_cast<float>(i), 0.5f * static_cast<float>(i), 0});
            auto& box = crate->AddComponent<BoxCollider>();
            box.center = {0, 0.5f, 0};
            auto& body = crate->AddComponent<Rigidbody>();
            body.friction = 0.5f;
            body.velocity = {3.0f - static_cast<float>(i), 0, 0};
            crates.push_back(crate);
        }
        local.RunSeconds(2);
        for (GameObject* crate : crates) out.push_back(crate->transform.Position());
    };
    std::vector<Vector3> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

// A ray down a row of boxes meets the nearest solid one; triggers are passed through unless asked
// for, and nothing beyond the distance counts.
TEST_F(PhysicsTest, ARayMeetsTheNearestSolidColliderAndPassesThroughTriggers) {
    GameObject* near = Tile(0, 2);
    GameObject* far = Tile(0, 5);
    GameObject* volume = Trigger("Volume", {0, -0.5f, 1}, Vector3::one());
    GameObject* disabled = Tile(0, 0.5f);
    disabled->SetActive(false);
    PhysicsWorld& physics = platform.engine().Physics();
    const Ray north{{0, -0.5f, -1}, {0, 0, 1}};

    std::optional<RaycastHit> hit = physics.Raycast(north);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), near);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hit->point.z, 1.5f, 1e-5f);

    hit = physics.Raycast(north, 10, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), volume);

    EXPECT_FALSE(physics.Raycast(north, 2.4f)) << "the first box is beyond the distance";
    EXPECT_FALSE(physics.Raycast({{0, -0.5f, -1}, {0, 0, -1}})) << "nothing behind the start";
    EXPECT_FALSE(physics.Raycast({{0, 2, -1}, {0, 0, 1}})) << "above the row";
    near->SetActive(false);
    hit = physics.Raycast(north);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), far);
    // A ray that starts inside a box meets it at once.
    hit = physics.Raycast({{0, -0.5f, 5}, {1, 0, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->distance, 0);
}

// Bodies are compared with the static boxes near them only: boxes of any size and place must
// still hold them up, wherever on the plane they are.
TEST_F(PhysicsTest, BodiesRestOnStaticBoxesOfEverySizeAndPlace) {
    // A few unit tiles around the origin, a floor far larger than the tiles' area, a tile at
    // negative coordinates and a thin wall straddling many cells.
    for (int x = 0; x < 3; ++x) Tile(static_cast<float>(x), 0);
    GameObject* floor = scene().CreateObject("Floor");
    floor->transform.SetPosition({0, -5, 0});
    auto& floorBox = floor->AddComponent<BoxCollider>();
    floorBox.size = {400, 1, 400};
    floorBox.center = {0, -0.5f, 0};
    Tile(-7.5f, -3.25f, 2);
    GameObject* onTile = Body("on tile", {1, 0.5f, 0}, {0.2f, 0.2f, 0.2f});
    GameObject* farAway = Body("far away", {150, -4, -120}, {0.2f, 0.2f, 0.2f});
    GameObject* negative = Body("negative", {-7.5f, 2.5f, -3.25f}, {0.2f, 0.2f, 0.2f});
    GameObject* wide = Body("wide", {-40, -3, 30}, {30, 0.2f, 0.2f});

    platform.RunSeconds(2);

    EXPECT_NEAR(onTile->transform.Position().y, 0, 1e-4);
    EXPECT_NEAR(farAway->transform.Position().y, -5, 1e-4);
    EXPECT_NEAR(negative->transform.Position().y, 2, 1e-4);
    EXPECT_NEAR(wide->transform.Position().y, -5, 1e-4);
    EXPECT_TRUE(onTile->GetComponent<Rigidbody>()->IsGrounded());
    EXPECT_TRUE(farAway->GetComponent<Rigidbody>()->IsGrounded());
}

// A box is measured again only after a change: every change that moves it must be seen, however
// far up the chain it is made, and the same box read twice must stay the same.
TEST_F(PhysicsTest, AColliderBoxFollowsEveryChangeOfItsChainAndOfItself) {
    GameObject* top = scene().CreateObject("Top");
    GameObject* middle = scene().CreateObject("Middle");
    GameObject* other = scene().CreateObject("Other");
    other->transform.SetPosition({10, 0, 0});
    middle->SetParent(top, false);
    GameObject* leaf = scene().CreateObject("Leaf");
    leaf->SetParent(middle, false);
    auto& box = leaf->AddComponent<BoxCollider>();
    box.isTrigger = true;
    struct Case {
        const char* change;
        std::function<void()> make;
        Vector3 min, max;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"the top moves", [&] { top->transform.SetLocalPosition({1, 0, 0}); }, {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}},
        {"the middle grows", [&] { middle->transform.SetLocalScale({2, 2, 2}); }, {0, -1, -1}, {2, 1, 1}},
        {"the leaf moves", [&] { leaf->transform.SetLocalPosition({0, 1, 0}); }, {0, 1, -1}, {2, 3, 1}},
        {"the box grows", [&] { box.size = {2, 1, 1}; }, {-1, 1, -1}, {3, 3, 1}},
        {"the box's centre moves", [&] { box.center = {0, 0, 1}; }, {-1, 1, 1}, {3, 3, 3}},
        {"the middle turns", [&] { middle->transform.SetLocalEulerAngles({0, 180, 0}); }, {-1, 1, -3}, {3, 3, -1}},
        {"the middle gets another parent", [&] { middle->SetParent(other, false); }, {8, 1, -3}, {12, 3, -1}},
        {"the leaf gets no parent", [&] { leaf->SetParent(nullptr, false); }, {-1, 0.5f, 0.5f}, {1, 1.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        for (int read = 0; read < 2; ++read) {
            const Bounds b = box.WorldBounds();
            EXPECT_NEAR(b.min.x, c.min.x, 1e-5f);
            EXPECT_NEAR(b.min.y, c.min.y, 1e-5f);
            EXPECT_NEAR(b.min.z, c.min.z, 1e-5f);
            EXPECT_NEAR(b.max.x, c.max.x, 1e-5f);
            EXPECT_NEAR(b.max.y, c.max.y, 1e-5f);
            EXPECT_NEAR(b.max.z, c.max.z, 1e-5f);
        }
    }
}

// A still trigger whose parent is carried off is met where it now is, not where it first stood.
TEST_F(PhysicsTest, ATriggerCarriedByItsParentIsMetWhereItNowIs) {
    GameObject* carrier = scene().CreateObject("Carrier");
    GameObject* coin = Trigger("Coin", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    coin->SetParent(carrier, true);
    GameObject* cat = Body("Cat", {3, 0, 0}, {0.8f, 0.8f, 0.8f});
    cat->GetComponent<Rigidbody>()->useGravity = false;
    auto& log = cat->AddComponent<TriggerLog>();
    platform.RunSeconds(0.1f);
    EXPECT_EQ(log.Count("Enter:Coin"), 0);
    carrier->transform.SetPosition({3, 0, 0});
    platform.RunSeconds(0.1f);
    EXPECT_EQ(log.Count("Enter:Coin"), 1);
}

}  // namespace
}  // namespace zimbly
