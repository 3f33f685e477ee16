// The two highlights: the tap target (ClickCommandBox) and the command being run (HighlightCommand).

#include "tests/editor/EditorTestScene.h"

#include "editor/ClickCommandBox.h"
#include "editor/HighlightCommand.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "game_state/GameTags.h"

namespace zimbly::testing {
namespace {

using HighlightCommandTest = EditorSceneTest;

Color ButtonColour(GameObject* element) { return element->Find("Button")->GetComponent<Image>()->color; }
Color OwnColour(GameObject* box) { return box->GetComponent<Image>()->color; }
bool Ringed(GameObject* element) { return element->GetComponent<Outline>()->Enabled(); }

TEST_F(HighlightCommandTest, TheTapTargetShowsItsHighlightAndGivesItBackExactly) {
    GameObject* loop = Add(program(), 'D');
    auto* tap = loop->GetComponent<ClickCommandBox>();
    const Color body = OwnColour(loop);
    const Color header = ButtonColour(loop);
    tap->SwitchOnHighlight();
    EXPECT_EQ(OwnColour(loop), tap->highlightColour);
    EXPECT_EQ(ButtonColour(loop), ClickCommandBox::buttonHighlightColour);
    EXPECT_NE(OwnColour(loop), body);
    // Every box's highlight goes at once, by message, as run control asks.
    program()->GetComponent<ClickCommandBox>()->SwitchOnHighlight();
    program()->SendMessage(Messages::SwitchOffHighlightAll);
    EXPECT_FALSE(tap->isHighlighted);
    EXPECT_FALSE(program()->GetComponent<ClickCommandBox>()->isHighlighted);
    EXPECT_EQ(OwnColour(loop), body);
    EXPECT_EQ(ButtonColour(loop), header);
}

TEST_F(HighlightCommandTest, TheRunningCommandLightsUpAndARunningBlockBecomesTheTapTarget) {
    GameObject* forward = Add(program(), 'W');
    GameObject* loop = Add(program(), 'H');
    const Color header = ButtonColour(forward);
    EXPECT_FALSE(Ringed(forward));
    forward->SendMessage(Messages::SwitchCommandHighlightOn);
    EXPECT_EQ(ButtonColour(forward), Color::White());
    EXPECT_TRUE(Ringed(forward));
    forward->SendMessage(Messages::SwitchCommandHighlightOff);
    EXPECT_EQ(ButtonColour(forward), header);
    EXPECT_FALSE(Ringed(forward));

    EXPECT_TRUE(loop->GetComponent<HighlightCommand>()->isAContainer);
    loop->GetComponent<HighlightCommand>()->SwitchCommandHighlightOn();
    EXPECT_TRUE(loop->GetComponent<ClickCommandBox>()->isHighlighted);
    EXPECT_TRUE(Ringed(loop));
    loop->GetComponent<HighlightCommand>()->SwitchCommandHighlightOff();
    EXPECT_FALSE(loop->GetComponent<ClickCommandBox>()->isHighlighted);
    EXPECT_FALSE(Ringed(loop));
    // The tap target alone does not ring a block: the ring marks the command being run.
    loop->GetComponent<ClickCommandBox>()->SwitchOnHighlight();
    EXPECT_FALSE(Ringed(loop));
}

}  // namespace
}  // namespace zimbly::testing
