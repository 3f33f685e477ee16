#include "menus/SamplerSlideArrows.h"

#include "menus/MenuButton.h"
#include "menus/SceneNames.h"
#include "scenes/GameScenes.h"
#include "tests/menus/MenuTestScene.h"

namespace zimbly {
namespace {

class SamplerSlideArrowsTest : public testing::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RegisterGameScenes(engine());
    }
    // Which arrows the screen shows: "<", ">" or both.
    std::string Arrows() {
        return std::string(engine().Find("Previous Slide") ? "<" : "") + (engine().Find("Next Slide") ? ">" : "");
    }
};

TEST_F(SamplerSlideArrowsTest, AnArrowShowsOnlyWhereItLeadsSomewhere) {
    std::vector<testing::TopicSpec> topics(5, testing::TopicSpec{.scores = {0, 0, 0}, .enabled = true});
    UseCourse(topics);
    engine().LoadScene(SceneNames::SamplerLevelSelect);
    platform.StepFrames(2);
    EXPECT_EQ(Arrows(), ">") << "the first topic";

    engine().Find("Next Slide")->GetComponent<MenuButton>()->OnPointerClick();
    platform.Step();
    EXPECT_EQ(Arrows(), "<>");
    for (int slide = 2; slide <= 5; ++slide) {
        engine().Find("Next Slide")->GetComponent<MenuButton>()->OnPointerClick();
        platform.Step();
    }
    EXPECT_EQ(engine().FindObjectOfType<SamplerSlideArrows>()->menu->slideNumber, 5);
    EXPECT_EQ(Arrows(), "<") << "the certificate";
}

}  // namespace
}  // namespace zimbly
