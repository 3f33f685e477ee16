#include "menus/SamplerLevelSelectMenu.h"

#include "engine/ui/Image.h"
#include "game_state/Helpers.h"
#include "menus/MenuButton.h"
#include "menus/SceneNames.h"
#include "menus/SelectScene.h"
#include "scenes/GameScenes.h"
#include "tests/menus/MenuTestScene.h"

namespace zimbly {
namespace {

using testing::MenuTest;
using testing::TopicSpec;

// The real "SamplerLevelSelect" scene over a made-up course of five topics of five levels.
class SamplerLevelSelectMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RegisterGameScenes(engine());
    }
    void UseScores(std::vector<std::vector<int>> scores) {
        const char* colours[] = {"D1E7C1", "F6E2BC", "F7E8BB", "BCD1C7", "2D103B"};
        std::vector<TopicSpec> topics;
        for (std::size_t t = 0; t < scores.size(); ++t) {
            topics.push_back({.name = "Topic " + std::to_string(t) + " - Part", .colour = colours[t % 5],
                              .scores = scores[t], .enabled = t == 0});
        }
        UseCourse(topics);
        // The course table enables the first two levels.
        manager().LevelProgressList()[1]->Enabled = true;
    }
    void OpenMenu() {
        engine().LoadScene(SceneNames::SamplerLevelSelect);
        platform.StepFrames(2);
        menu = engine().FindObjectOfType<SamplerLevelSelectMenu>();
        if (!menu) menu = FindHidden();
    }
    SamplerLevelSelectMenu* FindHidden() {
        for (GameObject* root : engine().ActiveScene().RootObjects()) {
            if (auto* found = root->GetComponentInChildren<SamplerLevelSelectMenu>(true)) return found;
        }
        return nullptr;
    }
    GameObject& Slot(int slot) {
        return *menu->gameObject().Find("Slide1/Level Button " + std::to_string(slot));
    }
    // How a slot reads: "START", a number, "locked" or "hidden", with its stars ("***", "*-" ...)
    // and "!" for the next level to play.
    std::string Read(int slot) {
        GameObject& button = Slot(slot);
        if (!button.ActiveSelf()) return "hidden";
        if (button.Child(5)->ActiveSelf()) {
            EXPECT_FALSE(button.GetComponent<SelectScene>()->Enabled());
            EXPECT_EQ(button.Child(0)->GetComponent<Image>()->color, menu->colour_circle_disabled);
            return "locked";
        }
        EXPECT_TRUE(button.GetComponent<SelectScene>()->Enabled());
        std::string text = button.Child(4)->GetComponent<Text>()->text;
        bool next = button.Child(0)->GetComponent<Image>()->color == menu->colour_circle_highlight;
        EXPECT_EQ(button.Child(4)->GetComponent<Text>()->color, next ? Color::White() : menu->colour_text_default);
        if (button.Child(1)->ActiveSelf()) {
            text += " ";
            for (int star = 1; star <= 3; ++star) {
                Color colour = button.Child(star)->GetComponent<Image>()->color;
                text += colour == menu->colour_star ? "*" : colour == (next ? menu->colour_unplayed : menu->colour_no_star) ? "-" : "?";
            }
        }
        return text + (next ? "!" : "");
    }
    std::vector<std::string> ReadRow() {
        std::vector<std::string> row;
        for (int slot = 0; slot < 5; ++slot) row.push_back(Read(slot));
        return row;
    }
    std::string LevelsText() { return engine().ActiveScene().Find("LevelsText")->GetComponent<Text>()->text; }
    bool BackgroundShown(int slide) {
        return menu->backgroundChooser->backgroundList[static_cast<std::size_t>(slide)]->ActiveSelf();
    }

    SamplerLevelSelectMenu* menu = nullptr;
    std::vector<int> fresh = {0, 0, 0, 0, 0};
};

using Row = std::vector<std::string>;

TEST_F(SamplerLevelSelectMenuTest, AFreshCourseOpensOnStartWithEverythingAfterItLocked) {
    UseScores({fresh, fresh, fresh, fresh, fresh});
    OpenMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->hasInitialised);
    EXPECT_EQ(menu->slideNumber, 0);
    EXPECT_EQ(menu->maxSlideNumber, 6);
    EXPECT_EQ(ReadRow(), (Row{"START!", "locked", "locked", "locked", "locked"}));
    EXPECT_EQ(LevelsText(), "Topic 0 - Part");
    EXPECT_TRUE(BackgroundShown(0));
    EXPECT_FALSE(BackgroundShown(4));
}

TEST_F(SamplerLevelSelectMenuTest, StarsNumbersAndTheNextLevelToPlay) {
    UseScores({{0, 300, 200, 100, 0}, fresh, fresh, fresh, fresh});
    manager().SetLevelIndex(2);
    OpenMenu();
    EXPECT_EQ(ReadRow(), (Row{"START", "1 ***", "2 **-", "3 *--", "4 ---!"}));

    // A second one-star result is one too many for the allowance of 1: that level is replayed.
    manager().LevelProgressList()[2]->Score = 100;
    OpenMenu();
    EXPECT_EQ(ReadRow(), (Row{"START", "1 ***", "2 *--", "3 *--!", "locked"}));
}

