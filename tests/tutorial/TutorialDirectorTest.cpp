#include "tutorial/TutorialDirector.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "game_state/SamplerChooseCourse.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompletePopup.h"
#include "sound/SoundPlayer.h"
#include "world/LevelFileParser.h"
#include "tests/support/GameStart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";
// The recorder's frame time.
constexpr float kFrameTime = 1.0f / 30;
constexpr float kLongestVideo = 40;

// A level of a built-in course opened as the game opens it (the course loaded, the level made the
// active one, its real scene built), with a director added to the scene once it has started.
class TutorialDirectorTest : public ::testing::Test {
protected:
    // False (with a failure) when the level cannot be opened. Each level gets an engine of its own.
    // `officialProgram` replaces the record's official program, `playerProgram` gives the player
    // an earlier program of the level, which the boxes start with.
    bool Open(SamplerChooseCourse::Course course, int levelId, std::string officialProgram = "", std::string playerProgram = "") {
        director = nullptr;
        platform.reset();
        platform = std::make_unique<HeadlessPlatform>();
        platform->UseTemporaryDataFolder();
        RegisterLoaderTemplates(engine());
        engine().Scenes().Register("Splash", [course](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            scene.CreateObject("Course")->AddComponent<SamplerChooseCourse>().course = course;
        });
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        engine().LoadScene("Splash");
        engine().Step(kFrameTime);
        engine().FindObjectOfType<SamplerChooseCourse>()->GoToLevelSelect();
        engine().Step(kFrameTime);
        GameManager& manager = *GameManager::instance;
        const LevelList& levels = manager.LevelProgressList();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (levels[i]->LevelID == levelId) manager.SetLevelIndex(static_cast<int>(i));
        }
        std::shared_ptr<LevelProgress> level = manager.GetActiveLevelProgress();
        if (!level || level->LevelID != levelId) {
            ADD_FAILURE() << "no level " << levelId;
            return false;
        }
        if (!officialProgram.empty()) level->OfficialSolution = officialProgram;
        if (!playerProgram.empty()) level->PlayerSolution = playerProgram;
        LevelSceneOptions options;
        options.levelFile = kLevels / (level->LevelFilename + ".level");
        options.level = level;
        engine().Scenes().Register(level->LevelFilename, [options](Scene& scene) { BuildLevelScene(scene, options); });
        engine().LoadScene(level->LevelFilename);
        engine().Step(kFrameTime);
        director = &engine().ActiveScene().CreateObject("Tutorial Director")->AddComponent<TutorialDirector>();
        official = level->OfficialSolution;
        return true;
    }

    // Frames of the recorder until the director is done; the game seconds it took.
    double Play(float maxSeconds = 90) {
        const double started = engine().TimeSinceStart();
        while (!director->Finished() && !director->Failed() && engine().TimeSinceStart() - started < maxSeconds) {
            engine().Step(kFrameTime);
            // The boxes are read while they still hold the program: the popup's next-level
            // control is never pressed, but read them before the run moves anything on.
            if (!director->PointerDown() && Ran() && entered.empty()) entered = ProgramText();
        }
        return engine().TimeSinceStart() - started;
    }

    bool Ran() {
        for (FinishDetector* detector : engine().FindObjectsOfType<FinishDetector>()) {
            if (detector->isComplete) return true;
        }
        return false;
    }

    std::string ProgramText() {
        auto text = [this](const char* box) {
            GameObject* object = engine().Find(box);
            return object ? object->GetComponent<CommandBox>()->GetCommandString() : std::string();
        };
        return "Program=" + text("Program") + "-Function=" + text("Function");
    }

    Engine& engine() { return platform->engine(); }

    std::unique_ptr<HeadlessPlatform> platform;
    TutorialDirector* director = nullptr;
    std::string official;
    std::string entered;
};

TEST_F(TutorialDirectorTest, EntersTheOfficialProgramThroughTheEditorRunsItToTheResultWithinTheVideosLength) {
    struct Case {
        const char* what;
        SamplerChooseCourse::Course course;
        int levelId;
    };
    const Case cases[] = {
        {"plain", SamplerChooseCourse::Course::Easy, 132},
        {"a turn", SamplerChooseCourse::Course::Easy, 142},
        {"a loop with a count", SamplerChooseCourse::Course::Easy, 212},
        {"two loops and a turn, at the fast speed", SamplerChooseCourse::Course::Hard, 372},
        {"a function with a start program", SamplerChooseCourse::Course::Hard, 282},
        {"a debug level's wrong start program", SamplerChooseCourse::Course::Easy, 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(c.course, c.levelId));
        LogCapture log;
        const double seconds = Play();
        EXPECT_TRUE(director->Finished()) << director->Error();
        EXPECT_EQ(director->Error(), "");
        EXPECT_EQ(entered, official);
        EXPECT_TRUE(Ran());
        EXPECT_TRUE(engine().FindObjectOfType<LevelCompletePopup>());
        EXPECT_LT(seconds, kLongestVideo);
        EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
        entered.clear();
    }
}

TEST_F(TutorialDirectorTest, FillsBlocksInsideBlocksAndClearsAWrongProgramFromBothBoxes) {
    struct Case {
        const char* what;
        SamplerChooseCourse::Course course;
        int levelId;
        const char* official;
        const char* player;
    };
    const Case cases[] = {
        // Six steps forward as two times three: a loop carried into a loop's body.
        {"a loop in a loop", SamplerChooseCourse::Course::Hard, 273, "Program=D,D,W,1,3,2-Function=", ""},
        // Nothing of the player's program starts the official one: every command is dragged out
        // of both boxes, and a loop goes into the Function box.
        {"a wrong program in both boxes", SamplerChooseCourse::Course::Hard, 380, "",
         "Program=D,W,1,L,1,3,W,1-Function=W,1,T,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(c.course, c.levelId, c.official, c.player));
        Play();
        EXPECT_TRUE(director->Finished()) << director->Error();
        EXPECT_EQ(entered, official);
        EXPECT_TRUE(engine().FindObjectOfType<LevelCompletePopup>());
        entered.clear();
    }
}

TEST_F(TutorialDirectorTest, EndsWithAReasonWhenAGestureOrTheRunGoesWrong) {
    struct Case {
        const char* official;
        const char* reason;
    };
    const Case cases[] = {
        // The palette of this level offers the forward command only.
        {"Program=W,1,T,1-Function=", "the palette shows no \"Turn 180\""},
        {"Program=W,1-Function=W,1", "no Function box"},
        // The box takes 18 moves on a level without loops and functions: the last drop is refused.
        {"Program=W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1-Function=",
         "to land there"},
        {"Program=W,1-Function=", "without taking the cat to the finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.official);
        ASSERT_TRUE(Open(SamplerChooseCourse::Course::Easy, 132, c.official));
        LogCapture log;
        Play();
        EXPECT_FALSE(director->Finished());
        EXPECT_THAT(director->Error(), ::testing::HasSubstr(c.reason));
        EXPECT_TRUE(log.Contains(c.reason));
        // The pointer lets go, so the editor is not left in the middle of a drag.
        EXPECT_FALSE(director->PointerDown());
    }
}

}  // namespace
}  // namespace zimbly::testing
