// A Sampler save file's finished levels planned as school results: which are sent, with which
// values, which the school already holds, which its course lacks, and files that are refused.
#include "game_state/HomeStars.h"

#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "game_state/SamplerSaveFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zimbly {
namespace {

constexpr int schoolCourse = 2;

LevelList EasyCourse() {
    LevelList levels;
    EXPECT_TRUE(ProcessLevelData(SamplerLevelData::courseEasy, levels).status.ok());
    return levels;
}

// The school's copy of the course: records of their own, with the school's course number.
LevelList SchoolCopy(const LevelList& home) {
    LevelList school;
    for (const auto& level : home) {
        auto copy = std::make_shared<LevelProgress>(*level);
        copy->CourseID = schoolCourse;
        school.push_back(std::move(copy));
    }
    return school;
}

void Finish(LevelProgress& level, int score, int moves) {
    level.Score = score;
    level.MovesTaken = moves;
    level.PlayerSolution = level.OfficialSolution;
    level.ObjectsCollected = 2;
    level.ObjectsTotal = 2;
    level.TimeTaken = 12.5f;
}

TEST(HomeStarsTest, SendsTheFinishedLevelsTheSchoolCourseHasAndLacksOrHoldsTheRest) {
    LevelList home = EasyCourse();
    LevelList school = SchoolCopy(home);
    ASSERT_GE(home.size(), 9u);
    Finish(*home[1], 300, 4);
    Finish(*home[2], 200, 9);
    Finish(*home[3], 300, 5);  // the school has it with three stars already
    Finish(*school[3], 300, 5);
    Finish(*home[4], 300, 5);  // the school has one star: home's three come across
    Finish(*school[4], 100, 5);
    // (5 is the second topic's introduction page.)
    Finish(*home[6], 200, 6);  // the same level number but another world: not the same level
    school[6]->LevelFilename = "Sampler-Another-World";
    home[7]->Score = 0;  // tried at home, never finished
    home[7]->PlayerSolution = home[7]->OfficialSolution;
    Finish(*home[8], 300, 5);
    home[8]->PlayerSolution = "";  // stars without a program are not a result

    auto plan = HomeStars::Plan(EncodeSamplerSave({home, 0}), school, "Linux", "1.2");
    ASSERT_TRUE(plan.ok()) << plan.error();
    ASSERT_EQ(plan->uploads.size(), 3u);
    EXPECT_EQ(plan->uploads[0].level, school[1]);
    EXPECT_EQ(plan->uploads[1].level, school[2]);
    EXPECT_EQ(plan->uploads[2].level, school[4]);
    const std::vector<std::string> expected{std::to_string(home[1]->LevelID), home[1]->OfficialSolution, "4", "2", "2",
                                            "300", "12.5", "Linux", "1.2", std::to_string(schoolCourse)};
    EXPECT_EQ(plan->uploads[0].values, expected);
    EXPECT_EQ(plan->alreadyAtSchool, std::vector<std::string>{school[3]->LevelTitle});
    EXPECT_EQ(plan->notInCourse, 1);
}

TEST(HomeStarsTest, RefusesWhatIsNotAWholeSaveFileAndSendsNothing) {
    LevelList home = EasyCourse();
    Finish(*home[1], 300, 4);
    const std::string bytes = EncodeSamplerSave({home, 0});
    const std::string cases[] = {
        "",
        "Level,Stars\nForward,3\n",
        bytes.substr(0, bytes.size() / 2),
        bytes.substr(0, bytes.size() - 1),
        std::string(samplerSaveMaxBytes + 1, '\0'),
    };
    for (const std::string& damaged : cases) {
        auto plan = HomeStars::Plan(damaged, SchoolCopy(home), "Linux", "1.2");
        ASSERT_FALSE(plan.ok()) << damaged.size() << " bytes";
        EXPECT_NE(plan.error().find("nothing was sent"), std::string::npos) << plan.error();
    }
}

}  // namespace
}  // namespace zimbly
