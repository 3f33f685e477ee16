#include "game_state/SamplerChooseCourse.h"

#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The course choice screen with its two buttons, and a level select to arrive at.
class SamplerChooseCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        Engine& engine = platform.engine();
        testing::RegisterLoaderTemplates(engine);
        engine.Scenes().Register("SamplerSplash", [this](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            for (auto course : {SamplerChooseCourse::Course::Easy, SamplerChooseCourse::Course::Hard}) {
                auto& button = scene.CreateObject(course == SamplerChooseCourse::Course::Easy ? "Easy" : "Hard")
                                   ->AddComponent<SamplerChooseCourse>();
                button.course = course;
                button.showProblem = [this](std::string_view text) { shownProblem = text; };
            }
        });
        engine.Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        engine.LoadScene("SamplerSplash");
        platform.StepFrames(2);
    }
    // Presses a course button on the splash screen and lets the scene change happen.
    void Choose(const char* button) {
        if (platform.engine().ActiveSceneName() != "SamplerSplash") {
            platform.engine().LoadScene("SamplerSplash");
            platform.Step();
        }
        platform.engine().Find(button)->GetComponent<SamplerChooseCourse>()->GoToLevelSelect();
        platform.Step();
    }
    GameManager& manager() { return *GameManager::instance; }

    HeadlessPlatform platform;
    std::string shownProblem;
};

TEST_F(SamplerChooseCourseTest, FirstStartOfTheEasyCourse) {
    EXPECT_TRUE(manager().isSamplerVersion);
    LogCapture log;
    Choose("Easy");
    EXPECT_TRUE(log.Contains("No game saved!"));
    EXPECT_EQ(platform.engine().ActiveSceneName(), "SamplerLevelSelect");
    ASSERT_EQ(manager().LevelProgressList().size(), 25u);
    EXPECT_EQ(manager().TopicData().size(), 5u);
    EXPECT_EQ(manager().Points(), 0);
    EXPECT_TRUE(manager().LevelProgressList()[0]->Enabled);
    EXPECT_TRUE(manager().LevelProgressList()[1]->Enabled);
    EXPECT_FALSE(manager().LevelProgressList()[2]->Enabled);
    EXPECT_EQ(manager().NumberOfOneStarsAllowed(), 1);
    EXPECT_TRUE(manager().IsStudent());
    EXPECT_TRUE(manager().hasProgressLoaded);
    EXPECT_TRUE(manager().isLoggedIn);
    EXPECT_EQ(manager().courseName, "easy");
    EXPECT_EQ(platform.audio().Count("runCommand"), 1);
}

TEST_F(SamplerChooseCourseTest, ResultsComeBackForTheirCourseOnly) {
    Choose("Easy");
    auto level = manager().LevelProgressList()[2];
    level->Score = 200;
    level->PlayerSolution = "Program=W,1,W,1,W,1-Function=";
    manager().SetLevelIndex(2);
    ASSERT_TRUE(manager().SaveGame().ok());

    Choose("Hard");
    EXPECT_EQ(manager().Points(), 0);
    for (const auto& l : manager().LevelProgressList()) EXPECT_EQ(l->Score, 0);

    Choose("Easy");
    EXPECT_EQ(manager().LevelProgressList()[2]->Score, 200);
    EXPECT_EQ(manager().LevelProgressList()[2]->PlayerSolution, "Program=W,1,W,1,W,1-Function=");
    EXPECT_EQ(manager().Points(), 200);
    EXPECT_EQ(manager().LevelIndex(), 0);
}

TEST_F(SamplerChooseCourseTest, ASavedLevelThatIsNotInTheCourseIsLeftOut) {
    Choose("Easy");
    auto stranger = std::make_shared<LevelProgress>(*manager().LevelProgressList()[1]);
    stranger->LevelID = 99999;
    stranger->Score = 300;
    manager().LevelProgressList().push_back(stranger);
    ASSERT_TRUE(manager().SaveGame().ok());
    Choose("Easy");
    EXPECT_EQ(manager().LevelProgressList().size(), 25u);
    EXPECT_EQ(manager().Points(), 0);
}

TEST_F(SamplerChooseCourseTest, ADamagedSaveKeepsTheChildOnTheCourseChoice) {
    Choose("Easy");
    manager().LevelProgressList()[1]->Score = 300;
    ASSERT_TRUE(manager().SaveGame().ok());
    const auto path = GameManager::SaveFilePath("easy");
    std::string bytes = *ReadFile(path);
    ASSERT_TRUE(WriteFileAtomic(path, bytes.substr(0, 40)).ok());
    platform.engine().LoadScene("SamplerSplash");
    platform.Step();
    manager().hasProgressLoaded = false;

    LogCapture log;
    Choose("Easy");
    EXPECT_EQ(platform.engine().ActiveSceneName(), "SamplerSplash");
    EXPECT_EQ(shownProblem, SamplerChooseCourse::damagedSaveMessage);
    EXPECT_FALSE(manager().hasProgressLoaded);
    EXPECT_TRUE(manager().LevelProgressList().empty());
    EXPECT_GE(log.CountLevel(Log::Level::Error), 1);
    EXPECT_EQ(*ReadFile(path), bytes.substr(0, 40));  // never silently replaced

    manager().DeleteSaveGame("easy");
    manager().DeleteSaveGame("hard");
    Choose("Easy");
    EXPECT_EQ(platform.engine().ActiveSceneName(), "SamplerLevelSelect");
    EXPECT_EQ(manager().Points(), 0);
}

}  // namespace
}  // namespace zimbly
