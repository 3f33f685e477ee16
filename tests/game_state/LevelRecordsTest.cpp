#include "game_state/LevelRecords.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zimbly {

namespace {

// A valid level record; `changes` replaces fields by position, `fields` cuts or extends it.
std::string LevelRecord(int levelId, int topicId, const std::map<size_t, std::string>& changes = {},
                        size_t fields = 18) {
    std::vector<std::string> f = {std::to_string(levelId), std::to_string(topicId), "Turn-2", "Level 2",
                                  "Walk\r\nthen turn", "7", "W,R", "Program=W,1-Function=", "Sequencing",
                                  "Program=W,1,R,1-Function=", "0", "2", "3", "F6E2BC", "F5C7C5", "B4874A", "1",
                                  "1"};
    for (const auto& [pos, text] : changes) f[pos] = text;
    f.resize(fields, "extra");
    std::string record;
    for (size_t i = 0; i < f.size(); ++i) record += (i ? "|" : "") + f[i];
    return record;
}

std::vector<int> TopicIndexes(const LevelList& levels) {
    std::vector<int> out;
    for (const auto& level : levels) out.push_back(level->TopicIndex);
    return out;
}

std::vector<std::string> Answer(std::vector<std::string> records) {
    records.insert(records.begin(), "head");
    return records;
}

}  // namespace

TEST(LevelRecordsTest, ParseSetsEveryLevelFieldAndNoResultField) {
    auto level = ParseLevelRecord(LevelRecord(144, 20, {}, 20), LevelRecordForm::Server);
    ASSERT_TRUE(level.ok()) << level.error();
    LevelProgress expected;
    expected.LevelID = 144;
    expected.TopicID = 20;
    expected.LevelFilename = "Turn-2";
    expected.LevelTitle = "Level 2";
    expected.LevelDescription = "Walk\r\nthen turn";
    expected.MovesTarget = 7;
    expected.Commands = "W,R";
    expected.StartSolution = "Program=W,1-Function=";
    expected.TopicName = "Sequencing";
    expected.OfficialSolution = "Program=W,1,R,1-Function=";
    expected.Enabled = false;
    expected.CourseID = 2;
    expected.Camera = 3;
    expected.TopicColor = "F6E2BC";
    expected.TopicColor2 = "F5C7C5";
    expected.TopicColorGround = "B4874A";
    expected.Layout = 1;
    expected.Normal = true;
    EXPECT_EQ(*level, expected);

    auto sampler = ParseLevelRecord(LevelRecord(144, 20), LevelRecordForm::Sampler);
    ASSERT_TRUE(sampler.ok());
    EXPECT_EQ(sampler->LevelFilename, "Sampler-Turn-2");
}

