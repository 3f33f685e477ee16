#include "presentation/GameShapes.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Preferences.h"
#include "engine/render/Animator.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/CatModel.h"

#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace zimbly {

namespace {

constexpr Color kWhite = Color::White();

Color Rgb(int r, int g, int b) { return Color::FromBytes(r, g, b); }

// Tiles darken towards their bottom: the gaps between neighbouring tiles read as shaded creases
// and the board stands out from the background, without any shadow pass.
float TileOcclusion(Vector3 p) { return 1.0f + std::fmax(p.y, -0.6f) * 0.9f; }

void BuildTile(MeshBuilder& b) {
    b.SetOcclusion(TileOcclusion);
    b.Box({0, -0.5f, 0}, {0.96f, 1.0f, 0.96f}, 0.07f, kWhite);
    b.SetOcclusion({});
}

void BuildFlag(MeshBuilder& b, Vector3 base) {
    b.Cylinder(base, 0.025f, 0.9f, 8, Rgb(245, 245, 245));
    b.Sphere(base + Vector3(0, 0.92f, 0), {0.045f, 0.045f, 0.045f}, 5, 8, Rgb(255, 205, 60));
    // A pennant in two halves so that it reads from both sides and catches the light as it bends.
    Color red = Rgb(240, 70, 80);
    Vector3 top = base + Vector3(0, 0.86f, 0);
    Vector3 bottom = base + Vector3(0, 0.56f, 0);
    Vector3 mid = base + Vector3(0.2f, 0.72f, 0.06f);
    Vector3 tip = base + Vector3(0.38f, 0.7f, 0);
    b.Triangle(top, mid, bottom, {0, 0, -1}, red);
    b.Triangle(top, bottom, mid, {0, 0, 1}, red);
    b.Triangle(top, tip, mid, {0, 0.3f, -1}, Rgb(225, 55, 70));
    b.Triangle(top, mid, tip, {0, 0.3f, 1}, Rgb(225, 55, 70));
    b.Triangle(mid, tip, bottom, {0, -0.3f, -1}, Rgb(210, 50, 65));
    b.Triangle(mid, bottom, tip, {0, -0.3f, 1}, Rgb(210, 50, 65));
}

void BuildFinish(MeshBuilder& b) {
    BuildTile(b);
    // A four-by-four chequer laid just above the tile's top face.
    const int cells = 4;
    const float half = 0.41f, step = 2 * half / cells, y = 0.004f;
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            float x0 = -half + c * step, z0 = -half + r * step;
            Color colour = (r + c) % 2 == 0 ? Rgb(250, 250, 250) : Rgb(60, 64, 80);
            b.Quad({x0, y, z0}, {x0 + step, y, z0}, {x0 + step, y, z0 + step}, {x0, y, z0 + step}, Vector3::up(), colour);
        }
    }
    BuildFlag(b, {-0.36f, 0, 0.36f});
}

void BuildTeleporter(MeshBuilder& b) {
    BuildTile(b);
    b.Cylinder({0, 0, 0}, 0.38f, 0.05f, 20, Rgb(235, 240, 255), 0.02f);
    b.Cylinder({0, 0.05f, 0}, 0.26f, 0.02f, 20, Rgb(200, 215, 255));
}

void BuildWall(MeshBuilder& b) {
    // Two courses of slightly different stone, the upper one set back a little, read as a wall
    // at a glance and stay cheap to draw.
    b.Box({0, 0.25f, 0}, {0.92f, 0.5f, 0.92f}, 0.05f, Rgb(196, 112, 88), Rgb(214, 132, 106));
    b.Box({0, 0.75f, 0}, {0.88f, 0.5f, 0.88f}, 0.06f, Rgb(184, 100, 80), Rgb(226, 150, 124));
}

void BuildCrate(MeshBuilder& b) {
    const float s = 0.8f, bar = 0.1f, h = s / 2;
    Color wood = Rgb(226, 172, 104), frame = Rgb(160, 102, 56);
    b.Box({0, h, 0}, {s - 0.04f, s - 0.04f, s - 0.04f}, 0.02f, wood, Rgb(236, 188, 122));
    // Twelve frame bars along the edges, standing slightly proud of the boards.
    // Across they stand 0.01 proud of the boards; up and down they end flush with the crate, so
    // that none sinks into the tile it stands on.
    float e = h - bar / 2 + 0.01f, ey = h - bar / 2;
    for (float a : {-1.0f, 1.0f}) {
        for (float c : {-1.0f, 1.0f}) {
            b.Box({a * e, h, c * e}, {bar, s, bar}, 0.015f, frame);
            b.Box({0, h + a * ey, c * e}, {s - 2 * bar + 0.02f, bar, bar}, 0.015f, frame);
            b.Box({a * e, h + c * ey, 0}, {bar, bar, s - 2 * bar + 0.02f}, 0.015f, frame);
        }
    }
}

