// The goal a level scene shows before the run, on every built-in level.

#include "tests/execution/LevelRunTest.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "scoring/DisplayLevelGoal.h"

#include <filesystem>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

CanvasRect RectOf(const GameObject& object) { return object.GetComponent<RectTransform>()->CanvasBounds(); }

using LevelSceneGoalTest = LevelRunTest;

TEST_F(LevelSceneGoalTest, EveryBuiltInLevelShowsItsGoalInPicturesClearOfTheControls) {
    int debugging = 0;
    int levels = 0;
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::string_view text : *course) {
            Result<LevelProgress> record = ParseLevelRecord(text, LevelRecordForm::Sampler);
            if (!record) continue;
            Result<std::string> path = LevelFilePathForScene(kLevels.string(), record->LevelFilename);
            if (!path || !std::filesystem::exists(*path)) continue;
            SCOPED_TRACE(record->LevelFilename);
            LevelSceneOptions options;
            options.levelFile = *path;
            options.level = std::make_shared<LevelProgress>(*record);
            Open(options);
            platform.Step();
            ++levels;

            GameObject* goal = engine().Find("Level Goal");
            ASSERT_TRUE(goal);
            auto textOf = [&](const char* name) {
                GameObject* item = goal->Find(name);
                return item ? item->GetComponent<Text>()->text : std::string("(none)");
            };
            EXPECT_TRUE(goal->Find("Flag"));
            const int coins = manager().NumberOfStarsOnLevel();
            const int diamonds = manager().NumberOfDiamondsOnLevel();
            EXPECT_EQ(textOf("Coin Count"), coins > 0 ? "x" + std::to_string(coins) : "(none)");
            EXPECT_EQ(textOf("Diamond Count"), diamonds > 0 ? "x" + std::to_string(diamonds) : "(none)");
            EXPECT_EQ(textOf("Blocks Count"), std::to_string(record->MovesTarget));
            const bool fix = record->TopicName.find("Debugging") == 0;
            debugging += fix;
            EXPECT_EQ(textOf("Fix Text"), fix ? DisplayLevelGoal::fixText : "(none)");

            // In the row of the box titles, between the undo buttons and whatever stands right of it.
            const CanvasRect strip = RectOf(*goal);
            EXPECT_GT(strip.Width(), 40);
            for (const char* other : {"Title Program", "Title Function", "Undo Button", "Redo Button", "Program",
                                      "Function", "Show Variable c", "Show Solution Button", "Left Helper",
                                      "Right Helper", "Previous Level Button", "Skip Previous Button"}) {
                GameObject* object = engine().Find(other);
                if (object) {
                    EXPECT_FALSE(strip.Overlaps(RectOf(*object))) << other;
                }
            }
            for (RectTransform* item : goal->GetComponentsInChildren<RectTransform>()) {
                EXPECT_LE(RectOf(item->gameObject()).right, strip.right) << item->gameObject().name;
            }
        }
    }
    EXPECT_GT(levels, 30);
    EXPECT_EQ(debugging, 8);
}

}  // namespace
}  // namespace zimbly::testing
