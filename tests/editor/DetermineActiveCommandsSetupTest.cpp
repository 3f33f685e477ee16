// Each level's editor set-up by the palette (DetermineActiveCommandsSetup.cpp), in the headless
// level scene.

#include "tests/editor/GestureTestScene.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerRaycaster.h"

namespace zimbly::testing {
namespace {

using LevelSetupTest = GestureTest;
INSTANTIATE_TEST_SUITE_P(Mouse, LevelSetupTest, ::testing::Values(-1));

std::shared_ptr<LevelProgress> Level(const char* commands, const char* start = "", const char* player = "") {
    auto level = std::make_shared<LevelProgress>();
    level->LevelFilename = "Sampler-Test";
    level->Commands = commands;
    level->StartSolution = start;
    level->PlayerSolution = player;
    return level;
}

float WidthOf(const GameObject* object) { return object->GetComponent<RectTransform>()->Width(); }

// The letters of the palette's shown elements, in order.
std::string Offered(GameObject* palette) {
    std::string letters;
    for (GameObject* element : palette->Children()) {
        if (element->ActiveSelf()) letters += DetermineActiveCommands::PaletteLetter(element->name);
    }
    return letters;
}

TEST(PaletteWidthTest, FollowsTheNumberOfCommandsOffered) {
    const std::pair<std::optional<size_t>, float> cases[] = {
        {std::nullopt, 1500}, {0, 1500}, {1, 500}, {5, 500}, {6, 800}, {7, 800}, {8, 1000},
        {9, 1000}, {10, 1200}, {17, 1200}, {18, 1500}, {40, 1500},
    };
    for (const auto& [entries, width] : cases) EXPECT_EQ(DetermineActiveCommands::PaletteWidth(entries), width);
    EXPECT_EQ(DetermineActiveCommands::PaletteLetter("Left Turn Command12"), "L");
    EXPECT_EQ(DetermineActiveCommands::PaletteLetter("Turn 180 Command"), "T");
    EXPECT_EQ(DetermineActiveCommands::PaletteLetter("For Loop Var Command"), "M");
    EXPECT_EQ(DetermineActiveCommands::PaletteLetter("Decoration"), "");
}

TEST_P(LevelSetupTest, ALevelOfferingWalksTurnsAndPickupsHasNoFunctionBoxAndAWiderProgramBox) {
    const float programWidth = WidthOf(program());
    const float titleWidth = WidthOf(engine().Find("Title Program"));
    OpenLevel(Level("W,L,R,P"));
    EXPECT_EQ(Offered(palette()), "WLRP");
    for (GameObject* element : palette()->Children()) {
        const bool offered = element->ActiveSelf();
        const CanvasGroup* group = element->GetComponent<CanvasGroup>();
        EXPECT_EQ(group->interactable, offered) << element->name;
        EXPECT_EQ(group->blocksRaycasts, offered) << element->name;
    }
    EXPECT_FALSE(function());
    EXPECT_FALSE(engine().Find("Title Function"));
    EXPECT_FALSE(manager().IsFunctionActive());
    EXPECT_EQ(BoxOf(program()).maxCommands, 18);
    EXPECT_FLOAT_EQ(WidthOf(program()), programWidth * 1.48f);
    EXPECT_FLOAT_EQ(WidthOf(engine().Find("Title Program")), titleWidth * 1.48f);
    EXPECT_EQ(WidthOf(palette()), 500);

    // The offered commands stand in the first cells, and a tap on one of them adds it.
    TapPalette('P');
    EXPECT_EQ(ProgramText(), "Program=P,1-Function=");
    // Where the hidden commands stood, taps find nothing of the palette.
    for (const RaycastResult& hit : PointerRaycaster::RaycastAll(engine(), {-630 + 8 * 70, 350 - 44})) {
        EXPECT_FALSE(hit.gameObject->IsChildOf(*palette())) << hit.gameObject->name;
    }
}

TEST_P(LevelSetupTest, TheOfferedCommandsDecideTheBoxesAndNoTurnSignStandsBesideTheWorld) {
    struct Case {
        const char* commands;
        const char* offered;
        bool functionBox;
        int capacity;
    };
    const Case cases[] = {
        {"W,R,F", "WRF", true, 12},
        {"W,F", "WF", true, 12},
        // A loop but no Function: the Program box keeps 12 moves and its width.
        {"W,L,D", "WLD", false, 12},
        {"W,U", "WU", false, 12},
        {"W,L", "WL", false, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        OpenLevel(nullptr);
        const float programWidth = WidthOf(program());
        OpenLevel(Level(c.commands));
        EXPECT_EQ(Offered(palette()), c.offered);
        // Beside the world stands nothing that looks like a control and does nothing.
        EXPECT_FALSE(engine().Find("Left Helper"));
        EXPECT_FALSE(engine().Find("Right Helper"));
        EXPECT_EQ(function() != nullptr, c.functionBox);
        EXPECT_EQ(BoxOf(program()).maxCommands, c.capacity);
        EXPECT_FLOAT_EQ(WidthOf(program()), c.capacity == 18 ? programWidth * 1.48f : programWidth);
    }
}

TEST_P(LevelSetupTest, ThePlayersProgramReplacesTheStartProgramUnlessItIsEmpty) {
    OpenLevel(Level("", "Program=W,1-Function=L,1", "Program=D,R,1,3-Function=T,1"));
    EXPECT_EQ(ProgramText(), "Program=D,R,1,3-Function=T,1");
    OpenLevel(Level("", "Program=W,1-Function=L,1", ""));
    EXPECT_EQ(ProgramText(), "Program=W,1-Function=L,1");
    // Without a list every command is offered, the Function box stays and the palette has all
    // the room the scene gives it.
    EXPECT_EQ(Offered(palette()), "WLRTCGPFMDUBNIESAXYH");
    EXPECT_EQ(WidthOf(palette()), LevelEditorLayout::paletteColumns * LevelEditorLayout::paletteCell);
}

TEST_P(LevelSetupTest, TheCounterDisplayStaysWhenACounterIsOfferedOrUsed) {
    struct Case {
        const char* commands;
        const char* start;
        bool kept;
    };
    const Case cases[] = {
        {"W,S", "Program=W,1-Function=", true},  // offered, though the start program has none
        {"W,A", "", true},
        {"W,L", "Program=W,1-Function=", false},
        {"W,L,D,M", "Program=D,L,1,2-Function=", false},
        {"W,X", "Program=X,2,W,1-Function=", true},  // d's commands are named "Var" as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commands) + " " + c.start);
        OpenLevel(Level(c.commands, c.start));
        EXPECT_EQ(engine().Find("Show Variable c") != nullptr, c.kept);
    }
}

TEST_P(LevelSetupTest, AnUnreadableStoredProgramStillLeavesAUsableEditor) {
    LogCapture log;
    OpenLevel(Level("W,L,D,S", "", "Program=D,L,1,2,Q,1-Function="));
    EXPECT_TRUE(log.Contains("could be read only in part"));
    EXPECT_FALSE(reader().startReading.Complete());
    // What could be read is there, laid out; the rest of the set-up ran.
    EXPECT_EQ(ProgramText(), "Program=D,L,1,2-Function=");
    EXPECT_EQ(WidthOf(program()->Child(0)), 66 + 66 + 2);
    EXPECT_EQ(WidthOf(palette()), 500);
    EXPECT_TRUE(engine().Find("Show Variable c"));
    TapPalette('W');
    EXPECT_EQ(ProgramText(), "Program=D,L,1,2,W,1-Function=");
}

TEST_P(LevelSetupTest, APaletteElementThatIsNoCommandIsLoggedAndDisabled) {
    OpenLevel(Level("W,F"));
    GameObject* stray = engine().ActiveScene().CreateObject("Decoration", palette());
    stray->AddComponent<RectTransform>();
    auto& group = stray->AddComponent<CanvasGroup>();
    LogCapture log;
    reader().SetupPalette();
    EXPECT_TRUE(log.Contains("\"Decoration\""));
    EXPECT_FALSE(stray->ActiveSelf());
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);
}

}  // namespace
}  // namespace zimbly::testing