TEST(LevelRecordsTest, FlagsAreSetOnlyByTheInteger1) {
    const struct {
        const char* field;
        bool set;
        bool warned;
    } cases[] = {
        {"1", true, false},  {" 1 ", true, false}, {"+1", true, false},  {"01", true, false},
        {"0", false, false}, {"2", false, false},  {"-1", false, false}, {"true", false, true},
        {"", false, true},   {"1.0", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        LogCapture log;
        auto level = ParseLevelRecord(LevelRecord(1, 1, {{10, c.field}, {17, c.field}}), LevelRecordForm::Server);
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_EQ(level->Enabled, c.set);
        EXPECT_EQ(level->Normal, c.set);
        EXPECT_EQ(log.CountLevel(Log::Level::Warning), c.warned ? 2 : 0);
    }
}

TEST(LevelRecordsTest, FaultyRecordNamesWhatIsWrong) {
    const struct {
        std::string record;
        const char* message;
    } cases[] = {
        {"", "has only 1 of its 18 fields"},
        {LevelRecord(1, 1, {}, 17), "has only 17 of its 18 fields"},
        {LevelRecord(1, 1, {{0, "abc"}}), "LevelID (field 0) is not a 32-bit integer: \"abc\""},
        {LevelRecord(1, 1, {{1, ""}}), "TopicID (field 1)"},
        {LevelRecord(1, 1, {{5, "2147483648"}}), "MovesTarget (field 5)"},
        {LevelRecord(1, 1, {{11, "2 "}, {12, "x"}}), "Camera (field 12)"},
        {LevelRecord(1, 1, {{16, "1.5"}}), "Layout (field 16)"},
        {LevelRecord(1, 1, {{11, "0x2"}}), "CourseID (field 11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        auto level = ParseLevelRecord(c.record, LevelRecordForm::Sampler);
        ASSERT_FALSE(level.ok());
        EXPECT_NE(level.error().find(c.message), std::string::npos) << level.error();
    }
}

TEST(LevelRecordsTest, EachChangeOfTopicIdentifierOpensATopic) {
    const struct {
        std::vector<int> topicIds;
        std::vector<int> topicIndexes;
    } cases[] = {
        {{10, 10, 20, 10}, {0, 0, 1, 2}},
        // The first record opens topic 0 whatever its identifier, also the old sentinel -10.
        {{-10, -10, 5}, {0, 0, 1}},
        {{-1, 0}, {0, 1}},
        {{7}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> records;
        for (size_t i = 0; i < c.topicIds.size(); ++i) records.push_back(LevelRecord(100 + int(i), c.topicIds[i]));
        LevelList levels;
        const LevelDataParse parse = ProcessLevelData(Answer(records), levels);
        ASSERT_TRUE(parse.status.ok());
        EXPECT_EQ(parse.levelsTaken, int(c.topicIds.size()));
        EXPECT_EQ(TopicIndexes(levels), c.topicIndexes);
    }
}

TEST(LevelRecordsTest, CreateTopicDataGivesEveryRunAnEntryAndAppends) {
    LevelList levels;
    const std::pair<int, bool> shape[] = {{0, true}, {0, false}, {0, true}, {1, false}, {2, true}};
    for (auto [topic, normal] : shape) {
        auto level = std::make_shared<LevelProgress>();
        level->TopicIndex = topic;
        level->Normal = normal;
        levels.push_back(level);
    }
    std::vector<TopicData> topics = {TopicData{9, 9, 0, 0}};
    CreateTopicData(levels, topics);
    const std::vector<TopicData> expected = {
        {9, 9, 0, 0},  // kept: the list is appended to
        {3, 2, 1, 0},
        {1, 0, 1, 3},
        {1, 1, 0, 4},  // the last level, alone in its topic
    };
    EXPECT_EQ(topics, expected);

    std::vector<TopicData> none;
    CreateTopicData({}, none);
    EXPECT_TRUE(none.empty());
}

TEST(LevelRecordsTest, SamplerParseLogsTheAnswerAndStopsAtAFaultyRecord) {
    LogCapture log;
    LevelList levels;
    const LevelDataParse parse = ProcessLevelData(
        Answer({LevelRecord(1, 10), LevelRecord(2, 10), LevelRecord(3, 20, {{5, "many"}}), LevelRecord(4, 20)}),
        levels);
    EXPECT_FALSE(parse.status.ok());
    EXPECT_EQ(parse.levelsTaken, 2);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1]->LevelID, 2);
    EXPECT_TRUE(log.Contains("Get Level Data Succeeded: head"));
    EXPECT_TRUE(log.Contains("Number of levels returned = 5"));
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("Level record 3: MovesTarget (field 5) is not a 32-bit integer: \"many\""));
}

TEST(LevelRecordsTest, AnswersWithoutRecords) {
    LevelList levels;
    std::vector<TopicData> topics;
    {
        LogCapture log;
        EXPECT_FALSE(ProcessLevelData(std::vector<std::string>{}, levels).status.ok());
        EXPECT_FALSE(GetLevelDataSuccess(std::vector<std::string>{}, 0, levels, topics).ok());
        EXPECT_EQ(log.CountLevel(Log::Level::Error), 2);
        EXPECT_FALSE(log.Contains("Get Level Data Succeeded"));
    }
    {
        LogCapture log;
        const LevelDataParse parse = ProcessLevelData(std::vector<std::string>{"only"}, levels);
        EXPECT_TRUE(parse.status.ok());
        EXPECT_EQ(parse.levelsTaken, 0);
        EXPECT_TRUE(log.Contains("Number of levels returned = 1"));
    }
    {
        // The server form still runs its later steps on an empty list.
        LogCapture log;
        auto index = GetLevelDataSuccess(std::vector<std::string>{"only"}, 5, levels, topics);
        ASSERT_TRUE(index.ok());
        EXPECT_EQ(*index, 0);
        EXPECT_TRUE(log.Contains("LevelIndex = 0"));
    }
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(topics.empty());
}

