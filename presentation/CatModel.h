#pragma once

#include "engine/render/Matrix4.h"
#include "engine/render/Mesh.h"

#include <vector>

namespace zimbly {

// The robot as the child sees it: a cat of simple shapes whose pose follows the robot's
// animation parameter "Status" (0 standing, 1 turning, 2 walking). The cat faces +z and stands on
// its origin, about 0.8 high and 0.7 long, so it fits on one tile.
class CatModel {
public:
    static constexpr int standing = 0;
    static constexpr int turning = 1;
    static constexpr int walking = 2;
    // Not a "Status" value: the renderer shows it while the standing cat is on the finish tile.
    static constexpr int happy = 100;

    struct Part {
        const Mesh* mesh;
        // Where the part sits in the cat's space for this pose.
        Matrix4 local;
        // Fur parts take the material colour (the robot's highlight); eyes and nose keep theirs.
        bool tinted;
    };

    // The parts posed for `status` at `seconds` into the animation. Any other status value is
    // drawn standing.
    static std::vector<Part> Pose(int status, float seconds);
};

}  // namespace zimbly
