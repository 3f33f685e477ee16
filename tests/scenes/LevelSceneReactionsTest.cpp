// What the cat feels about a run, in the real level scene, pressed through the pointer: its
// reaction and bubble for each way a run goes wrong, its celebration at the flag, and the hint
// button after three failed runs. (The "Saved!" panel's place: LevelSceneCompletionTest.)
#include "scenes/LevelSceneReactions.h"

#include "tests/engine/PointerScript.h"
#include "tests/execution/LevelRunTest.h"

#include "engine/render/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/FailedRuns.h"
#include "execution/HintButton.h"
#include "presentation/CatModel.h"
#include "scoring/CatBubble.h"
#include "scoring/RunReactions.h"

namespace zimbly::testing {
namespace {

class LevelSceneReactionsTest : public LevelRunTest {
protected:
    Vector2 Centre(std::string_view name) {
        GameObject* object = engine().Find(name);
        EXPECT_TRUE(object) << name;
        return object ? object->GetComponent<RectTransform>()->CanvasBounds().Centre() : Vector2{};
    }
    void Tap(std::string_view name) { mouse.Tap(Centre(name)); }
    // The run button pressed, and frames until the run has ended.
    bool PressRunAndWait() {
        Tap("Execute Button");
        return RunToEnd();
    }
    CatBubble& bubble() { return On<CatBubble>("Cat Bubble"); }
    HintButton& hint() { return On<HintButton>("Hint Button"); }
    int Reaction() { return robot().anim->GetInteger(CatModel::reactionParameter); }
    int FailedHere() { return FailedRuns::Current().Of(engine().ActiveSceneName()); }
    CanvasRect Bounds(std::string_view name) { return engine().Find(name)->GetComponent<RectTransform>()->CanvasBounds(); }
    // The visible part of the canvas.
    CanvasRect Screen() {
        const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
        const Vector2 low = space.ToCanvas({0, 0});
        const Vector2 high = space.ToCanvas({static_cast<float>(engine().ScreenWidth()), static_cast<float>(engine().ScreenHeight())});
        return {low.x, high.x, low.y, high.y};
    }
    void ExpectBubbleClearOfTheControls() {
        const CanvasRect b = Bounds("Cat Bubble");
        const CanvasRect screen = Screen();
        EXPECT_TRUE(b.left >= screen.left && b.right <= screen.right && b.bottom >= screen.bottom && b.top <= screen.top);
        for (const char* control : {"Execute Button", "Step Button", "Reset Button", "Speed Button", "Hint Button"}) {
            EXPECT_FALSE(b.Overlaps(Bounds(control))) << control;
        }
    }