void BuildCoin(MeshBuilder& b) {
    // Built lying on the xz plane, then stood up facing South (towards the usual viewpoints).
    b.Place({0, 0.4f, 0}, Quaternion::Euler(90, 0, 0));
    b.Cylinder({0, -0.03f, 0}, 0.2f, 0.06f, 18, Rgb(240, 180, 40), 0.015f);
    b.Cylinder({0, 0.025f, 0}, 0.13f, 0.012f, 18, Rgb(255, 222, 90));
    b.Cylinder({0, -0.037f, 0}, 0.13f, 0.012f, 18, Rgb(255, 222, 90));
    b.Place({}, {});
}

void BuildDiamond(MeshBuilder& b) {
    const int sides = 8;
    const Vector3 centre{0, 0.45f, 0};
    Color light = Rgb(150, 235, 255), mid = Rgb(80, 200, 245), deep = Rgb(40, 150, 225);
    Vector3 tableCentre = centre + Vector3(0, 0.1f, 0);
    Vector3 apex = centre + Vector3(0, -0.22f, 0);
    for (int s = 0; s < sides; ++s) {
        float a0 = 2 * Mathf::PI * s / sides, a1 = 2 * Mathf::PI * (s + 1) / sides;
        Vector3 g0 = centre + Vector3(std::sin(a0), 0, std::cos(a0)) * 0.2f;
        Vector3 g1 = centre + Vector3(std::sin(a1), 0, std::cos(a1)) * 0.2f;
        Vector3 t0 = tableCentre + Vector3(std::sin(a0), 0, std::cos(a0)) * 0.11f;
        Vector3 t1 = tableCentre + Vector3(std::sin(a1), 0, std::cos(a1)) * 0.11f;
        Vector3 out = Vector3(std::sin((a0 + a1) / 2), 0, std::cos((a0 + a1) / 2));
        // Alternating facet colours make the gem sparkle as it turns.
        b.Quad(g0, g1, t1, t0, (out + Vector3(0, 0.9f, 0)).Normalized(), s % 2 ? light : mid);
        b.Triangle(tableCentre, t0, t1, Vector3::up(), Rgb(200, 248, 255));
        b.Triangle(g0, g1, apex, (out + Vector3(0, -0.9f, 0)).Normalized(), s % 2 ? mid : deep);
    }
}

void BuildTree(MeshBuilder& b) {
    b.Cylinder({0, 0, 0}, 0.09f, 0.5f, 8, Rgb(140, 92, 50));
    b.Cone({0, 0.35f, 0}, 0.45f, 0.6f, 9, Rgb(70, 160, 75));
    b.Cone({0, 0.7f, 0}, 0.34f, 0.55f, 9, Rgb(90, 180, 85));
}

void BuildRock(MeshBuilder& b) { b.Rock({0, 0.18f, 0}, {0.36f, 0.26f, 0.3f}, Rgb(160, 160, 168), 7); }

// A left and a right paw pressed into the tile, the left one a little behind, walking towards +z:
// the cat's path after a run. Thin enough to lie on the tile's top without hiding it.
void BuildPawprints(MeshBuilder& b) {
    const Color paw = Rgb(120, 78, 60);
    for (const Vector3 at : {Vector3{-0.13f, 0, -0.08f}, Vector3{0.13f, 0, 0.08f}}) {
        b.Cylinder(at, 0.075f, 0.012f, 12, paw);
        for (const Vector3 toe : {Vector3{-0.075f, 0, 0.085f}, Vector3{-0.027f, 0, 0.115f}, Vector3{0.027f, 0, 0.115f},
                                  Vector3{0.075f, 0, 0.085f}}) {
            b.Cylinder(at + toe, 0.028f, 0.012f, 8, paw);
        }
    }
}

void BuildWater(MeshBuilder& b) {
    b.Box({0, 0.05f, 0}, {1, 0.1f, 1}, 0.02f, Rgb(60, 130, 210), Rgb(110, 180, 235));
}

