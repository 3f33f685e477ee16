#include "engine/render/BuiltinMeshes.h"
#include "presentation/CatModel.h"
#include "presentation/GameShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly {
namespace {

// A triangle is counter-clockwise seen from the side its normal points to when (b - a) x (c - a)
// points against the normal (the world's axes: x right, y up, z away from the viewer). A triangle
// wound the other way is culled as a back face and leaves a hole in the shape.
void ExpectWellFormed(const Mesh& mesh, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.colors.size(), mesh.vertices.size());
    int wrongWay = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(mesh.triangles[t + k], mesh.vertices.size());
        Vector3 a = mesh.vertices[mesh.triangles[t]], b = mesh.vertices[mesh.triangles[t + 1]],
                c = mesh.vertices[mesh.triangles[t + 2]];
        Vector3 cross = Vector3::Cross(b - a, c - a);
        if (cross.SqrMagnitude() < 1e-14f) continue;  // a degenerate sliver at a pole
        Vector3 normal = mesh.normals[mesh.triangles[t]] + mesh.normals[mesh.triangles[t + 1]] +
                         mesh.normals[mesh.triangles[t + 2]];
        if (Vector3::Dot(cross, normal) >= 0) ++wrongWay;
    }
    EXPECT_EQ(wrongWay, 0) << "triangles wound against their normals";
}

TEST(GameShapesTest, EveryShapeIsWoundToFaceOutwards) {
    for (std::string_view name : BuiltinMeshNames()) {
        // Both cats are drawn from the cat's parts, checked below.
        if (name == "cat" || name == "ghost cat") continue;
        const Mesh* mesh = FindBuiltinMesh(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->name, name);
        ExpectWellFormed(*mesh, std::string(name));
    }
    ExpectWellFormed(BlobShadowMesh(), "blob shadow");
    ExpectWellFormed(TeleporterGlowMesh(), "teleporter glow");
    for (int status : {CatModel::standing, CatModel::turning, CatModel::walking}) {
        for (const CatModel::Part& part : CatModel::Pose(status, 0.3f)) ExpectWellFormed(*part.mesh, "cat part");
    }
}

TEST(GameShapesTest, TilesHaveTheirTopAtTheOriginAndThingsStandOnIt) {
    auto extent = [](std::string_view name) {
        const Mesh* mesh = FindBuiltinMesh(name);
        float low = 1e9f, high = -1e9f;
        if (!mesh) {
            ADD_FAILURE() << "no shape \"" << name << "\" is registered";
            return std::pair{low, high};
        }
        for (Vector3 v : mesh->vertices) low = std::min(low, v.y), high = std::max(high, v.y);
        return std::pair{low, high};
    };
    for (std::string_view tile : {"tile", "teleporter"}) {
        EXPECT_NEAR(extent(tile).first, -1.0f, 1e-4f) << tile;
        EXPECT_LT(extent(tile).second, 0.1f) << tile;
    }
    for (std::string_view thing : {"wall", "crate", "coin", "diamond", "tree", "box", "cylinder"}) {
        EXPECT_GE(extent(thing).first, -1e-4f) << thing;
        EXPECT_GT(extent(thing).second, 0.1f) << thing;
    }
}

TEST(GameShapesTest, ACopyCanBeRecolouredWithoutTouchingTheShared) {
    std::shared_ptr<Mesh> copy = CopyBuiltinMesh("tile");
    ASSERT_TRUE(copy);
    for (Color& c : copy->colors) c = Color::FromBytes(0x3D, 0x99, 0x70);
    EXPECT_EQ(FindBuiltinMesh("tile")->colors.front(), Color::White());
    // The occlusion is kept apart from the colours, so the recoloured tile keeps its shading.
    EXPECT_EQ(copy->occlusion, FindBuiltinMesh("tile")->occlusion);
    EXPECT_EQ(CopyBuiltinMesh("no such shape"), nullptr);
}

TEST(GameShapesTest, TheCatsLegsMoveWhenWalkingAndStayStillWhenStanding) {
    auto legAngleSpread = [](int status) {
        // The feet's positions over a second of animation: how far the first leg's paw travels.
        float minZ = 1e9f, maxZ = -1e9f;
        for (int frame = 0; frame < 60; ++frame) {
            std::vector<CatModel::Part> parts = CatModel::Pose(status, frame / 60.0f);
            Vector3 paw = parts[3].local.TransformPoint({0, -0.19f, 0});
            minZ = std::min(minZ, paw.z);
            maxZ = std::max(maxZ, paw.z);
        }
        return maxZ - minZ;
    };
    EXPECT_GT(legAngleSpread(CatModel::walking), 0.1f);
    EXPECT_GT(legAngleSpread(CatModel::turning), 0.02f);
    EXPECT_LT(legAngleSpread(CatModel::standing), 0.01f);
    // An unknown status is drawn standing.
    EXPECT_LT(legAngleSpread(7), 0.01f);
}

}  // namespace
}  // namespace zimbly
