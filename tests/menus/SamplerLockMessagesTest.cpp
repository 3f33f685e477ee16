// What the Sampler level select says about its padlocks, tapped where they are drawn.

#include "menus/SamplerLockMessages.h"

#include "engine/ui/RectTransform.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "scenes/GameScenes.h"
#include "tests/engine/PointerScript.h"
#include "tests/menus/MenuTestScene.h"

namespace zimbly {
namespace {

using testing::MenuTest;
using testing::TopicSpec;

class SamplerLockMessagesTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RegisterGameScenes(engine());
    }
    void Open(std::vector<std::vector<int>> scores) {
        std::vector<TopicSpec> topics;
        const char* names[] = {"Sequencing - Movement", "Sequencing - Rotation", "Loops"};
        for (std::size_t t = 0; t < scores.size(); ++t) {
            topics.push_back({.name = names[t], .scores = scores[t], .enabled = t == 0});
        }
        UseCourse(topics);
        manager().LevelProgressList()[1]->Enabled = true;
        engine().LoadScene(SceneNames::SamplerLevelSelect);
        platform.StepFrames(3);
    }
    GameObject* Find(const char* name) { return engine().Find(name); }
    Vector2 CentreOf(const char* name) { return Find(name)->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    Vector2 Slot(int slot) { return CentreOf(("Level Button " + std::to_string(slot)).c_str()); }
    // The message shown, or "" while the panel is hidden.
    std::string Said() {
        GameObject* panel = Find("Lock Message");
        return panel ? panel->Find("Lock Message Text")->GetComponent<Text>()->text : "";
    }
    void NextSlide() {
        finger.Tap(CentreOf("Next Slide"));
        platform.Step();
    }

    testing::PointerScript finger{platform, 0};
};

TEST_F(SamplerLockMessagesTest, ATapOnAPadlockSaysWhichLevelToFinishFirstForAFewSeconds) {
    struct Case {
        std::vector<int> scores;
        int slot;
        const char* said;
    };
    // START played, levels 1 and 2 done: 4 is locked until 3 is finished. Two one-star results
    // with one allowed: the second is to be bettered. Nothing played yet: START comes first.
    const Case cases[] = {
        {{300, 300, 200, 0, 0}, 4, "Finish level 3 first!"},
        {{300, 100, 100, 0, 0}, 4, "Get 2 stars on level 2 first!"},
        {{0, 0, 0, 0, 0}, 3, "Press START first!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Open({c.scores, {0, 0, 0}});
        EXPECT_EQ(Said(), "");
        finger.Tap(Slot(c.slot));
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
        platform.RunSeconds(SamplerLockMessages::showSeconds + 0.1f);
        EXPECT_EQ(Said(), "");
    }
    // An open button still opens its level and says nothing.
    Open({{300, 300, 0, 0, 0}, {0, 0, 0}});
    finger.Tap(Slot(2));
    EXPECT_EQ(Said(), "");
    EXPECT_EQ(manager().LevelIndex(), 2);
}

TEST_F(SamplerLockMessagesTest, ALockedTopicSaysWhatOpensItWhileItIsShown) {
    Open({{300, 300, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(Said(), "");
    NextSlide();
    EXPECT_EQ(Said(), "Finish the Movement levels first!");
    platform.RunSeconds(SamplerLockMessages::showSeconds + 1);
    EXPECT_EQ(Said(), "Finish the Movement levels first!");
    finger.Tap(Slot(1));
    EXPECT_EQ(Said(), "Finish the Movement levels first!");
    // A name without a second part is taken whole.
    NextSlide();
    EXPECT_EQ(Said(), "Finish the Rotation levels first!");
    NextSlide();  // the certificate
    EXPECT_EQ(Said(), "");

    // Finished, but with two one-star levels where one is allowed.
    Open({{300, 100, 100}, {0, 0, 0}, {0, 0, 0}});
    NextSlide();
    EXPECT_EQ(Said(), "Get 2 stars on level 2 of Movement first!");
    const LevelList& levels = manager().LevelProgressList();
    EXPECT_EQ(SamplerLockMessages::LockedTopicMessage(levels, manager().TopicData(), 2, 1),
              "Finish the Rotation levels first!");
    EXPECT_EQ(SamplerLockMessages::LockedTopicMessage(levels, manager().TopicData(), 3, 1), "Finish the Loops levels first!");
}

}  // namespace
}  // namespace zimbly
