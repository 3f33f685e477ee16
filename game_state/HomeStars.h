#pragma once

#include "engine/Result.h"
#include "game_state/LevelProgress.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// Stars a pupil won at home in the Sampler edition, brought into the school course: the levels of
// a Sampler save file that the pupil finished and that the school course also has (the same level
// number and the same world file, so a renumbered course never receives another level's result).
// Each becomes a result upload as the level scene sends it, with the school course's number, so
// the school server checks and stores it like any other.
struct HomeStars {
    struct Upload {
        // The school course's record of the level, which the answer updates.
        std::shared_ptr<LevelProgress> level;
        // What the save file holds for it.
        int score = 0;
        int moves = 0;
        std::string solution;
        // The ten values of "SendProgressData".
        std::vector<std::string> values;
    };
    // Finished at home and better than what the school has: to be sent.
    std::vector<Upload> uploads;
    // Finished at home, but the school already has as many stars in no more moves.
    std::vector<std::string> alreadyAtSchool;
    // Finished at home in levels that the school course does not have.
    int notInCourse = 0;

    // The plan for the save file's `bytes` against the pupil's course `levels`, read with the
    // game's own strict save reader. A file that is not a save file, or is damaged, is refused
    // with a message a child's teacher can act on, in English (shown through Tr); nothing is then
    // to be sent.
    static Result<HomeStars> Plan(std::string_view bytes, const LevelList& levels, std::string_view platform,
                                  std::string_view version);
};

}  // namespace zimbly
