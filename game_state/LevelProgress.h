#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zimbly {

// One level of a course: its fixed description, taken from a level record, and the active
// player's latest result on it, merged from a progress record. Members are in the order of the
// level record's description table; the save file writes them in this order.
struct LevelProgress {
    int TopicIndex = 0;
    int LevelID = 0;
    int TopicID = 0;
    int CourseID = 0;
    std::string LevelFilename;
    std::string LevelTitle;
    std::string LevelDescription;
    int MovesTarget = 0;
    std::string Commands;
    std::string StartSolution;
    std::string PlayerSolution;
    std::string OfficialSolution;
    std::string TopicName;
    std::string TopicColor;
    std::string TopicColor2;
    std::string TopicColorGround;
    int AccountClassID = 0;
    int MovesTaken = 0;
    int ObjectsCollected = 0;
    int ObjectsTotal = 0;
    int Score = 0;
    float TimeTaken = 0;
    int Camera = 0;
    int Layout = 0;
    bool Normal = false;
    bool Enabled = false;
    // Whether the child first guesses where the cat will stop, as the course (or the class's
    // teacher) chose it for the level's topic; none when the record does not say. Not part of
    // the save file: the course gives it afresh at every load.
    std::optional<bool> PredictStop;

    bool operator==(const LevelProgress&) const = default;
};

// The topics of a course, from its first, whose levels ask for a guess when their records do
// not say: sequencing, where a child can follow a straight program block by block in their head.
inline constexpr int predictStopTopicsByDefault = 2;

// Whether the level asks the child where the cat will stop before its first run.
inline bool AsksToPredictStop(const LevelProgress& level) {
    return level.PredictStop.value_or(level.TopicIndex < predictStopTopicsByDefault);
}

// The level list. Records are shared: the screens and the finish detector keep the record of the
// level they show, and it must stay valid even when a logout or a course load replaces the list.
using LevelList = std::vector<std::shared_ptr<LevelProgress>>;

}  // namespace zimbly