// The presentation of pickups and pads: motion that only the eye sees, never the physics.

// Neighbouring coins and gems should not turn in lockstep: their phase comes from their place.
float PhaseOf(Vector3 p) { return std::fmod(std::fabs(p.x * 1.7f + p.z * 2.3f), 6.2831853f); }

float PhaseOf(const ShapeDrawContext& context) { return PhaseOf(context.renderer.transform().Position()); }

// Calmer motion holds the coins and gems still, each at its own angle.
float MotionTime(const ShapeDrawContext& context) { return Preferences::Current().calmMotion ? 0.0f : context.time; }

void DrawCoin(const ShapeDrawContext& context, std::vector<DrawItem>& items) {
    DrawItem item = context.item;
    item.model = item.model * Matrix4::TRS({}, Quaternion::Euler(0, MotionTime(context) * 120 + PhaseOf(context) * 57.3f, 0), Vector3::one());
    item.emission = 0.08f;
    items.push_back(std::move(item));
}

void DrawDiamond(const ShapeDrawContext& context, std::vector<DrawItem>& items) {
    const float time = MotionTime(context), phase = PhaseOf(context);
    DrawItem item = context.item;
    float bob = 0.04f * std::sin(time * 2.0f + phase);
    item.model = item.model * Matrix4::TRS({0, bob, 0}, Quaternion::Euler(0, time * 60 + phase * 57.3f, 0), Vector3::one());
    item.emission = 0.1f + 0.25f * std::pow(std::max(0.0f, std::sin(time * 2.5f + phase)), 8.0f);
    items.push_back(std::move(item));
}

void DrawTeleporter(const ShapeDrawContext& context, std::vector<DrawItem>& items) {
    items.push_back(context.item);
    DrawItem glow;
    glow.mesh = &TeleporterGlowMesh();
    glow.model = context.item.model;
    glow.shading = Shading::UnlitVertexColour;
    glow.transparent = true;
    glow.color = {1, 1, 1, 0.55f + 0.45f * std::sin(context.time * 3.0f + PhaseOf(context))};
    items.push_back(glow);
}

std::string_view ShapeName(const MeshRenderer& renderer) {
    return renderer.mesh ? std::string_view(renderer.mesh->name) : std::string_view(renderer.meshName);
}

// Whether a point stands on the top of one of the finish tiles the camera draws.
bool OnFinish(Vector3 p, const std::vector<const MeshRenderer*>& drawn) {
    for (const MeshRenderer* r : drawn) {
        if (ShapeName(*r) != "finish") continue;
        Vector3 top = r->transform().Position();
        if (std::fabs(p.x - top.x) < 0.45f && std::fabs(p.z - top.z) < 0.45f && std::fabs(p.y - top.y) < 0.1f) return true;
    }
    return false;
}

const Animator* AnimatorOf(const GameObject& object) {
    if (const Animator* a = object.GetComponentInParent<Animator>()) return a;
    return object.GetComponentInChildren<Animator>();
}

// The cat is posed by its animator's "Status", and looks happy when it stands on the finish; a
// "Reaction" set on the animator takes over the pose.
void DrawCat(const ShapeDrawContext& context, std::vector<DrawItem>& items) {
    const MeshRenderer& renderer = context.renderer;
    const Animator* animator = AnimatorOf(renderer.gameObject());
    int status = animator ? animator->GetInteger("Status") : CatModel::standing;
    float seconds = animator ? animator->StateTime() : context.time;
    const int reaction = animator ? animator->GetInteger(CatModel::reactionParameter) : CatModel::none;
    if (status == CatModel::standing && OnFinish(renderer.transform().Position(), context.drawn)) status = CatModel::happy;
    for (const CatModel::Part& part : CatModel::Pose(status, seconds, reaction)) {
        DrawItem p = context.item;
        p.mesh = part.mesh;
        p.model = context.item.model * part.local;
        if (!part.tinted) p.color = {1, 1, 1, context.item.color.a};
        items.push_back(std::move(p));
    }
}

