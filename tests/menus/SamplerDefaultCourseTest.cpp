#include "menus/SamplerDefaultCourse.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "scenes/GameScenes.h"
#include "tests/menus/MenuTestScene.h"

namespace zimbly {
namespace {

class SamplerDefaultCourseTest : public testing::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RegisterGameScenes(engine());
    }
    void OpenLevelSelect() {
        engine().LoadScene(SceneNames::SamplerLevelSelect);
        platform.StepFrames(2);
    }
    std::string TextOf(const char* name) { return engine().Find(name)->GetComponent<Text>()->text; }
};

TEST_F(SamplerDefaultCourseTest, WithoutACourseTheLevelSelectShowsTheEasyCourseWithItsSaveFile) {
    ASSERT_FALSE(manager().hasProgressLoaded);
    OpenLevelSelect();
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    EXPECT_TRUE(manager().hasProgressLoaded);
    EXPECT_EQ(manager().LevelProgressList().size(), 25u);
    EXPECT_EQ(TextOf("LevelsText"), "Sequencing - Movement");
    EXPECT_EQ(TextOf("Star Total Text"), "0/60");
    EXPECT_EQ(engine().Find("Canvas/Level Buttons/Slide1/Level Button 0/Number")->GetComponent<Text>()->text, "START");
}

TEST_F(SamplerDefaultCourseTest, ACourseAlreadyLoadedIsKept) {
    UseCourse({testing::TopicSpec{.name = "Own - Topic", .scores = {0, 300, 0}, .enabled = true}});
    OpenLevelSelect();
    EXPECT_EQ(manager().LevelProgressList().size(), 3u);
    EXPECT_EQ(TextOf("LevelsText"), "Own - Topic");
}

TEST_F(SamplerDefaultCourseTest, AnUnreadableSaveFileLeadsBackToTheCourseChoiceAndStaysAsItIs) {
    ASSERT_TRUE(WriteFileAtomic(GameManager::SaveFilePath("easy"), "not a save file"));
    LogCapture log;
    OpenLevelSelect();
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerSplash);
    EXPECT_TRUE(log.Contains("the easy course cannot be opened"));
    EXPECT_EQ(*ReadFile(GameManager::SaveFilePath("easy")), "not a save file");
}

}  // namespace
}  // namespace zimbly
