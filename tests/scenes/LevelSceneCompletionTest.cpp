#include "scenes/LevelSceneCompletion.h"

#include "tests/execution/LevelRunTest.h"

#include "engine/ObjectRef.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "presentation/CatModel.h"
#include "tests/engine/PointerScript.h"
#include "game_state/SamplerChooseCourse.h"
#include "scoring/DisplayScore.h"
#include "scoring/LevelCompletePopup.h"
#include "scoring/LevelCompletePopupOpener.h"
#include "scoring/SamplerLevelCompleteDetector.h"
#include "scoring/SendDataPanel.h"
#include "world/LevelFileParser.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

// The level scene as the Sampler edition opens it: the course chosen on the course choice
// screen, then a level of it.
class LevelSceneCompletionTest : public LevelRunTest {
protected:
    void SetUp() override {
        LevelRunTest::SetUp();
        platform.UseTemporaryDataFolder();
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
    }
    void ChooseCourse(SamplerChooseCourse::Course course) {
        engine().LoadScene("Boot");
        platform.Step();
        auto& button = engine().ActiveScene().CreateObject("Course")->AddComponent<SamplerChooseCourse>();
        button.course = course;
        button.GoToLevelSelect();
        platform.Step();
        ASSERT_TRUE(manager().hasProgressLoaded);
    }
    // Opens the level at `position` of the loaded course with `programText` in its boxes.
    void OpenCourseLevel(int position, const std::string& programText) {
        manager().SetLevelIndex(position);
        LevelSceneOptions options;
        options.level = manager().GetActiveLevelProgress();
        options.levelFile = kLevels / (options.level->LevelFilename + ".level");
        options.program = programText;
        Open(options);
    }
    SamplerLevelCompleteDetector* Detector() { return engine().FindObjectOfType<SamplerLevelCompleteDetector>(); }
    // Runs the program with the run button pressed where it is drawn, until the popup is open.
    void RunToThePopup() {
        mouse.Tap(CentreOf(engine().Find("Execute Button")));
        ASSERT_TRUE(RunToEnd(60));
        ASSERT_TRUE(platform.RunUntil([&] { return Popup() && Popup()->HasFinishedOpening(); }, 8));
    }
    static Vector2 CentreOf(const GameObject* object) {
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    // The texts drawn on the screen, as the window shows them.
    std::vector<std::string> LabelsOnScreen() {
        UiList list;
        list.Build(engine(), engine().ScreenWidth(), engine().ScreenHeight());
        std::vector<std::string> labels;
        for (const UiItem& item : list.Items()) {
            if (item.kind != UiItem::Kind::Label) continue;
            bool inside = false;
            for (Vector2 corner : item.corners) {
                inside = inside || (corner.x >= 0 && corner.y >= 0 && corner.x <= engine().ScreenWidth() &&
                                    corner.y <= engine().ScreenHeight());
            }
            if (inside) labels.push_back(item.text);
        }
        return labels;
    }
    static bool Has(const std::vector<std::string>& labels, const std::string& text) {
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    }
    PointerScript mouse{platform};
    LevelCompletePopup* Popup() { return engine().FindObjectOfType<LevelCompletePopup>(); }
};

TEST_F(LevelSceneCompletionTest, TheSceneHasTheDetectorThePanelAndTheStarTotal) {
    Open(kOpenFloor, "Program=W,1-Function=");
    GameObject* finish = engine().FindWithTag(Tags::TileFinish);
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(finish->GetComponent<SamplerLevelCompleteDetector>(), nullptr);
    GameObject* panel = engine().Find("Send Data Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetComponent<LevelCompletePopupOpener>(), nullptr);
    EXPECT_FALSE(panel->GetComponent<SendDataPanel>()->IsInView());
    EXPECT_NE(engine().Find("Score Total")->GetComponent<DisplayScore>(), nullptr);
}

TEST_F(LevelSceneCompletionTest, EveryBuiltInLevelsOfficialProgramEarnsThreeStarsAndIsSaved) {
    int levelsPlayed = 0;
    for (auto course : {SamplerChooseCourse::Course::Easy, SamplerChooseCourse::Course::Hard}) {
        ChooseCourse(course);
        const LevelList levels = manager().LevelProgressList();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const LevelProgress& level = *levels[i];
            if (level.OfficialSolution.empty() || !std::filesystem::exists(kLevels / (level.LevelFilename + ".level"))) continue;
            SCOPED_TRACE(level.LevelFilename);
            OpenCourseLevel(static_cast<int>(i), level.OfficialSolution);
            run().ButtonClick();
            ASSERT_TRUE(RunToEnd(600));
            ASSERT_TRUE(platform.RunUntil([&] { return Popup() != nullptr; }, 5));
            EXPECT_EQ(Detector()->score, 300);
            EXPECT_EQ(Popup()->starRating, 3);
            EXPECT_EQ(levels[i]->Score, 300);
            auto saved = manager().LoadGame(SamplerChooseCourse::CourseName(course));
            ASSERT_TRUE(saved.ok() && saved->has_value());
            EXPECT_EQ((*saved)->progressList[i]->Score, 300);
            ++levelsPlayed;
        }
    }
    EXPECT_GT(levelsPlayed, 0);
}

TEST_F(LevelSceneCompletionTest, PassingOverTheFinishWhileTheProgramRunsIsNotAFinish) {
    ChooseCourse(SamplerChooseCourse::Course::Easy);
    // Forward-Demo: the finish is four tiles ahead on the top row. Onto it, then on to the West.
    const std::string past = "Program=W,1,W,1,W,1,W,1,L,1,W,1-Function=";
    OpenCourseLevel(1, past);
    run().ButtonClick();
    RunToEnd(60);
    platform.RunSeconds(4);
    EXPECT_FALSE(Detector()->isComplete);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(manager().GetActiveLevelProgress()->Score, 0);

    // Over it and back: the program ends on the tile, so the level is complete.
    OpenCourseLevel(1, "Program=W,1,W,1,W,1,W,1,L,1,W,1,R,1,R,1,W,1-Function=");
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd(60));
    ASSERT_TRUE(platform.RunUntil([&] { return Popup() != nullptr; }, 5));
    EXPECT_TRUE(Detector()->isComplete);
    EXPECT_EQ(Detector()->score, 200);
}

