// The result popup's words, read aloud: by its speaker button, and as it appears when the player
// chose reading aloud.
#include "tests/execution/LevelRunTest.h"

#include "engine/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "game_state/SamplerChooseCourse.h"
#include "scoring/LevelCompletePopup.h"
#include "tests/engine/PointerScript.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

class ResultPopupVoiceTest : public LevelRunTest {
protected:
    void SetUp() override {
        LevelRunTest::SetUp();
        platform.UseTemporaryDataFolder();
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        auto& button = engine().ActiveScene().CreateObject("Course")->AddComponent<SamplerChooseCourse>();
        button.course = SamplerChooseCourse::Course::Easy;
        button.GoToLevelSelect();
        platform.Step();
    }
    // The easy course's first level with its official program, run from the drawn run button.
    void WinTheFirstLevel() {
        manager().SetLevelIndex(1);
        LevelSceneOptions options;
        options.level = manager().GetActiveLevelProgress();
        options.levelFile = kLevels / (options.level->LevelFilename + ".level");
        options.program = options.level->OfficialSolution;
        Open(options);
        platform.speech().Clear();
        mouse.Tap(CentreOf(engine().Find("Execute Button")));
        ASSERT_TRUE(RunToEnd(60));
        ASSERT_TRUE(platform.RunUntil([&] { return Popup() && Popup()->HasFinishedOpening(); }, 8));
        platform.StepFrames(2);
    }
    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    LevelCompletePopup* Popup() { return engine().FindObjectOfType<LevelCompletePopup>(); }
    PointerScript mouse{platform};
};

const char* const kWinWords = "superb! You found an optimal solution, using 4 commands!";

TEST_F(ResultPopupVoiceTest, TheResultIsReadWhenItsSpeakerIsTapped) {
    WinTheFirstLevel();
    EXPECT_TRUE(platform.speech().Spoken().empty());
    GameObject* speaker = Popup()->gameObject().Find("Speaker Button");
    ASSERT_TRUE(speaker);
    mouse.Tap(CentreOf(speaker));
    EXPECT_EQ(platform.speech().Texts(), std::vector<std::string>{kWinWords});
}

TEST_F(ResultPopupVoiceTest, WithReadingAloudTheResultIsReadAsThePopupAppears) {
    Preferences::Current().readAloud = true;
    WinTheFirstLevel();
    // The level's own words when it opened were cleared; then only the result, once.
    ASSERT_EQ(platform.speech().Texts(), std::vector<std::string>{kWinWords});
    // Read while the popup grows, not before the run ended.
    EXPECT_GT(platform.speech().Spoken()[0].frame, 60);
}

}  // namespace
}  // namespace zimbly::testing
