#pragma once

#include "engine/render/Mesh.h"

namespace zimbly {

// The game's shapes, built in code in a low-poly, rounded look, registered with the engine's
// shapes by name (engine/render/BuiltinMeshes.h) for a MeshRenderer's `meshName`. One unit is
// one tile. Each shape faces +z (North) and sits on its origin, except the tiles, whose origin is
// the centre of their top face (the level's cell position). Vertex colours are white where the
// game paints the shape (tiles, scenery).
//
//   tile        1 x 1, 1 deep, white: the ground colour goes into its vertex colours or material
//   finish      a tile with a chequered top and a flag in its North-West corner
//   flag        the finish flag alone (pole and pennant), 0.9 high
//   teleporter  a tile with a round pad on top, drawn with a pulsing glow ring
//   wall        a block of two stone courses, 0.92 x 1 x 0.92
//   crate       a wooden crate, 0.8 x 0.8 x 0.8, with a dark frame
//   coin        a gold coin standing upright, centre 0.4 up, drawn spinning
//   diamond     a cut gem, centre 0.45 up, drawn turning, bobbing and sparkling
//   cat         the robot: a cat of simple shapes (CatModel.h), posed by its animator's "Status"
//               (and "Reaction", the cat's bump, fall, shrug and celebration),
//               hopping for joy while it stands on a finish tile
//   tree rock water     scenery of their own colours
//   ghost cat   the cat standing in a glowing pale blue-white, drawn see-through: a child's guess
//   pawprints   two brown paw marks, flat on a tile's top, walking towards +z: the cat's path
//
// Tiles, finish and teleporter are ground: the others cast soft shadows on them.
void RegisterGameShapes();

// The teleporter's glow ring: a flat ring of unlit colour with alpha, drawn blended.
const Mesh& TeleporterGlowMesh();

}  // namespace zimbly