    PointerScript mouse{platform};
};

// Level texts for the table: the cat starts facing North.
const char* const kIntoTheWater =
    "board\n"
    "F..\n"
    "...\n"
    ".^.\n"
    "box water at 0 -1 0 size 9 0.6 9 colour 4A90D9\n";
const char* const kOffTheEdge =
    "board\n"
    "F..\n"
    "...\n"
    ".^.\n";
const char* const kHole =
    "board\n"
    "F.-\n"
    ".O.\n"
    ".^.\n";
const char* const kWall =
    "board\n"
    "F#.\n"
    ".^.\n";
const char* const kDiamond =
    "board\n"
    "F.-\n"
    ".d.\n"
    ".^.\n";
const char* const kFlagAhead =
    "board\n"
    "...\n"
    ".F.\n"
    "...\n"
    ".^.\n";

struct Failure {
    const char* what;
    const char* level;
    const char* program;
    const char* words;
    int markedBlock;  // in the Program box
    int reaction;
};

TEST_F(LevelSceneReactionsTest, EachWayARunGoesWrongHasItsReactionItsWordsAndItsBlock) {
    const Failure failures[] = {
        {"water", kIntoTheWater, "Program=W,1,W,1,W,1-Function=", "Splash! I fell in the water!", 2, CatModel::fall},
        {"edge", kOffTheEdge, "Program=R,1,W,1,W,1-Function=", "Whoa! I fell off the edge!", 2, CatModel::fall},
        {"hole", kHole, "Program=W,1-Function=", "Oops! I fell in a hole!", 0, CatModel::fall},
        {"no coin", kOffTheEdge, "Program=W,1,P,1-Function=", "There is no coin here!", 1, CatModel::shrug},
        {"other kind", kDiamond, "Program=W,1,P,1-Function=", "That is a diamond, not a coin!", 1, CatModel::shrug},
        {"wall", kWall, "Program=W,1,L,1-Function=", "Ouch! A wall is in my way!", 0, CatModel::shrug},
        {"past", kFlagAhead, "Program=W,1,W,1,W,1-Function=", "I walked past the flag!", 2, CatModel::shrug},
        {"short", kFlagAhead, "Program=W,1-Function=", "I didn't reach the flag.", 0, CatModel::shrug},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        Open(failure.level, failure.program);
        const int before = FailedHere();
        ASSERT_TRUE(PressRunAndWait());
        EXPECT_TRUE(bubble().IsShown());
        EXPECT_EQ(bubble().Words(), failure.words);
        EXPECT_EQ(bubble().MarkedBlock(), CommandAt(program(), failure.markedBlock));
        EXPECT_EQ(Reaction(), failure.reaction);
        EXPECT_EQ(FailedHere(), before + 1);
        ExpectBubbleClearOfTheControls();
        // The press that resets the run takes the bubble and the reaction away.
        Tap("Execute Button");
        EXPECT_FALSE(bubble().IsShown());
        EXPECT_EQ(Reaction(), CatModel::none);
    }
}

TEST_F(LevelSceneReactionsTest, AWallIsFeltAtOnceAndTheRunStillCountsOnlyIfItEndsOffTheFlag) {
    // Bumps into the wall, then goes round it to the flag: a bump, then a celebration.
    Open(kWall, "Program=W,1,L,1,W,1,R,1,W,1-Function=");
    Tap("Execute Button");
    ASSERT_TRUE(platform.RunUntil([this] { return robot().wallBumps > 0; }, 10));
    platform.Step();
    EXPECT_EQ(Reaction(), CatModel::bump);
    EXPECT_EQ(bubble().Words(), RunReactions::Words(RunReactions::Outcome::BumpedWall));
    EXPECT_EQ(bubble().MarkedBlock(), CommandAt(program(), 0));
    // The bump is over within the pause after the blocked step.
    platform.RunUntil([this] { return Reaction() != CatModel::bump; }, 1);
    EXPECT_EQ(Reaction(), CatModel::none);
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(bubble().IsShown());
    EXPECT_EQ(Reaction(), CatModel::celebrate);
    EXPECT_EQ(FailedHere(), 0);
}

TEST_F(LevelSceneReactionsTest, TheHintButtonComesAfterThreeFailedRunsAndStaysWhenTheLevelIsLoadedAgain) {
    auto level = std::make_shared<LevelProgress>();
    level->OfficialSolution = "Program=W,1,W,1-Function=";
    Open(kFlagAhead, "Program=W,1,R,1-Function=", level);
    // Nothing of the hint shows before it is earned, not even the word's label.
    EXPECT_FALSE(engine().Find("Hint Mark")->Find("Text")->GetComponent<Image>()->Enabled());
    for (int run = 1; run <= 3; ++run) {
        EXPECT_FALSE(hint().IsShown()) << run;
        ASSERT_TRUE(PressRunAndWait());
        platform.Step();
        if (run < 3) Tap("Execute Button");  // back to the start for the next run
    }
    EXPECT_TRUE(hint().IsShown());
    // A tap where the button is not drawn yet (before) did nothing; now it lights the Right Turn.
    Tap("Hint Button");
    EXPECT_EQ(hint().LitBlock(), CommandAt(program(), 1));
    GameObject* word = engine().Find("Hint Mark")->Find("Text");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->GetComponent<Text>()->text, HintButton::changeText);
    EXPECT_TRUE(word->GetComponent<Text>()->Enabled());
    // The reload button rebuilds the level; the count, and so the button, stay.
    Tap("Reset Button");
    platform.Step();
    EXPECT_TRUE(hint().IsShown());
}

struct HintCase {
    const char* what;
    const char* child;
    const char* official;
    ProgramHint::Kind kind;
    int litBlock;  // in the Program box; -1: the palette's block of `missing`
    const char* missing;
};

TEST_F(LevelSceneReactionsTest, TheHintLightsTheFirstBlockThatLeavesTheOfficialStepsOrTheMissingOne) {
    const HintCase cases[] = {
        {"a wrong turn", "Program=W,1,W,1,L,1,W,1-Function=", "Program=W,1,W,1,R,1,W,1-Function=", ProgramHint::Kind::Wrong, 2, nullptr},
        // Three passes where two were wanted: the loop's count, not the body that was right.
        {"a loop's count", "Program=D,W,1,3,R,1-Function=", "Program=W,1,W,1,R,1-Function=", ProgramHint::Kind::Wrong, 0, nullptr},
        {"the body's first pass", "Program=D,W,1,L,1,2-Function=", "Program=W,1,R,1,W,1,R,1-Function=", ProgramHint::Kind::Wrong, -2, nullptr},
        {"a second call", "Program=F,1,F,1-Function=W,1,W,1", "Program=F,1,R,1-Function=W,1,W,1", ProgramHint::Kind::Wrong, 1, nullptr},
        {"one too many", "Program=W,1,W,1,W,1-Function=", "Program=W,1,W,1-Function=", ProgramHint::Kind::Wrong, 2, nullptr},
        {"stopped short", "Program=W,1-Function=", "Program=W,1,R,1-Function=", ProgramHint::Kind::Missing, -1, "Right Turn Command"},
        {"the same steps", "Program=D,W,1,2-Function=", "Program=W,1,W,1-Function=", ProgramHint::Kind::None, -1, nullptr},
        {"a coin both ways", "Program=C,0,W,1-Function=", "Program=P,1,W,1-Function=", ProgramHint::Kind::None, -1, nullptr},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto level = std::make_shared<LevelProgress>();
        level->OfficialSolution = c.official;
        Open(kOffTheEdge, c.child, level);
        for (int i = 0; i < FailedRuns::hintAfter; ++i) FailedRuns::Current().Add(engine().ActiveSceneName());
        platform.Step();
        Tap("Hint Button");
        EXPECT_EQ(hint().LastHint().kind, c.kind);
        if (c.litBlock >= 0) {
            EXPECT_EQ(hint().LitBlock(), CommandAt(program(), c.litBlock));
        }
        // -2: the Left Turn inside the loop at the Program box's first place.
        if (c.litBlock == -2) {
            EXPECT_EQ(hint().LitBlock(), CommandAt(program(), 0)->Child(1));
        }
        if (c.missing) {
            EXPECT_EQ(hint().LitBlock(), engine().Find("Commands")->Find(c.missing));
        }
        // An edit takes the light away.
        if (hint().LitBlock() && c.kind == ProgramHint::Kind::Wrong) {
            program().gameObject().Child(0)->SetParent(nullptr, false);
            platform.Step();
            EXPECT_EQ(hint().LitBlock(), nullptr);
        }
    }
}

}  // namespace
}  // namespace zimbly::testing