TEST_F(LevelSceneCompletionTest, TheCatCelebratesAtTheFlagAndSavedCoversNeitherItNorTheFlagTheSoonestThePopupMayCome) {
    ChooseCourse(SamplerChooseCourse::Course::Easy);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1024, 600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine().SetScreenSize(w, h);
        // Forward-Demo: the finish is four tiles ahead.
        OpenCourseLevel(1, "Program=W,1,W,1,W,1,W,1-Function=");
        const Vector3 flagTile = engine().FindWithTag(Tags::TileFinish)->transform.Position();
        run().ButtonClick();
        ASSERT_TRUE(platform.RunUntil([&] { return std::fabs(robot().transform().Position().z - flagTile.z) < 0.01f; }, 10));
        const double arrived = engine().TimeSinceStart();
        auto& panel = On<SendDataPanel>("Send Data Panel");
        ASSERT_TRUE(platform.RunUntil([&] { return panel.IsInView(); }, 5));
        EXPECT_EQ(panel.sendDataText->text, "Saved!");
        EXPECT_EQ(robot().anim->GetInteger(CatModel::reactionParameter), CatModel::celebrate);
        // The cat is 0.8 high on the tile; the flag stands in its North-West corner, 0.9 high.
        const CanvasRect saved = engine().Find("Send Data Panel")->GetComponent<RectTransform>()->CanvasBounds();
        const CanvasSpace space = CanvasSpace::ForScreen(w, h);
        for (Vector3 point : {flagTile, flagTile + Vector3{0, 0.8f, 0}, flagTile + Vector3{-0.4f, 0.9f, 0.4f},
                              flagTile + Vector3{-0.4f, 0, 0.4f}}) {
            const Vector3 pixel = Camera::main()->WorldToScreenPoint(point, w, h);
            EXPECT_FALSE(saved.Contains(space.ToCanvas({pixel.x, pixel.y}))) << point.x << " " << point.y << " " << point.z;
        }
        // The popup follows as soon as the pause after the last step and the popup's own wait allow.
        ASSERT_TRUE(platform.RunUntil([&] { return Popup() != nullptr; }, 10));
        EXPECT_LE(engine().TimeSinceStart() - arrived, 0.5 + 3 + 3.0 / 60);
    }
}

