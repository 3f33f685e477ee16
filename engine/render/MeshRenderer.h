#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace zimbly {

// How a material shades its mesh.
enum class Shading {
    Lit,                 // the renderer's soft lighting over the material colour (and vertex colours)
    UnlitVertexColour,   // vertex colours as they are, no lighting (backgrounds, effects)
};

// Draws a mesh at its object's transform. The mesh is either one of the renderer's built-in shapes,
// named by `meshName` (registered by name: engine/render/BuiltinMeshes.h), or a mesh
// built at run time (`mesh`), which wins when set. The object's layer decides which cameras draw it.
class MeshRenderer : public Component {
public:
    std::string meshName;
    std::shared_ptr<Mesh> mesh;
    // The material colour, multiplied with the vertex colours.
    Color color = Color::White();
    Shading shading = Shading::Lit;
    bool visible = true;
    // Blended over what is behind it by the colours' alpha, after everything opaque. Opaque
    // materials ignore alpha (a ground colour such as 3D9970CC paints a solid tile).
    bool transparent = false;
};

}  // namespace zimbly
