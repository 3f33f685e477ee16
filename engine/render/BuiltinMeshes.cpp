#include "engine/render/BuiltinMeshes.h"

#include "engine/Assert.h"
#include "engine/Mathf.h"
#include "engine/render/MeshBuilder.h"

#include <map>
#include <optional>

namespace zimbly {

namespace {

constexpr Color kWhite = Color::White();

void BuildBox(MeshBuilder& b) { b.Box({0, 0.5f, 0}, {1, 1, 1}, 0.04f, kWhite); }

void BuildCylinder(MeshBuilder& b) { b.Cylinder({0, 0, 0}, 0.5f, 1, 18, kWhite, 0.03f); }

// A particle's spark: a small eight-sided shape that glints as it tumbles, radius 1.
void BuildSpark(MeshBuilder& b) {
    const Vector3 tips[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int x : {0, 1}) {
        for (int y : {2, 3}) {
            for (int z : {4, 5}) {
                Vector3 a = tips[x], c = tips[y], d = tips[z];
                b.Triangle(a, c, d, (a + c + d).Normalized(), kWhite);
            }
        }
    }
}

struct Entry {
    BuiltinShape shape;
    // Built on first use and kept for the process: every renderer draws the same few shapes.
    std::optional<Mesh> mesh;
};

// The shapes by name; map nodes never move, so the meshes handed out stay where they are.
std::map<std::string, Entry, std::less<>>& Registry() {
    static std::map<std::string, Entry, std::less<>> registry = [] {
        std::map<std::string, Entry, std::less<>> plain;
        plain["box"].shape.build = BuildBox;
        plain["cylinder"].shape.build = BuildCylinder;
        plain["spark"].shape.build = BuildSpark;
        return plain;
    }();
    return registry;
}

}  // namespace

void RegisterBuiltinMesh(std::string name, BuiltinShape shape) {
    ZIMBLY_ASSERT((shape.build || shape.draw) && "give the shape a mesh to build or a hook that draws it");
    auto [entry, added] = Registry().try_emplace(std::move(name));
    ZIMBLY_ASSERT(added && "a shape's name is registered once, at start-up: register each program's shapes in one call");
    entry->second.shape = std::move(shape);
}

const BuiltinShape* FindBuiltinShape(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : &it->second.shape;
}

const Mesh* FindBuiltinMesh(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    if (it == registry.end() || !it->second.shape.build) return nullptr;
    Entry& entry = it->second;
    if (!entry.mesh) {
        Mesh mesh;
        mesh.name = it->first;
        MeshBuilder builder(mesh);
        entry.shape.build(builder);
        entry.mesh = std::move(mesh);
    }
    return &*entry.mesh;
}

std::shared_ptr<Mesh> CopyBuiltinMesh(std::string_view name) {
    const Mesh* mesh = FindBuiltinMesh(name);
    return mesh ? std::make_shared<Mesh>(*mesh) : nullptr;
}

std::vector<std::string_view> BuiltinMeshNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, entry] : Registry()) names.push_back(name);
    return names;
}

float BuiltinShadowRadius(std::string_view name) {
    const BuiltinShape* shape = FindBuiltinShape(name);
    return shape ? shape->shadowRadius : 0;
}

const Mesh& BlobShadowMesh() {
    static const Mesh mesh = [] {
        Mesh m;
        m.name = "blob shadow";
        const int segments = 20;
        m.vertices.push_back({0, 0, 0});
        m.colors.push_back({0, 0, 0, 0.38f});
        // Two rings: most of the darkness sits in the middle, the rim fades out softly.
        for (int ring = 1; ring <= 2; ++ring) {
            float radius = ring == 1 ? 0.55f : 1.0f;
            float alpha = ring == 1 ? 0.22f : 0.0f;
            for (int s = 0; s < segments; ++s) {
                float a = 2 * Mathf::PI * s / segments;
                m.vertices.push_back({std::sin(a) * radius, 0, std::cos(a) * radius});
                m.colors.push_back({0, 0, 0, alpha});
            }
        }
        auto ring = [&](int r, int s) { return static_cast<std::uint32_t>(1 + (r - 1) * segments + (s % segments)); };
        for (int s = 0; s < segments; ++s) {
            // Angles grow clockwise seen from above, so (centre, s + 1, s) faces up.
            m.triangles.insert(m.triangles.end(), {0, ring(1, s + 1), ring(1, s)});
            m.triangles.insert(m.triangles.end(), {ring(1, s), ring(1, s + 1), ring(2, s + 1)});
            m.triangles.insert(m.triangles.end(), {ring(1, s), ring(2, s + 1), ring(2, s)});
        }
        for (std::size_t i = 0; i < m.vertices.size(); ++i) m.normals.push_back(Vector3::up());
        return m;
    }();
    return mesh;
}

}  // namespace zimbly