TEST_F(LevelSceneCompletionTest, AfterAgainOnAFirstWinTheLevelScreenShowsTheResultAndTheWayOn) {
    ChooseCourse(SamplerChooseCourse::Course::Easy);
    // Pickup-Demo, the Pick Up topic's first level, played for the first time.
    OpenCourseLevel(11, "Program=W,1,W,1,P,1,W,1-Function=");
    GameObject* nextLevel = nullptr;
    for (GameObject* child : engine().Find("Canvas")->Children()) {
        if (child->name == "Next Level Button") nextLevel = child;
    }
    ASSERT_TRUE(nextLevel);
    ObjectRef<GameObject> arrow(nextLevel);
    EXPECT_FALSE(nextLevel->ActiveSelf());
    RunToThePopup();
    mouse.Tap(CentreOf(Popup()->gameObject().Find("Try Again Button")));
    platform.RunSeconds(0.5f);
    ASSERT_EQ(Popup(), nullptr);
    ASSERT_TRUE(arrow && arrow->ActiveInHierarchy()) << "the way on shows without a reload";
    const Color gold = Color::FromBytes(254, 207, 88);
    for (const char* star : {"Previous Rating/Star 1", "Previous Rating/Star 2", "Previous Rating/Star 3"}) {
        EXPECT_EQ(engine().Find(std::string("Canvas/") + star)->GetComponent<Image>()->color, gold) << star;
    }
    EXPECT_EQ(engine().Find("Star Total Text")->GetComponent<Text>()->text, "3/60");
    // And the arrow, pressed where it is drawn, leads on.
    mouse.Tap(CentreOf(arrow.Get()));
    platform.StepFrames(3);
    EXPECT_EQ(manager().LevelIndex(), 12);
}

TEST_F(LevelSceneCompletionTest, KeepTryingNamesTheLevelByTheNumberTheChildSeesOnIt) {
    ChooseCourse(SamplerChooseCourse::Course::Easy);
    // "Level 1" of the Pick Up topic (after its introduction page) has one star; "Level 2" is
    // finished without its coins: one star too many.
    manager().LevelProgressList()[11]->Score = 100;
    OpenCourseLevel(12, "Program=W,1,W,1,W,1-Function=");
    ASSERT_EQ(manager().GetActiveLevelProgress()->LevelTitle, "Level 2");
    RunToThePopup();
    EXPECT_EQ(Popup()->ratingHeading->text, "KEEP TRYING!");
    EXPECT_EQ(Popup()->ratingVerdict->text,
              "You have too many 1 stars! Earn at least 2 stars on this level, or level 1, to unlock the next level.");
    mouse.Tap(CentreOf(Popup()->gameObject().Find("Try Again Button")));
    platform.RunSeconds(0.5f);
    // Too many one-star levels: the way on stays closed.
    EXPECT_EQ(engine().Find("Next Level Button"), nullptr);
}

TEST_F(LevelSceneCompletionTest, OnA4To3ScreenTheStatusPanelIsOnlySeenWhileItSpeaks) {
    engine().SetScreenSize(1024, 768);
    ChooseCourse(SamplerChooseCourse::Course::Easy);
    OpenCourseLevel(11, "Program=W,1,W,1,P,1,W,1-Function=");
    UiList list;
    list.Build(engine(), 1024, 768);
    const Color panelColour = Color::FromBytes(255, 255, 255, 235);
    for (const UiItem& item : list.Items()) {
        const bool onScreen = item.corners[0].y < 768 && item.corners[2].y > 0;
        EXPECT_FALSE(item.kind == UiItem::Kind::Panel && item.color == panelColour && onScreen &&
                     item.corners[1].x - item.corners[0].x > 370 * 0.8f - 1 && item.corners[1].x - item.corners[0].x < 390 * 0.8f)
            << "the resting panel is drawn as an empty box";
    }
    mouse.Tap(CentreOf(engine().Find("Execute Button")));
    ASSERT_TRUE(RunToEnd(60));
    ASSERT_TRUE(platform.RunUntil([&] { return Has(LabelsOnScreen(), "Saved!"); }, 3));
    platform.RunSeconds(1.5f);
    EXPECT_FALSE(Has(LabelsOnScreen(), "Saved!"));
    EXPECT_FALSE(Has(LabelsOnScreen(), "Saving data..."));
}

}  // namespace
}  // namespace zimbly::testing
