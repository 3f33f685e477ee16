#include "game_state/HomeStars.h"

#include "engine/Languages.h"
#include "game_state/SamplerSaveFile.h"

#include <cstdio>

namespace zimbly {

namespace {

// A level the child finished at home: stars, and the program that won them.
bool Finished(const LevelProgress& level) {
    return level.Score >= 100 && level.Score <= 300 && level.PlayerSolution.starts_with("Program=");
}

// The school's record already holds this much or more: as many stars, in no more moves.
bool AlreadyHeld(const LevelProgress& school, const LevelProgress& home) {
    if (school.Score > home.Score) return true;
    return school.Score == home.Score && school.MovesTaken > 0 && school.MovesTaken <= home.MovesTaken;
}

// As the level scene writes its time, so the server reads both alike.
std::string TimeText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(seconds < 0 ? 0.0f : seconds));
    return text;
}

}  // namespace

Result<HomeStars> HomeStars::Plan(std::string_view bytes, const LevelList& levels, std::string_view platform,
                                  std::string_view version) {
    if (bytes.size() > samplerSaveMaxBytes) {
        return Result<HomeStars>::Failure(Translatable("This file is too big to be a Zimbly save file, so nothing was sent."));
    }
    auto decoded = DecodeSamplerSave(bytes);
    if (!decoded.ok()) {
        return Result<HomeStars>::Failure(Translatable("This file is not a Zimbly save file or it is damaged, so nothing was sent."));
    }
    if (!decoded->has_value()) return Result<HomeStars>::Failure(Translatable("This save file holds no levels, so nothing was sent."));

    HomeStars plan;
    for (const auto& home : (*decoded)->progressList) {
        if (!home || !Finished(*home)) continue;
        std::shared_ptr<LevelProgress> school;
        for (const auto& candidate : levels) {
            if (candidate && candidate->LevelID == home->LevelID && candidate->LevelFilename == home->LevelFilename) {
                school = candidate;
                break;
            }
        }
        if (!school) {
            ++plan.notInCourse;
            continue;
        }
        if (AlreadyHeld(*school, *home)) {
            plan.alreadyAtSchool.push_back(school->LevelTitle);
            continue;
        }
        Upload upload;
        upload.level = school;
        upload.score = home->Score;
        upload.moves = home->MovesTaken;
        upload.solution = home->PlayerSolution;
        upload.values = {std::to_string(school->LevelID),
                         home->PlayerSolution,
                         std::to_string(home->MovesTaken),
                         std::to_string(home->ObjectsCollected),
                         std::to_string(home->ObjectsTotal),
                         std::to_string(home->Score),
                         TimeText(home->TimeTaken),
                         std::string(platform),
                         std::string(version),
                         std::to_string(school->CourseID)};
        plan.uploads.push_back(std::move(upload));
    }
    return plan;
}

}  // namespace zimbly