TEST_F(SamplerLevelSelectMenuTest, TheNextTopicOpensOnceTheLastLevelHasAResult) {
    UseScores({{0, 300, 300, 300, 0}, fresh, fresh, fresh, fresh});
    OpenMenu();
    menu->DisplayNextSlide();
    EXPECT_EQ(menu->slideNumber, 1);
    EXPECT_EQ(ReadRow(), (Row{"locked", "locked", "locked", "locked", "locked"}));

    // Scoring the last level opens the next topic on the next visit.
    manager().LevelProgressList()[4]->Score = 200;
    OpenMenu();
    menu->DisplayNextSlide();
    EXPECT_TRUE(manager().LevelProgressList()[5]->Enabled);
    EXPECT_EQ(ReadRow(), (Row{"START!", "locked", "locked", "locked", "locked"}));
    EXPECT_TRUE(BackgroundShown(1));
    EXPECT_FALSE(BackgroundShown(0));
}

TEST_F(SamplerLevelSelectMenuTest, TooManyOneStarResultsKeepTheNextTopicLocked) {
    UseScores({{0, 100, 100, 300, 300}, fresh, fresh, fresh, fresh});
    OpenMenu();
    EXPECT_FALSE(manager().LevelProgressList()[5]->Enabled);
    manager().LevelProgressList()[2]->Score = 200;
    OpenMenu();
    EXPECT_TRUE(manager().LevelProgressList()[5]->Enabled);
}

TEST_F(SamplerLevelSelectMenuTest, TheCertificateAfterTheLastLevelIsShownOnce) {
    std::vector<int> done = {0, 300, 300, 300, 300};
    UseScores({done, done, done, done, done});
    manager().SetLevelIndex(24);
    manager().shouldShowCertificate = true;
    OpenMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->slideNumber, 5);
    EXPECT_EQ(menu->certificateHeading->text, "Congratulations!");
    EXPECT_EQ(menu->certificateMessage->text, "You completed Zimbly - Sampler");
    EXPECT_FALSE(manager().shouldShowCertificate);
    EXPECT_FALSE(menu->gameObject().ActiveSelf());  // no level buttons on the certificate
    EXPECT_EQ(LevelsText(), "");
    EXPECT_TRUE(BackgroundShown(5));
    EXPECT_EQ(Helpers::ColorToHex(manager().BackgroundColour()), "F2ADB7");

    platform.audio().Clear();
    menu->DisplayNextSlide();  // the last slide: nothing, not even a cue
    EXPECT_EQ(menu->slideNumber, 5);
    EXPECT_TRUE(platform.audio().Plays().empty());

    menu->DisplayPreviousSlide();
    EXPECT_EQ(menu->slideNumber, 4);
    EXPECT_TRUE(menu->gameObject().ActiveSelf());
    EXPECT_EQ(ReadRow(), (Row{"START", "1 ***", "2 ***", "3 ***", "4 ***"}));
    menu->DisplayNextSlide();
    EXPECT_EQ(menu->certificateHeading->text, "Certificate");
    EXPECT_EQ(menu->certificateMessage->text, "Zimbly - Sampler");
    EXPECT_EQ(platform.audio().Plays().size(), 2u);
}

TEST_F(SamplerLevelSelectMenuTest, PagingStopsAtTheFirstSlideAndTextsFollowTheBackground) {
    UseScores({fresh, fresh, fresh, fresh, fresh});
    OpenMenu();
    platform.audio().Clear();
    menu->DisplayPreviousSlide();
    EXPECT_EQ(menu->slideNumber, 0);
    EXPECT_TRUE(platform.audio().Plays().empty());
    Text& heading = *engine().ActiveScene().Find("LevelsText")->GetComponent<Text>();
    EXPECT_EQ(heading.color, Color::FromBytes(0, 0, 0, 153));  // pale green: dark text
    for (int i = 0; i < 4; ++i) menu->DisplayNextSlide();
    EXPECT_EQ(heading.color, Color::White());  // the night of topic 4
    platform.Step();  // the arrows follow the slide in the next frame (a tap needs one anyway)
    engine().Find("Previous Slide")->GetComponent<MenuButton>()->OnPointerClick();
    EXPECT_EQ(menu->slideNumber, 3);
}

TEST_F(SamplerLevelSelectMenuTest, AnOpenLevelButtonOpensItsLevelAndALockedOneNothing) {
    engine().Scenes().Register("Sampler-Level-2", [](Scene&) {});
    UseScores({{0, 300, 0, 0, 0}, fresh, fresh, fresh, fresh});
    OpenMenu();
    Slot(3).GetComponent<MenuButton>()->OnPointerClick();
    platform.Step();
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    Slot(2).GetComponent<MenuButton>()->OnPointerClick();
    EXPECT_EQ(manager().LevelIndex(), 2);
    platform.StepFrames(2);  // the loading scene, then the level
    EXPECT_EQ(engine().ActiveSceneName(), "Sampler-Level-2");
}

TEST(SamplerUnlockTopicsTest, ComparesEachLevelWithTheOneBefore) {
    auto level = [](int topic, int score) {
        auto record = std::make_shared<LevelProgress>();
        record->TopicIndex = topic;
        record->Score = score;
        return record;
    };
    // One-star results on an introduction page do not count; the active topic page is opened.
    LevelList levels = {level(0, 0), level(0, 100), level(0, 300), level(1, 100), level(1, 200),
                        level(2, 0),  level(2, 0),   level(3, 0)};
    SamplerLevelSelectMenu::UnlockTopics(levels, 1, 7);
    std::vector<bool> enabled;
    for (const auto& l : levels) enabled.push_back(l->Enabled);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, true, true, false, true}));
}

}  // namespace
}  // namespace zimbly