// A part of the cat in the ghost's pale blue-white, made once per part and kept: the renderer
// knows a mesh by its address.
const Mesh& GhostPart(const Mesh& part) {
    static std::map<const Mesh*, std::unique_ptr<Mesh>> ghosts;
    std::unique_ptr<Mesh>& ghost = ghosts[&part];
    if (!ghost) {
        ghost = std::make_unique<Mesh>(part);
        ghost->name = part.name + " (ghost)";
        if (ghost->colors.empty()) ghost->colors.resize(ghost->vertices.size());
        for (Color& colour : ghost->colors) colour = {0.86f, 0.93f, 1.0f, 1.0f};
    }
    return *ghost;
}

// The cat as the child's guess: standing, its fur a glowing pale blue-white at the material's
// alpha, its eyes and nose its own.
void DrawGhostCat(const ShapeDrawContext& context, std::vector<DrawItem>& items) {
    for (const CatModel::Part& part : CatModel::Pose(CatModel::standing, MotionTime(context))) {
        DrawItem p = context.item;
        p.mesh = part.tinted ? &GhostPart(*part.mesh) : part.mesh;
        p.model = context.item.model * part.local;
        p.emission = part.tinted ? 0.3f : 0.0f;
        if (!part.tinted) p.color = {1, 1, 1, context.item.color.a};
        items.push_back(std::move(p));
    }
}

}  // namespace

const Mesh& TeleporterGlowMesh() {
    static const Mesh mesh = [] {
        Mesh m;
        m.name = "teleporter glow";
        const int segments = 24;
        const float inner = 0.28f, outer = 0.44f;
        for (int s = 0; s < segments; ++s) {
            float a = 2 * Mathf::PI * s / segments;
            Vector3 dir{std::sin(a), 0, std::cos(a)};
            m.vertices.push_back(dir * inner + Vector3(0, 0.06f, 0));
            m.colors.push_back({0.55f, 0.85f, 1.0f, 0.9f});
            m.vertices.push_back(dir * outer + Vector3(0, 0.06f, 0));
            m.colors.push_back({0.55f, 0.85f, 1.0f, 0.0f});
        }
        for (int s = 0; s < segments; ++s) {
            auto i0 = static_cast<std::uint32_t>(2 * s), i1 = static_cast<std::uint32_t>(2 * ((s + 1) % segments));
            m.triangles.insert(m.triangles.end(), {i0, i1, i0 + 1, i1, i1 + 1, i0 + 1});
        }
        for (std::size_t i = 0; i < m.vertices.size(); ++i) m.normals.push_back(Vector3::up());
        return m;
    }();
    return mesh;
}

void RegisterGameShapes() {
    auto mesh = [](void (*build)(MeshBuilder&), float shadowRadius = 0) {
        BuiltinShape shape;
        shape.build = build;
        shape.shadowRadius = shadowRadius;
        return shape;
    };
    BuiltinShape tile = mesh(BuildTile);
    tile.ground = true;
    RegisterBuiltinMesh("tile", tile);
    BuiltinShape finish = mesh(BuildFinish);
    finish.ground = true;
    RegisterBuiltinMesh("finish", finish);
    RegisterBuiltinMesh("flag", mesh([](MeshBuilder& b) { BuildFlag(b, {}); }, 0.12f));
    BuiltinShape teleporter = mesh(BuildTeleporter);
    teleporter.ground = true;
    teleporter.draw = DrawTeleporter;
    RegisterBuiltinMesh("teleporter", teleporter);
    RegisterBuiltinMesh("wall", mesh(BuildWall, 0.62f));
    RegisterBuiltinMesh("crate", mesh(BuildCrate, 0.58f));
    BuiltinShape coin = mesh(BuildCoin, 0.2f);
    coin.draw = DrawCoin;
    RegisterBuiltinMesh("coin", coin);
    BuiltinShape diamond = mesh(BuildDiamond, 0.2f);
    diamond.draw = DrawDiamond;
    RegisterBuiltinMesh("diamond", diamond);
    RegisterBuiltinMesh("tree", mesh(BuildTree, 0.45f));
    RegisterBuiltinMesh("rock", mesh(BuildRock, 0.4f));
    RegisterBuiltinMesh("water", mesh(BuildWater));
    RegisterBuiltinMesh("pawprints", mesh(BuildPawprints));
    BuiltinShape cat;
    cat.shadowRadius = 0.42f;
    cat.draw = DrawCat;
    RegisterBuiltinMesh("cat", cat);
    BuiltinShape ghostCat;
    ghostCat.shadowRadius = 0.3f;
    ghostCat.draw = DrawGhostCat;
    RegisterBuiltinMesh("ghost cat", ghostCat);
}

}  // namespace zimbly
