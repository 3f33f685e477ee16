#pragma once

#include "engine/Result.h"
#include "game_state/LevelProgress.h"
#include "game_state/TopicData.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Level record texts and level list answers: parsing them into the level list and dividing the
// list into topics. A level record is one line of 18 fields separated by "|":
//   0 LevelID | 1 TopicID | 2 scene name | 3 LevelTitle | 4 LevelDescription | 5 MovesTarget |
//   6 Commands | 7 StartSolution | 8 TopicName | 9 OfficialSolution | 10 enabled flag | 11 CourseID |
//   12 Camera | 13 TopicColor | 14 TopicColor2 | 15 TopicColorGround | 16 Layout | 17 normal flag
// An optional field 18 holds the guess flag (LevelProgress::PredictStop): 1 or 0; absent or
// anything else leaves it unsaid. More fields are ignored; fewer than 18, or an integer field
// that does not parse, make the record faulty.
// A level list answer (a server answer or a built-in course table) holds something to log at
// element 0 and one level record per element after it, in course order.
namespace zimbly {

// The two editions name the level's scene differently: the Sampler edition's scenes carry the
// prefix "Sampler-" before the record's scene name, the school edition's use it as it is.
enum class LevelRecordForm { Sampler, Server };

// One level record as a new LevelProgress with every level field set and the result fields at
// their defaults. TopicIndex is left at 0: only the list parse knows the topic runs.
// The error names the field that is missing or does not parse.
Result<LevelProgress> ParseLevelRecord(std::string_view record, LevelRecordForm form);

// What a Sampler parse took.
struct LevelDataParse {
    // Levels appended to the list, also those taken before a faulty record.
    int levelsTaken = 0;
    // Fails when the array is empty or a record is faulty; the error is already in the log.
    Status status = Success();
};

// Parses a built-in course table into `levelProgressList` (Sampler form). Stops at the first
// faulty record, keeping the levels before it. The caller then sets the active player's
// NumberOfOneStarsAllowed to 1 when `levelsTaken` > 0, builds the topic list (CreateTopicData) and
// merges the save file (AddProgressData). The list is expected empty (a fresh UserData); levels it
// still holds are dropped with a warning so that a second load can never duplicate a course.
LevelDataParse ProcessLevelData(std::span<const std::string_view> datas, LevelList& levelProgressList);
LevelDataParse ProcessLevelData(std::span<const std::string> datas, LevelList& levelProgressList);

// Parses the server's "GetLevelData" answer into `levelProgressList` (server form), builds the
// topic list into `topicData` and returns the active player's new LevelIndex: the position of the
// first level whose LevelID is `loadedLevelId` (the level the login answer named), or 0.
// On success the caller sets LevelIndex to the value and goes on with the "GetProgressData"
// request, whose answer GetProgressSuccess merges. On failure (an empty array or a faulty record,
// logged here) the levels before the faulty record stay, but no topic list is built and the
// login flow must not go on. Both lists are expected empty; what they hold is dropped with a
// warning.
Result<int> GetLevelDataSuccess(std::span<const std::string> datas, int loadedLevelId, LevelList& levelProgressList,
                                std::vector<TopicData>& topicData);
Result<int> GetLevelDataSuccess(std::span<const std::string_view> datas, int loadedLevelId,
                                LevelList& levelProgressList, std::vector<TopicData>& topicData);

// Appends one TopicData per run of consecutive levels with the same TopicIndex, in list order.
// Appends rather than replaces: the callers call it once, on an empty topic list.
void CreateTopicData(const LevelList& levelProgressList, std::vector<TopicData>& topicData);

}  // namespace zimbly
