#pragma once

#include "engine/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zimbly {

class Engine;
class ParticleSystem;

// One mesh to draw, with everything the drawing needs.
struct DrawItem {
    const Mesh* mesh = nullptr;
    // Holds a run-time mesh alive while the frame is drawn.
    std::shared_ptr<const Mesh> owner;
    Matrix4 model;
    Color color = Color::White();
    Shading shading = Shading::Lit;
    bool transparent = false;
    // Extra light of its own, 0 to 1 (a glow, a sparkle).
    float emission = 0;
    // Distance from the camera along its view, for ordering blended items far to near.
    float viewDepth = 0;
};

// What one camera draws, in order: clear, opaque items, soft shadows, blended items.
struct CameraPass {
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor;
    Matrix4 view;
    Matrix4 projection;
    Vector3 eye;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> shadows;
    std::vector<DrawItem> transparent;
};

// The frame as the renderer sees it, gathered from the scene graph without touching any graphics
// API: the active cameras in increasing depth (creation order among equals), and for each the
// visible mesh renderers of the layers in its culling mask, each drawn as its shape's draw hook
// has it (engine/render/BuiltinMeshes.h: parts, motion, glow), soft shadows on the ground below
// the shapes that cast them, and the particles of every ParticleSystem (engine/effects/) as small
// tumbling sparks.
// The same list serves every backend, and tests read it directly.
class RenderList {
public:
    // Gathers the frame for a screen of width x height pixels.
    void Build(Engine& engine, int width, int height);
    const std::vector<CameraPass>& Passes() const { return passes; }
    // Drawn items of the last frame, for benchmarks and tests.
    int ItemCount() const;

private:
    void AddRenderer(const MeshRenderer& renderer, float time, const std::vector<const MeshRenderer*>& drawn,
                     CameraPass& pass);
    void AddShadows(CameraPass& pass, const std::vector<const MeshRenderer*>& drawn);
    void AddParticles(const ParticleSystem& system, CameraPass& pass);

    std::vector<CameraPass> passes;
    // A draw hook's items, kept to save allocating them for every renderer.
    std::vector<DrawItem> hookItems;
    // Unknown mesh names already logged, so a scene full of them logs each once.
    std::set<std::string, std::less<>> reportedNames;
};

}  // namespace zimbly
