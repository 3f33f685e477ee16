#pragma once

// The school edition's game state as the login leaves it, on the school server's built-in
// courses: the level list answer of "GetLevelData" and the results of "GetProgressData" go
// through the game state's own parsers, the session and the role flags are set as the login
// answer sets them.

#include "engine/Result.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/ProgressRecords.h"
#include "game_state/RecordText.h"
#include "school_server/BuiltinCourses.h"
#include "server/Keystile.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zimbly::testing {

// The record fields the tests change (the layout of a level record, game_state/LevelRecords.h).
inline constexpr std::size_t topicField = 1;
inline constexpr std::size_t enabledField = 10;
inline constexpr std::size_t normalField = 17;
// The built-in topics' length: the introduction page and four levels.
inline constexpr int builtinTopicLength = 5;

inline void SetField(std::string& record, std::size_t field, const std::string& value) {
    auto fields = RecordText::SplitFields(record);
    std::vector<std::string> copy(fields.begin(), fields.end());
    copy[field] = value;
    record.clear();
    for (std::size_t i = 0; i < copy.size(); ++i) record += (i ? "|" : "") + copy[i];
}

// A built-in course's answer as the server sends it to a class with every topic enabled:
// something to log, then one record per level; level i is element i + 1.
inline std::vector<std::string> CourseAnswer(std::int64_t courseId = 2) {
    std::vector<std::string> answer = {"Levels"};
    for (const school::Course& course : school::BuiltinCourses()) {
        if (course.id != courseId) continue;
        for (std::string record : course.records) {
            SetField(record, enabledField, "1");
            answer.push_back(record);
        }
    }
    return answer;
}

// As the server sends a built-in topic that the teacher has not enabled.
inline void DisableTopic(std::vector<std::string>& answer, int topic) {
    for (int level = topic * builtinTopicLength; level < (topic + 1) * builtinTopicLength; ++level) {
        SetField(answer[static_cast<std::size_t>(level) + 1], enabledField, "0");
    }
}

inline int LevelIdOf(const std::string& record) {
    auto level = ParseLevelRecord(record, LevelRecordForm::Server);
    EXPECT_TRUE(level.ok());
    return level.ok() ? level->LevelID : 0;
}

// Fills the game state as a login of `role` does: the course `answer`, the results `scores` (by
// level index), the one-star allowance and the saved position `levelIndex`. Leaves
// hasProgressLoaded and isLoggedIn to the caller, which sets them once it has loaded its scene.
inline void FillAsLogin(GameManager& manager, const std::vector<std::string>& answer, KeystileAsset::Keystile_UserRole role,
                        const std::map<int, int>& scores, int allowance = 1, int levelIndex = 0) {
    using KeystileAsset::Keystile_UserRole;
    KeystileAsset::Keystile::Session().LoggedIn = true;
    KeystileAsset::Keystile::Session().Role = role;
    manager.SetIsStudent(role == Keystile_UserRole::Student || role == Keystile_UserRole::Trial);
    manager.SetIsTeacher(role == Keystile_UserRole::Teacher || role == Keystile_UserRole::Owner);
    manager.SetIsAdmin(role == Keystile_UserRole::Admin);
    manager.SetUsername("ada.lovelace");
    manager.SetNumberOfOneStarsAllowed(allowance);
    const int loadedLevelId = LevelIdOf(answer[static_cast<std::size_t>(levelIndex) + 1]);
    auto index = GetLevelDataSuccess(answer, loadedLevelId, manager.LevelProgressList(), manager.TopicData());
    ASSERT_TRUE(index.ok());
    manager.SetLevelIndex(*index);
    std::vector<std::string> progress = {"Progress"};
    for (auto [level, score] : scores) {
        progress.push_back("7|" + std::to_string(LevelIdOf(answer[static_cast<std::size_t>(level) + 1])) +
                           "|Program=W,1-Function=|1|0|0|" + std::to_string(score) + "|12.5");
    }
    auto totals = GetProgressSuccess(progress, manager.LevelProgressList());
    ASSERT_TRUE(totals.ok());
    manager.SetPoints(totals->Points);
    manager.SetNumberOfLevelsPlayed(totals->NumberOfLevelsPlayed);
}

}  // namespace zimbly::testing
