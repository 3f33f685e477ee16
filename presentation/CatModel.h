#pragma once

#include "engine/render/Matrix4.h"
#include "engine/render/Mesh.h"

#include <string_view>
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
    // The box the standing cat's body and head fill in its own space (across, high, long; the
    // tail left out), scale included: how large a child sees it.
    static constexpr Vector3 drawnSize{0.4f, 0.72f, 0.6f};

    // How the cat reacts to what just happened, the animator's parameter "Reaction" (0: none).
    // A reaction takes over the pose from the moment it is set (the animator's state time starts
    // again then) until it is cleared; the cat keeps its place and facing.
    static constexpr std::string_view reactionParameter = "Reaction";
    enum Reaction {
        none = 0,
        bump = 1,       // walked into a wall: rocks back, head shaking
        fall = 2,       // dropping: legs flung out, tail straight up, tumbling forward
        shrug = 3,      // a run that went nowhere: head tilting from side to side, paws lifted
        celebrate = 4,  // at the flag: one jump with a full spin, then happy hops
    };

    struct Part {
        const Mesh* mesh;
        // Where the part sits in the cat's space for this pose.
        Matrix4 local;
        // Fur parts take the material colour (the robot's highlight); eyes and nose keep theirs.
        bool tinted;
    };

    // The parts posed for `status` at `seconds` into the animation, or for `reaction` when one
    // is set. Any other status value is drawn standing, any other reaction as none.
    static std::vector<Part> Pose(int status, float seconds, int reaction = none);
    // How long a reaction's own movement lasts; after it the cat holds the reaction's last pose
    // (a celebration goes on hopping).
    static float ReactionLength(int reaction);
};

}  // namespace zimbly
