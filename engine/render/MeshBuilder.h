#pragma once

#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/render/Mesh.h"

#include <functional>

namespace zimbly {

// Appends simple solids to a mesh, with normals, colours and occlusion, each placed by a pose
// (position and rotation) in the mesh's space. Faces are wound counter-clockwise seen from
// outside, whatever order the corners are given in: the builder orients each triangle by the
// outward normal it knows.
class MeshBuilder {
public:
    // How open a point (in the mesh's space) is to the sky, for baked ambient occlusion.
    using Occlusion = std::function<float(Vector3 point)>;

    explicit MeshBuilder(Mesh& mesh) : mesh(mesh) {}

    // Placement of the solids added next (reset with Place({}, {})).
    void Place(Vector3 position, Quaternion rotation = Quaternion::Identity());
    void SetOcclusion(Occlusion occlusion) { this->occlusion = std::move(occlusion); }

    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 normal, Color colour);
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, Color colour);
    // A box of `size` centred on `centre` whose edges are cut at 45 degrees by `bevel` (0: sharp),
    // flat shaded, so the cuts catch the light like rounded edges. `top` colours the upward face.
    void Box(Vector3 centre, Vector3 size, float bevel, Color colour, Color top);
    void Box(Vector3 centre, Vector3 size, float bevel, Color colour) { Box(centre, size, bevel, colour, colour); }
    // An upright cylinder (axis y) from `bottom` up by `height`; smooth sides, flat caps. With
    // `bevel` the top rim is rounded off.
    void Cylinder(Vector3 bottom, float radius, float height, int segments, Color colour, float bevel = 0);
    // An upright cone from its base centre.
    void Cone(Vector3 base, float radius, float height, int segments, Color colour);
    // An ellipsoid with smooth normals.
    void Sphere(Vector3 centre, Vector3 radii, int rings, int segments, Color colour);
    // An ellipsoid in flat facets with every vertex nudged by a fixed pattern: a low-poly rock.
    void Rock(Vector3 centre, Vector3 radii, Color colour, unsigned seed);

private:
    std::uint32_t Vertex(Vector3 p, Vector3 n, Color colour);

    Mesh& mesh;
    Vector3 position;
    Quaternion rotation;
    Occlusion occlusion;
};

}  // namespace zimbly
