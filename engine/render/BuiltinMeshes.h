#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/RenderList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class MeshBuilder;
class MeshRenderer;

// The renderer's shapes built in code, each under a name that a MeshRenderer gives in
// `meshName`, in world units. The engine brings the plain ones:
//
//   box cylinder   unit shapes (1 x 1 x 1; diameter 1, height 1) standing on their origin,
//                  white, to scale and colour
//   spark          a particle's spark, radius 1 around its centre (engine/effects/ParticleSystem.h)
//
// and a program registers its own at start-up, before its first frame, with RegisterBuiltinMesh.
// A name nobody registered draws nothing and the renderer reports it as an error, once.

// What a shape's draw hook is given for one renderer.
struct ShapeDrawContext {
    const MeshRenderer& renderer;
    // What the renderer draws without a hook: its mesh (the built-in one, or its run-time mesh
    // when it has one) at its object's transform, in its material.
    DrawItem item;
    // Seconds since the engine started.
    float time = 0;
    // Every renderer the camera draws in this pass (to see what stands where).
    const std::vector<const MeshRenderer*>& drawn;
};

// Draws one renderer as the items it appends to `items` (each goes to the opaque or the blended
// ones by its own `transparent`): motion only the eye sees, parts posed in place, a glow.
using ShapeDrawHook = std::function<void(const ShapeDrawContext& context, std::vector<DrawItem>& items)>;

struct BuiltinShape {
    // Builds the shape's mesh, once, on first use. Empty for a shape that `draw` makes of parts
    // alone; FindBuiltinMesh gives nullptr for it.
    std::function<void(MeshBuilder&)> build;
    // The radius of the soft shadow the shape casts on the ground below it; 0 for none. Only
    // renderers that draw the shape by name cast one.
    float shadowRadius = 0;
    // Whether the shape is ground: its origin at the centre of its top face, one unit across
    // (scaled with its object), catching the shadows of what stands over it.
    bool ground = false;
    // Called instead of drawing `item` as it is, for every renderer of this name (a run-time
    // mesh of this name included). Empty: drawn as it is.
    ShapeDrawHook draw;
};

// Adds the shape `name`. It needs a mesh to build or a hook to draw it; a name may be registered
// once only (a second time is a programming error and stops the program).
void RegisterBuiltinMesh(std::string name, BuiltinShape shape);
// The shape registered as `name`, or nullptr.
const BuiltinShape* FindBuiltinShape(std::string_view name);
// The mesh of the shape `name`, or nullptr (unknown, or drawn from parts).
const Mesh* FindBuiltinMesh(std::string_view name);
// A copy of a shape's mesh that the game may recolour (vertex colours) and assign to
// MeshRenderer::mesh; nullptr where FindBuiltinMesh has none.
std::shared_ptr<Mesh> CopyBuiltinMesh(std::string_view name);
// Every registered name, in order.
std::vector<std::string_view> BuiltinMeshNames();
// The radius of the soft shadow the shape casts on the ground below it; 0 for none.
float BuiltinShadowRadius(std::string_view name);
// The soft round shadow itself: a unit disc (radius 1) in the xz plane, dark in the middle and
// fading to nothing at the rim (vertex alpha), drawn blended.
const Mesh& BlobShadowMesh();

}  // namespace zimbly
