#include "tests/execution/LevelRunTest.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sound/SoundClips.h"

#include <algorithm>

namespace zimbly::testing {
namespace {

using CommandBoxInterpreterTest = LevelRunTest;

// The open floor with the start on a white tile and a white path North of it up to z = -1.
const char* const kWhitePath =
    "legend s = white + start N\n"
    "board\n"
    "..F..\n"
    ".....\n"
    ".....\n"
    ".....\n"
    "..W..\n"
    "..W..\n"
    "..s..\n";

#define EXPECT_AT(tileX, tileZ)                  \
    do {                                         \
        EXPECT_FLOAT_EQ(RobotTile().x, (tileX)); \
        EXPECT_FLOAT_EQ(RobotTile().z, (tileZ)); \
    } while (false)

TEST_F(CommandBoxInterpreterTest, TheNextCommandIsIssuedInTheFrameTheRobotComesToRest) {
    Open(kOpenFloor, "Program=W,1,W,1-Function=");
    run().ButtonClick();
    // Whether the robot's pause had just ended, at the end of each frame.
    std::vector<bool> readyAtFrameEnd(1, false);
    int idleFrames = 0;
    while (issued.size() < 2 && engine().TimeSinceStart() < 10) {
        platform.Step();
        readyAtFrameEnd.push_back(robot().isReadyToMoveAgain);
        if (robot().IsStationary()) ++idleFrames;
    }
    ASSERT_EQ(IssuedLetters(), "WW");
    // Not one frame ends with the robot idle between the two, and the second starts the frame
    // after the first one's pause ended.
    EXPECT_EQ(idleFrames, 0);
    const int framesRun = static_cast<int>(readyAtFrameEnd.size()) - 1;
    const int secondFrame = framesRun - (engine().FrameCount() - issued[1].frame);
    EXPECT_TRUE(readyAtFrameEnd[static_cast<size_t>(secondFrame - 1)]);
    ASSERT_TRUE(RunToEnd());
    EXPECT_AT(0, -1);
    EXPECT_TRUE(program().IsComplete());
}

TEST_F(CommandBoxInterpreterTest, AForLoopRunsItsBodyAgainAHundredthOfASecondAfterEachPass) {
    Open(kOpenFloor, "Program=D,W,1,3-Function=");
    run().ButtonClick();
    std::vector<double> cameToRest;
    bool wasStationary = false;
    while (!Ended() && engine().TimeSinceStart() < 20) {
        platform.Step();
        const bool stationary = robot().IsStationary();
        if (stationary && !wasStationary) cameToRest.push_back(engine().TimeSinceStart());
        wasStationary = stationary;
    }
    ASSERT_TRUE(Ended());
    EXPECT_EQ(IssuedLetters(), "DWWW");
    EXPECT_EQ(issued[1].box, "For Loop Command");
    EXPECT_AT(0, 0);
    // The pass ends in the frame the robot comes to rest; the next starts once 0.01 s has passed,
    // at the first frame boundary after it.
    ASSERT_GE(cameToRest.size(), 2u);
    for (size_t pass = 1; pass < 3; ++pass) {
        const double gap = issued[pass + 1].time - cameToRest[pass - 1];
        EXPECT_GE(gap, 0.01) << pass;
        EXPECT_LE(gap, 0.01 + 2.0 / 60 + 1e-6) << pass;
    }
    EXPECT_TRUE(program().IsComplete());
}

TEST_F(CommandBoxInterpreterTest, AnIfRunsTheCommandsBeforeOrAfterItsElseByItsCondition) {
    struct Case {
        const char* level;
        const char* program;
        const char* issued;
        float z;
        char facing;
    };
    const Case cases[] = {
        // Not on a white tile: without an Else the If is one step that runs nothing.
        {kOpenFloor, "Program=I,W,1,2-Function=", "I", -3, 'N'},
        // With an Else it runs the Else marker and what follows it.
        {kOpenFloor, "Program=I,W,1,E,1,L,1,2,W,1-Function=", "IELW", -3, 'W'},
        // On a white tile the condition holds: it stops before its Else.
        {kWhitePath, "Program=I,W,1,E,1,L,1,2,W,1-Function=", "IWW", -1, 'N'},
        {kWhitePath, "Program=I,W,1,2,R,1-Function=", "IWR", -2, 'E'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Open(c.level, c.program);
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(IssuedLetters(), c.issued);
        EXPECT_FLOAT_EQ(RobotTile().z, c.z);
        EXPECT_EQ(Facing(), c.facing);
        EXPECT_TRUE(program().IsComplete());
    }
}

TEST_F(CommandBoxInterpreterTest, ConditionLoopsRunWhileOrUntilTheirConditionAtTheEndOfEachPass) {
    struct Case {
        const char* level;
        const char* program;
        const char* issued;
        float z;
    };
    const Case cases[] = {
        // Already on a white tile: the Repeat Until is skipped.
        {kWhitePath, "Program=U,W,1,2-Function=", "U", -3},
        // Until the robot stands on the finish.
        {kOpenFloor, "Program=U,W,1,0-Function=", "UWWWWWW", 3},
        // While it stands on a white tile: the third step leaves the path.
        {kWhitePath, "Program=H,W,1,2-Function=", "HWWW", 0},
        // Not on a white tile: the While Loop is skipped.
        {kOpenFloor, "Program=H,W,1,2,L,1-Function=", "HL", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Open(c.level, c.program);
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(IssuedLetters(), c.issued);
        EXPECT_FLOAT_EQ(RobotTile().z, c.z);
    }
}

TEST_F(CommandBoxInterpreterTest, AWhileLoopWhoseConditionNeverChangesRepeatsUntilThePlayerPauses) {
    Open(kWhitePath, "Program=H,L,1,2,W,1-Function=");
    LogCapture log;
    run().ButtonClick();
    platform.RunSeconds(10);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    const size_t turns = issued.size();
    // A quarter turn and its pause take a second.
    EXPECT_GE(turns, 9u);
    EXPECT_EQ(IssuedLetters().find('W'), std::string::npos);
    // Nothing is logged pass after pass.
    EXPECT_LE(log.Entries().size(), 2u);

    run().ButtonClick();
    ASSERT_TRUE(platform.RunUntil([this] { return robot().IsStationary(); }, 3));
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    platform.RunSeconds(3);
    EXPECT_LE(issued.size(), turns + 1);
    EXPECT_TRUE(robot().IsStationary());
    // Run again: the loop goes on where it stopped.
    run().ButtonClick();
    platform.RunSeconds(3);
    EXPECT_GT(issued.size(), turns + 1);
    EXPECT_EQ(IssuedLetters().find('W'), std::string::npos);
}

TEST_F(CommandBoxInterpreterTest, TheFunctionBoxRunsAsOftenAsTheCallSaysThenTheProgramGoesOn) {
    Open(kOpenFloor, "Program=F,1,L,1,F,1-Function=W,1");
    // Program texts do not keep a call's count; the element shows it.
    GameObject* parameter = CommandAt(program(), 0)->Find("Parameter");
    parameter->AddComponent<Text>().text = "2";
    ASSERT_EQ(program().GetParameter(0), 2);

    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "FWWLFW");
    EXPECT_EQ(issued[1].box, "Function");
    EXPECT_EQ(issued[3].box, "Program");
    EXPECT_AT(-1, -1);
    EXPECT_TRUE(function().IsComplete());
    EXPECT_TRUE(program().IsComplete());
    // The Function box hides its arrow when it is done, the Program box its own.
    EXPECT_LT(engine().Find("Function Indicator")->transform.Position().x, -999);
    EXPECT_LT(engine().Find("Program Indicator")->transform.Position().x, -999);
}

TEST_F(CommandBoxInterpreterTest, AFunctionThatCallsItselfReturnsToEachCallerThenTheProgramGoesOn) {
    struct Case {
        const char* program;
        const char* issued;
        float z;
        char facing;
    };
    const Case cases[] = {
        // The call inside an If LT c inside a loop: c counts the calls down to the If that fails.
        {"Program=S,3,F,1,R,1-Function=W,1,A,1,D,B,F,1,6,1", "SFWADBFWADBFWADBR", 0, 'E'},
        // The call in the Else of an If: the robot walks until it stands on the finish.
        {"Program=F,1,R,1-Function=W,1,I,E,1,F,1,0", "FWIEFWIEFWIEFWIEFWIEFWIR", 3, 'E'},
        // What follows the call runs as each call returns, innermost first.
        {"Program=S,4,F,1,L,1-Function=A,1,B,F,1,6,W,1", "SFABFABWWL", -1, 'W'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Open(kOpenFloor, c.program);
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd(30));
        EXPECT_EQ(IssuedLetters(), c.issued);
        EXPECT_AT(0, c.z);
        EXPECT_EQ(Facing(), c.facing);
        EXPECT_TRUE(program().IsComplete());
        EXPECT_EQ(function().NestedCallDepth(), 0);
    }
}

TEST_F(CommandBoxInterpreterTest, AFunctionThatNeverStopsCallingItselfEndsTheRunWithTheErrorCue) {
    // The editor refuses this placement; a stored program text can still hold it.
    Open(kOpenFloor, "Program=F,1,R,1-Function=F,1");
    for (int runs = 0; runs < 2; ++runs) {
        SCOPED_TRACE(runs);
        LogCapture log;
        issued.clear();
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd(10));
        // The first call, as many from inside as the bound lets through, and the one it refuses;
        // the R never runs.
        EXPECT_EQ(IssuedLetters(), std::string(CommandBox::kMaxFunctionCallDepth + 2, 'F'));
        EXPECT_FALSE(program().IsComplete());
        EXPECT_TRUE(log.Contains("calls itself more than"));
        EXPECT_EQ(engine().Find("Function Indicator")->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
        EXPECT_EQ(platform.audio().Count(ClipNames::collectError), runs + 1);
        // A reset and a second run meet the bound as deep as the first.
        run().ButtonClick();
    }
}

TEST_F(CommandBoxInterpreterTest, ACollectWithNothingUnderTheRobotEndsTheRunOnTheCollect) {
    Open(kOpenFloor, "Program=W,1,P,1,W,1-Function=");
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "WP");
    EXPECT_FALSE(program().IsComplete());
    EXPECT_EQ(program().currentStep, 1);
    EXPECT_FALSE(program().IsActive());
    EXPECT_EQ(engine().Find("Program Indicator")->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(platform.audio().Count(ClipNames::collectError), 1);
    EXPECT_AT(0, -2);
    // The arrow still points at the Collect, and a reset turns it white again.
    EXPECT_FLOAT_EQ(engine().Find("Program Indicator")->transform.Position().x, CommandAt(program(), 1)->transform.Position().x);
    run().ButtonClick();
    EXPECT_EQ(engine().Find("Program Indicator")->GetComponent<Image>()->color, Color::White());
    EXPECT_EQ(program().currentStep, 0);
}

TEST_F(CommandBoxInterpreterTest, TheCountersDecideTheBoundConditionsAndOutliveAReset) {
    struct Case {
        const char* program;
        const char* issued;
        int c;
        int d;
    };
    const Case cases[] = {
        {"Program=S,3,B,W,1,5-Function=", "SBW", 3, -1},
        {"Program=S,3,B,W,1,2-Function=", "SB", 3, -1},
        {"Program=S,2,A,4,B,W,1,6-Function=", "SAB", 6, -1},
        {"Program=X,4,N,W,1,5-Function=", "XNW", -1, 4},
        {"Program=X,4,Y,3,N,W,1,5-Function=", "XYN", -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Open(kOpenFloor, c.program);
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(IssuedLetters(), c.issued);
        if (c.c >= 0) {
            EXPECT_EQ(CommandBox::varC, c.c);
            EXPECT_EQ(engine().Find("Show Variable c")->Find("Text")->GetComponent<Text>()->text, "c = " + std::to_string(c.c));
        }
        if (c.d >= 0) {
            EXPECT_EQ(CommandBox::varD, c.d);
        }
        const int c0 = CommandBox::varC;
        const int d0 = CommandBox::varD;
        run().ButtonClick();  // reset
        EXPECT_EQ(CommandBox::varC, c0);
        EXPECT_EQ(CommandBox::varD, d0);
    }
}

TEST_F(CommandBoxInterpreterTest, AForLoopVarRepeatsByItsCounterAndSkipsACounterBelowOne) {
    struct Case {
        int c;
        size_t passes;
    };
    // 150 passes: a counted loop still counts down past 99.
    for (const Case& c : {Case{0, 0}, Case{-2, 0}, Case{3, 3}, Case{150, 150}}) {
        SCOPED_TRACE(c.c);
        Open(kOpenFloor, "Program=M,E,1,0,L,1-Function=");
        CommandBox::varC = c.c;
        run().ButtonClick();
        ASSERT_TRUE(RunToEnd(120));
        const std::string letters = IssuedLetters();
        EXPECT_EQ(static_cast<size_t>(std::count(letters.begin(), letters.end(), 'E')), c.passes);
        EXPECT_EQ(letters.back(), 'L');
    }
}

TEST_F(CommandBoxInterpreterTest, StepModeIssuesOneCommandAPressAndEndsOnlyOnThePressAfterTheLast) {
    Open(kOpenFloor, "Program=W,1,W,1-Function=");
    LogCapture log;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        step().ButtonClick();
        ASSERT_TRUE(FinishStep());
        EXPECT_FALSE(Ended());
        EXPECT_TRUE(robot().IsStationary());
        EXPECT_EQ(issued.size(), static_cast<size_t>(press));
        EXPECT_FLOAT_EQ(RobotTile().z, -3.0f + static_cast<float>(press));
        // The run button still offers to run; the boxes wait.
        EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
        EXPECT_FALSE(program().IsActive());
    }
    EXPECT_EQ(log.Count("Pausing now..."), 2);
    EXPECT_FALSE(program().IsComplete());
    step().ButtonClick();
    ASSERT_TRUE(FinishStep());
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(program().IsComplete());
    EXPECT_EQ(issued.size(), 2u);
    EXPECT_FALSE(step().IsInteractable());
    EXPECT_EQ(resetButton().mode, ResetOrReloadLevel::Mode::Reload);
}

TEST_F(CommandBoxInterpreterTest, StepModeEntersAndLeavesBlocksWithinOnePress) {
    Open(kOpenFloor, "Program=D,W,1,2,L,1-Function=");
    const std::vector<std::string> afterEachPress = {"DW", "DWW", "DWWL"};
    for (const std::string& expected : afterEachPress) {
        step().ButtonClick();
        ASSERT_TRUE(FinishStep());
        EXPECT_EQ(IssuedLetters(), expected);
    }
    EXPECT_FALSE(Ended());
    step().ButtonClick();
    ASSERT_TRUE(FinishStep());
    EXPECT_TRUE(Ended());
    EXPECT_AT(0, -1);
}

TEST_F(CommandBoxInterpreterTest, AnUnknownChildHoldsTheRunSaysSoOnceAndGoesAtTheReset) {
    Open(kOpenFloor, "Program=W,1,W,1-Function=");
    // A drop placeholder left behind between the two commands.
    GameObject* stray = engine().ActiveScene().CreateObject("Placeholder Command", &program().gameObject());
    stray->AddComponent<RectTransform>();
    stray->SetSiblingIndex(1);
    LogCapture log;
    run().ButtonClick();
    platform.RunSeconds(5);
    EXPECT_EQ(IssuedLetters(), "W");
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    EXPECT_EQ(log.Count("IGNORE THIS COMMAND = Placeholder Command"), 1);

    run().ButtonClick();  // pause
    resetButton().ButtonClick();
    EXPECT_EQ(program().gameObject().ChildCount(), 2);
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "WWW");
    EXPECT_AT(0, -1);
}

TEST_F(CommandBoxInterpreterTest, AFallOffTheBoardEndsTheRun) {
    Open("board\nF..\n.-.\n.^.\n", "Program=W,1,W,1-Function=");
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd(10));
    EXPECT_EQ(IssuedLetters(), "W");
    EXPECT_TRUE(robot().HasFallenTooFar());
    EXPECT_FALSE(program().IsComplete());
    EXPECT_FALSE(step().IsInteractable());
    // The reset brings the robot back and a new run starts from the first command.
    run().ButtonClick();
    EXPECT_FALSE(robot().HasFallenTooFar());
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
}

TEST_F(CommandBoxInterpreterTest, AResetBetweenTwoPassesOfALoopCancelsTheNextPass) {
    Open(kOpenFloor, "Program=D,W,1,3-Function=");
    CommandBox& loop = *CommandAt(program(), 0)->GetComponent<CommandBox>();
    run().ButtonClick();
    // The first pass has just ended: the loop waits for its next one.
    ASSERT_TRUE(platform.RunUntil([&] { return loop.numberOfCallsParam == 2 && !loop.IsCodeRunning(); }, 5));
    run().ButtonClick();  // pause
    resetButton().ButtonClick();
    platform.RunSeconds(1);
    EXPECT_FALSE(loop.IsCodeRunning());
    EXPECT_EQ(loop.currentStep, 0);

    issued.clear();
    run().ButtonClick();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(IssuedLetters(), "DWWW");
    EXPECT_AT(0, 0);
}

}  // namespace
}  // namespace zimbly::testing