TEST(LevelRecordsTest, ServerFormBuildsTopicsAndFindsTheLoadedLevel) {
    const auto answer = Answer({LevelRecord(50, 1), LevelRecord(51, 1), LevelRecord(52, 2), LevelRecord(51, 2)});
    LevelList levels;
    std::vector<TopicData> topics;
    LogCapture log;
    auto index = GetLevelDataSuccess(answer, 51, levels, topics);
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(*index, 1);  // the first level with the identifier
    EXPECT_TRUE(log.Contains("LevelIndex = 1"));
    EXPECT_EQ(levels[0]->LevelFilename, "Turn-2");
    EXPECT_EQ(topics, (std::vector<TopicData>{{2, 2, 0, 0}, {2, 2, 0, 2}}));

    LevelList again;
    std::vector<TopicData> againTopics;
    EXPECT_EQ(*GetLevelDataSuccess(answer, 999, again, againTopics), 0);
}

TEST(LevelRecordsTest, ServerFormStopsBeforeTopicsAtAFaultyRecord) {
    LevelList levels;
    std::vector<TopicData> topics;
    LogCapture log;
    auto index = GetLevelDataSuccess(Answer({LevelRecord(50, 1), LevelRecord(51, 1, {}, 10)}), 50, levels, topics);
    EXPECT_FALSE(index.ok());
    EXPECT_NE(index.error().find("Level record 2 has only 10 of its 18 fields"), std::string::npos);
    EXPECT_EQ(levels.size(), 1u);
    EXPECT_TRUE(topics.empty());
    EXPECT_FALSE(log.Contains("LevelIndex ="));
}

TEST(LevelRecordsTest, LoadingIntoAFilledListReplacesIt) {
    auto held = std::make_shared<LevelProgress>();
    held->LevelID = 7;
    LevelList levels = {held};
    std::vector<TopicData> topics = {{1, 1, 0, 0}};
    LogCapture log;
    ASSERT_TRUE(GetLevelDataSuccess(Answer({LevelRecord(1, 1)}), 1, levels, topics).ok());
    EXPECT_EQ(log.CountLevel(Log::Level::Warning), 2);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->LevelID, 1);
    EXPECT_EQ(topics, (std::vector<TopicData>{{1, 1, 0, 0}}));
    // A screen that still holds the old record keeps a valid one.
    EXPECT_EQ(held->LevelID, 7);
}

}  // namespace zimbly

namespace zimbly {

TEST(LevelRecordsTest, TheGuessFlagIsTakenWhenGivenAndOtherwiseTheFirstTopicsAsk) {
    struct Case {
        std::string field18;  // "-" leaves the record at its 18 fields
        std::optional<bool> flag;
    };
    const Case cases[] = {{"-", std::nullopt}, {"1", true}, {"0", false}, {"yes", std::nullopt}, {"2", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field18);
        const std::string withoutExtra = c.field18 == "-" ? LevelRecord(1, 10) : LevelRecord(1, 10) + "|" + c.field18;
        auto level = ParseLevelRecord(withoutExtra, LevelRecordForm::Server);
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_EQ(level->PredictStop, c.flag);
    }

    // Unsaid, the first two topics of a course ask and later ones do not; a said flag wins.
    LevelList levels;
    ASSERT_TRUE(ProcessLevelData(Answer({LevelRecord(1, 10), LevelRecord(2, 20), LevelRecord(3, 30),
                                         LevelRecord(4, 10) + "|0", LevelRecord(5, 40) + "|1"}),
                                 levels)
                    .status);
    std::vector<bool> asks;
    for (const auto& level : levels) asks.push_back(AsksToPredictStop(*level));
    EXPECT_EQ(asks, (std::vector<bool>{true, true, false, false, true}));
}

}  // namespace zimbly
