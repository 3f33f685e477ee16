#include "game_state/LevelRecords.h"

#include "engine/Assert.h"
#include "engine/Log.h"
#include "game_state/RecordText.h"

#include <optional>

namespace zimbly {

namespace {

constexpr size_t levelRecordFields = 18;
constexpr std::string_view samplerScenePrefix = "Sampler-";

// Field positions of a level record.
enum LevelField : size_t {
    fieldLevelID = 0,
    fieldTopicID = 1,
    fieldScene = 2,
    fieldTitle = 3,
    fieldDescription = 4,
    fieldMovesTarget = 5,
    fieldCommands = 6,
    fieldStartSolution = 7,
    fieldTopicName = 8,
    fieldOfficialSolution = 9,
    fieldEnabled = 10,
    fieldCourseID = 11,
    fieldCamera = 12,
    fieldTopicColor = 13,
    fieldTopicColor2 = 14,
    fieldTopicColorGround = 15,
    fieldLayout = 16,
    fieldNormal = 17,
    // Optional: courses and servers from before it send 18 fields.
    fieldPredictStop = 18,
};

// A flag is set exactly when its field is the integer 1. Data that is not an integer at all
// (say "true") also reads as unset, but is worth a warning to whoever wrote the course.
// Names a record in messages: its element in the answer, when known. Built only for a message.
std::string Where(size_t position) {
    return position == 0 ? "Level record" : "Level record " + std::to_string(position);
}

bool ParseFlag(std::string_view field, const char* name, size_t position) {
    const std::optional<int> value = RecordText::ParseInt(field);
    if (!value) {
        Log::Warning(Where(position) + ": " + name + " is not an integer, read as 0: " + RecordText::Quote(field));
    }
    return value == 1;
}

Result<LevelProgress> ParseLevelRecordAt(std::string_view record, LevelRecordForm form, size_t position) {
    const std::vector<std::string_view> fields = RecordText::SplitFields(record);
    if (fields.size() < levelRecordFields) {
        return Result<LevelProgress>::Failure(Where(position) + " has only " + std::to_string(fields.size()) +
                                              " of its " + std::to_string(levelRecordFields) + " fields");
    }

    LevelProgress level;
    level.Enabled = ParseFlag(fields[fieldEnabled], "the enabled flag (field 10)", position);
    level.Normal = ParseFlag(fields[fieldNormal], "the normal flag (field 17)", position);
    if (fields.size() > fieldPredictStop) {
        const std::optional<int> predict = RecordText::ParseInt(fields[fieldPredictStop]);
        if (predict == 0 || predict == 1) level.PredictStop = predict == 1;
    }

    // The integer fields, read one after the other so that the first bad one is the one reported.
    struct IntField {
        size_t position;
        const char* name;
        int LevelProgress::*member;
    };
    static constexpr IntField intFields[] = {
        {fieldTopicID, "TopicID", &LevelProgress::TopicID},
        {fieldLevelID, "LevelID", &LevelProgress::LevelID},
        {fieldMovesTarget, "MovesTarget", &LevelProgress::MovesTarget},
        {fieldCourseID, "CourseID", &LevelProgress::CourseID},
        {fieldCamera, "Camera", &LevelProgress::Camera},
        {fieldLayout, "Layout", &LevelProgress::Layout},
    };
    for (const IntField& f : intFields) {
        const std::optional<int> value = RecordText::ParseInt(fields[f.position]);
        if (!value) {
            return Result<LevelProgress>::Failure(Where(position) + ": " + f.name + " (field " +
                                                  std::to_string(f.position) + ") is not a 32-bit integer: " +
                                                  RecordText::Quote(fields[f.position]));
        }
        level.*f.member = *value;
    }

    level.LevelFilename = form == LevelRecordForm::Sampler
                              ? std::string(samplerScenePrefix) + std::string(fields[fieldScene])
                              : std::string(fields[fieldScene]);
    level.LevelTitle = fields[fieldTitle];
    level.LevelDescription = fields[fieldDescription];
    level.Commands = fields[fieldCommands];
    level.StartSolution = fields[fieldStartSolution];
    level.TopicName = fields[fieldTopicName];
    level.OfficialSolution = fields[fieldOfficialSolution];
    level.TopicColor = fields[fieldTopicColor];
    level.TopicColor2 = fields[fieldTopicColor2];
    level.TopicColorGround = fields[fieldTopicColorGround];
    return level;
}

template <typename Text>
std::optional<LevelDataParse> StartLevelList(std::span<const Text> datas) {
    if (datas.empty()) {
        Log::Error("Level data: the answer holds no element, not even element 0; nothing parsed");
        return LevelDataParse{0, Status::Failure("empty level list answer")};
    }
    Log::Info("Get Level Data Succeeded: " + std::string(datas[0]));
    Log::Info("Number of levels returned = " + std::to_string(datas.size()));
    return std::nullopt;
}

void DropOldLevels(LevelList& levelProgressList) {
    if (!levelProgressList.empty()) {
        Log::Warning("Level data: the level list still held " + std::to_string(levelProgressList.size()) +
                     " levels; they are replaced by the new course");
        levelProgressList.clear();
    }
}

// Appends the records from element 1 on, numbering topic runs as it goes.
template <typename Text>
LevelDataParse ParseRecords(std::span<const Text> datas, LevelRecordForm form, LevelList& levelProgressList) {
    LevelDataParse parse;
    int topicCounter = -1;
    // Empty until the first record, so that the first record always opens topic 0 whatever its
    // TopicID (a sentinel TopicID would leave a record with that identifier at topic -1).
    std::optional<int> rememberedTopicID;
    for (size_t i = 1; i < datas.size(); ++i) {
        Result<LevelProgress> level = ParseLevelRecordAt(datas[i], form, i);
        if (!level) {
            Log::Error(level.error() + "; the level list stops before it with " +
                       std::to_string(parse.levelsTaken) + " levels");
            parse.status = Status::Failure(level.error());
            return parse;
        }
        if (level->TopicID != rememberedTopicID) ++topicCounter;
        level->TopicIndex = topicCounter;
        rememberedTopicID = level->TopicID;
        levelProgressList.push_back(std::make_shared<LevelProgress>(std::move(*level)));
        ++parse.levelsTaken;
    }
    return parse;
}

template <typename Text>
LevelDataParse ProcessLevelDataImpl(std::span<const Text> datas, LevelList& levelProgressList) {
    if (auto failed = StartLevelList(datas)) return *failed;
    DropOldLevels(levelProgressList);
    return ParseRecords(datas, LevelRecordForm::Sampler, levelProgressList);
}

template <typename Text>
Result<int> GetLevelDataSuccessImpl(std::span<const Text> datas, int loadedLevelId, LevelList& levelProgressList,
                                    std::vector<TopicData>& topicData) {
    if (auto failed = StartLevelList(datas)) return Result<int>::Failure(failed->status.error());
    DropOldLevels(levelProgressList);
    if (!topicData.empty()) {
        Log::Warning("Level data: the topic list still held " + std::to_string(topicData.size()) +
                     " topics; they are replaced by the new course");
        topicData.clear();
    }
    const LevelDataParse parse = ParseRecords(datas, LevelRecordForm::Server, levelProgressList);
    if (!parse.status) return Result<int>::Failure(parse.status.error());

    CreateTopicData(levelProgressList, topicData);
    int levelIndex = 0;
    for (size_t i = 0; i < levelProgressList.size(); ++i) {
        if (levelProgressList[i]->LevelID == loadedLevelId) {
            levelIndex = static_cast<int>(i);
            break;
        }
    }
    Log::Info("LevelIndex = " + std::to_string(levelIndex));
    return levelIndex;
}

}  // namespace

Result<LevelProgress> ParseLevelRecord(std::string_view record, LevelRecordForm form) {
    return ParseLevelRecordAt(record, form, 0);
}

LevelDataParse ProcessLevelData(std::span<const std::string_view> datas, LevelList& levelProgressList) {
    return ProcessLevelDataImpl(datas, levelProgressList);
}

LevelDataParse ProcessLevelData(std::span<const std::string> datas, LevelList& levelProgressList) {
    return ProcessLevelDataImpl(datas, levelProgressList);
}

Result<int> GetLevelDataSuccess(std::span<const std::string> datas, int loadedLevelId, LevelList& levelProgressList,
                                std::vector<TopicData>& topicData) {
    return GetLevelDataSuccessImpl(datas, loadedLevelId, levelProgressList, topicData);
}

Result<int> GetLevelDataSuccess(std::span<const std::string_view> datas, int loadedLevelId,
                                LevelList& levelProgressList, std::vector<TopicData>& topicData) {
    return GetLevelDataSuccessImpl(datas, loadedLevelId, levelProgressList, topicData);
}

void CreateTopicData(const LevelList& levelProgressList, std::vector<TopicData>& topicData) {
    for (size_t start = 0; start < levelProgressList.size();) {
        ZIMBLY_ASSERT(levelProgressList[start] && "the level list holds only parsed levels, never null");
        const int topicIndex = levelProgressList[start]->TopicIndex;
        TopicData topic;
        topic.OffsetIndex = static_cast<int>(start);
        size_t end = start;
        for (; end < levelProgressList.size(); ++end) {
            const LevelProgress* level = levelProgressList[end].get();
            ZIMBLY_ASSERT(level && "the level list holds only parsed levels, never null");
            if (level->TopicIndex != topicIndex) break;
            ++(level->Normal ? topic.NumberOfNormalLevels : topic.NumberOfChallengeLevels);
        }
        topic.NumberOfLevels = topic.NumberOfNormalLevels + topic.NumberOfChallengeLevels;
        topicData.push_back(topic);
        start = end;
    }
}

}  // namespace zimbly
