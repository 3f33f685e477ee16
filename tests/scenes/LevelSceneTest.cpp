/*
 * Opens level scenes through the LevelRunTest fixture and checks them from the objects they
 * contain up to whole runs. The level files in the content folder are registered and opened one by
 * one, while small cases with a given program and level record test the interface's layout, the
 * choice of the starting program and the counter display. The run tests start a program through
 * the run button and then let the platform advance until the run ends or a time has passed. Checks
 * of the scene must come after Open or OpenScene, since they look objects up by name or tag in the
 * active scene.
 */
#include "tests/execution/LevelRunTest.h"

#include "editor/DragCommand.h"
#include "editor/EditorHelpers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/RobotChoices.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "scoring/SamplerLevelCompleteDetector.h"

#include <filesystem>

namespace zimbly {
// Found by the failure messages' look-up in the rectangle's own namespace.
static std::ostream& operator<<(std::ostream& out, const CanvasRect& r) {
    return out << "[" << r.left << ".." << r.right << "] x [" << r.bottom << ".." << r.top << "]";
}
}  // namespace zimbly

namespace zimbly::testing {
namespace {

// Absolute from the source folder, so the same files are read whatever the working directory is.
const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

// An interface object's rectangle on the screen, in interface units.
using ScreenRect = CanvasRect;
// The object must carry a RectTransform, as it is used unchecked; world objects such as the cat's
// tiles do not belong here.
ScreenRect RectOf(const GameObject& object) { return object.GetComponent<RectTransform>()->CanvasBounds(); }


using LevelSceneTest = LevelRunTest;

// Covers each level file in the folder, so a newly added one is tested without a change here. The
// count of registered scenes must equal the count of files, which shows that no file was passed
// over.
TEST_F(LevelSceneTest, EveryLevelFileIsASceneWithTheObjectsTheGameLooksUp) {
    const int registered = RegisterLevelScenes(engine().Scenes(), kLevels);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) files += entry.path().extension() == ".level";
    // An empty folder would let the comparison below succeed with 0 and 0 and the loop run over
    // nothing.
    ASSERT_GT(files, 0);
    EXPECT_EQ(registered, files);
    // Registering again adds nothing.
    EXPECT_EQ(RegisterLevelScenes(engine().Scenes(), kLevels), 0);

    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
        if (entry.path().extension() != ".level") continue;
        const std::string name = LevelSceneName(entry.path());
        SCOPED_TRACE(name);
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the prefix.
        EXPECT_TRUE(name.rfind("Sampler-", 0) == 0 || name.rfind("Year-", 0) == 0) << "a level file of no course";
        // Made before the scene is opened so that it catches errors logged while loading, and made
        // anew for each file so that one level's errors are not counted against the next.
        LogCapture log;
        OpenScene(name);
        EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
        EXPECT_EQ(engine().ActiveSceneName(), name);
        for (const char* lookedUp : {"Program", "Function", "Program Indicator", "Function Indicator", "Title Program",
                                     "Title Function", "Execute Button", "Step Button", "Reset Button", "Speed Button",
                                     "Commands", "Previous Rating", "Canvas", "Main Camera"}) {
            EXPECT_TRUE(engine().Find(lookedUp)) << lookedUp;
        }
        // These levels have no counter commands: the c display went when the scene started.
        EXPECT_FALSE(engine().Find("Show Variable c"));
        GameObject* robot = engine().FindWithTag(Tags::Player);
        ASSERT_TRUE(robot);
        EXPECT_TRUE(robot->GetComponent<MoveRobotScript>());
        EXPECT_TRUE(robot->GetComponent<RobotChoices>());
        EXPECT_TRUE(engine().FindWithTag(Tags::TileFinish));
        // A fresh level has the Program box as the active one of its two boxes.
        EXPECT_TRUE(program().IsCurrentlyActive());
        EXPECT_FALSE(function().IsCurrentlyActive());
        EXPECT_EQ(engine().FindGameObjectsWithTag(Tags::CommandBox).size(), 2u);

        // The palette holds one element of every command, in the command table's order, as
        // originals to copy rather than placed commands.
        GameObject* palette = engine().Find("Commands");
        // Fatal on a mismatch, because the loop below takes a child for each entry of the table.
        ASSERT_EQ(palette->ChildCount(), static_cast<int>(commandTable.size()));
        for (size_t i = 0; i < commandTable.size(); ++i) {
            GameObject* element = palette->Child(static_cast<int>(i));
            // Compares addresses in the table, not just names: the element at place i must resolve
            // to entry i, so a swapped or repeated element fails even though its name is a known
            // one.
            EXPECT_EQ(FindCommandByName(element->name), &commandTable[i]) << element->name;
            EXPECT_TRUE(element->CompareTag(Tags::Untagged)) << element->name;
            EXPECT_FALSE(element->GetComponent<DragCommand>()->Enabled()) << element->name;
        }
    }
}

TEST_F(LevelSceneTest, TheInterfaceFitsTheScreenWithoutOverlapsAndWithThumbSizedControls) {
    // The program nests blocks inside a loop to fill the boxes with more than plain commands. The
    // S in the Function box is a counter command, which keeps the c display in the scene; the
    // overlap check below needs it there.
    Open(kOpenFloor, "Program=D,W,1,I,L,1,2,3,F,1-Function=S,4,R,1");
    // The canvas has its origin in the middle, so the edges lie half a width and half a height to
    // either side.
    const ScreenRect screen{-levelCanvasWidth / 2, levelCanvasWidth / 2, -levelCanvasHeight / 2, levelCanvasHeight / 2};
    auto inside = [&](const ScreenRect& r) {
        return r.left >= screen.left && r.right <= screen.right && r.bottom >= screen.bottom && r.top <= screen.top;
    };
    for (RectTransform* rect : engine().Find("Canvas")->GetComponentsInChildren<RectTransform>()) {
        const GameObject& object = rect->gameObject();
        // The arrows wait out of view until a command runs, the status panel until a result is stored.
        if (object.name.find("Indicator") != std::string::npos) continue;
        if (object.name == "Send Data Panel" || (object.Parent() && object.Parent()->name == "Send Data Panel")) continue;
        EXPECT_TRUE(inside(RectOf(object))) << object.name << " " << RectOf(object);
    }

    const std::vector<std::string> areas = {"Commands", "Execute Button", "Step Button", "Reset Button",
                                            "Speed Button", "Previous Rating", "Show Variable c", "Title Program",
                                            "Title Function", "Program", "Function", "Show Solution Button", "Hint Button",
                                            "Zoom In Button", "Zoom Out Button"};
    // Starting b after a compares each pair once and no area with itself: 15 names make 105 pairs.
    // Each name must be found, as the result is dereferenced directly.
    for (size_t a = 0; a < areas.size(); ++a) {
        for (size_t b = a + 1; b < areas.size(); ++b) {
            EXPECT_FALSE(RectOf(*engine().Find(areas[a])).Overlaps(RectOf(*engine().Find(areas[b]))))
                << areas[a] << " and " << areas[b];
        }
    }
    for (const char* button : {"Execute Button", "Step Button", "Reset Button"}) {
        const ScreenRect r = RectOf(*engine().Find(button));
        EXPECT_GE(r.right - r.left, 66) << button;
        EXPECT_GE(r.top - r.bottom, 66) << button;
    }
    // Twelve commands fit the Program box's row.
    const ScreenRect box = RectOf(program().gameObject());
    // Each command takes its button's width plus the gap, so the row needs twelve times that sum.
    EXPECT_GE(box.right - box.left, 12 * (Helpers::defaultButtonWidth + Helpers::buttonWidthOffset));

    // On a level without a Function box the Program box widens to the right and still fits.
    program().SetupNoFunctionInterface(false);
    // Both boxes are told, since each changes its own part of the interface. The Step that follows
    // lets the change take effect before the rectangles are measured.
    function().SetupNoFunctionInterface(false);
    platform.Step();
    EXPECT_EQ(program().maxCommands, 18);
    EXPECT_TRUE(inside(RectOf(program().gameObject()))) << RectOf(program().gameObject());
    // The left edge has not moved, so the room for 18 commands comes from growing to the right
    // alone.
    EXPECT_FLOAT_EQ(RectOf(program().gameObject()).left, box.left);
    EXPECT_FALSE(engine().Find("Function"));
    EXPECT_FALSE(engine().Find("Title Function"));
    // The arrow is still found by name, unlike the box and its title: it is parked far to the
    // left, out of view.
    EXPECT_LT(engine().Find("Function Indicator")->transform.Position().x, -999);
}

// The three sources are tried in order, and an empty text passes the choice on to the next one.
TEST_F(LevelSceneTest, TheBoxesStartWithTheGivenProgramElseThePlayersElseTheLevelsStartProgram) {
    struct Case {
        const char* given;
        const char* player;
        const char* start;
        const char* expected;
    };
    // Each row empties one more source. The first has all three and yields the given R,1; the
    // second falls back to the player's L,1; the third to the start program; and the last leaves
    // the box empty.
    const Case cases[] = {
        {"Program=R,1-Function=", "Program=L,1-Function=", "Program=W,1-Function=", "R,1"},
        {"", "Program=L,1-Function=W,1", "Program=W,1-Function=", "L,1"},
        {"", "", "Program=W,1,W,1-Function=", "W,1,W,1"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto level = std::make_shared<LevelProgress>();
        level->PlayerSolution = c.player;
        level->StartSolution = c.start;
        Open(kOpenFloor, c.given, level);
        // The box reports only its own commands, without the "Program=" in front, so the expected
        // texts are the bare lists.
        EXPECT_EQ(program().GetCommandString(), c.expected);
    }
    // Reads the level opened last, the one for which all the sources were empty.
    EXPECT_EQ(function().GetCommandString(), "");
}

TEST_F(LevelSceneTest, TheCDisplayStaysOnlyOnALevelThatUsesACounter) {
    struct Case {
        const char* commands;
        const char* program;
        bool kept;
    };
    // Either source can keep the display: the level's list of commands or the program in the
    // boxes. In the second row the list has S although the program only walks; in the fifth the
    // list has no counter command, but X stands in the Function box.
    const Case cases[] = {
        {"W,L", "Program=W,1-Function=", false},
        {"W,S", "Program=W,1-Function=", true},
        {"W,A,M", "", true},
        {"W", "Program=D,S,2,W,1,3-Function=", true},  // set inside a loop: read as a counter program
        {"W,F", "Program=W,1-Function=X,3", true},      // a counter command directly in a box
        {"W", "Program=D,X,3,3-Function=", false},      // d inside a loop only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commands) + " " + c.program);
        auto level = std::make_shared<LevelProgress>();
        level->Commands = c.commands;
        Open(kOpenFloor, c.program, level);
        EXPECT_EQ(engine().Find("Show Variable c") != nullptr, c.kept);
        // The boxes read no display that has gone.
        program().ShowVariableC();
    }
}

// The level file does not exist, so there is no cat. The failure must be logged with the file's
// name, while the boxes and the run button go on working.
TEST_F(LevelSceneTest, ALevelWithoutAWorldStillHasItsControlsAndRunsNothing) {
    LevelSceneOptions options;
    options.levelFile = kLevels / "Sampler-No-Such-Level.level";
    options.program = "Program=W,1-Function=";
    // Placed ahead of Open, because the message about the file is logged while the scene is being
    // built.
    LogCapture log;
    Open(options);
    EXPECT_TRUE(log.Contains("Sampler-No-Such-Level.level"));
    EXPECT_FALSE(engine().FindWithTag(Tags::Player));
    EXPECT_EQ(program().GetCommandString(), "W,1");
    run().ButtonClick();
    platform.RunSeconds(2);
    EXPECT_TRUE(issued.empty());
    // The state names what the button offers next, so Pause means that a run has been started. It
    // stays so after two seconds with no command issued, and a second press brings the button back
    // to Run.
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    run().ButtonClick();
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
}

// Runs the solutions of both built-in courses in the real scene, so a change to a level file, its
// record or the cat's movement that breaks a solution shows up here with the path of the level.
TEST_F(LevelSceneTest, EveryBuiltInLevelsOfficialProgramTakesTheRobotToTheFinish) {
    int levelsRun = 0;
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::string_view text : *course) {
            Result<LevelProgress> record = ParseLevelRecord(text, LevelRecordForm::Sampler);
            // Records that cannot be read or have no official solution are passed over, and so are
            // those whose level file does not exist. The count at the end guards against
            // everything being skipped.
            if (!record || record->OfficialSolution.empty()) continue;
            Result<std::string> path = LevelFilePathForScene(kLevels.string(), record->LevelFilename);
            if (!path || !std::filesystem::exists(*path)) continue;
            SCOPED_TRACE(*path);
            LevelSceneOptions options;
            options.levelFile = *path;
            // The scene gets its own copy of the record, held by a shared pointer, so what the run
            // changes there does not reach the parsed one.
            options.level = std::make_shared<LevelProgress>(*record);
            options.program = record->OfficialSolution;
            Open(options);
            run().ButtonClick();
            // A run that does not end within the limit ends the whole test, not only this level.
            ASSERT_TRUE(RunToEnd(600));
            EXPECT_TRUE(program().IsComplete());
            // On the finish: the detector completes the level (and moves the finish tile away) at
            // its next contact with the robot, which may come a step after the program's end.
            EXPECT_TRUE(platform.RunUntil(
                [&] {
                    // Looked up again at each check and tested for null before its flag is read,
                    // as the wait spans several frames.
                    auto* detector = engine().FindObjectOfType<SamplerLevelCompleteDetector>();
                    return detector && detector->isComplete;
                },
                2));
            EXPECT_TRUE(manager().HasCollectedAllTheStars());
            EXPECT_TRUE(manager().HasCollectedAllTheDiamonds());
            ++levelsRun;
        }
    }
    // Fails if no level was run at all, which the skips above would otherwise hide.
    EXPECT_GT(levelsRun, 0);
}

}  // namespace
}  // namespace zimbly::testing

namespace zimbly::testing {
namespace {

// The controls answer a real click of the mouse and a tap of a finger, as a child presses them.
TEST_F(LevelSceneTest, TheRunAndSpeedButtonsAnswerAClick) {
    LevelSceneOptions options;
    options.levelFile = kLevels / "Sampler-Forward-Demo.level";
    options.program = "Program=W,1,W,1,W,1,W,1-Function=";
    Open(options);
    // Interface units are the 1280 x 720 screen's pixels from its centre.
    auto click = [&](const char* name) {
        const ScreenRect r = RectOf(*engine().Find(name));
        // Adding half the screen moves the origin from the centre to the corner. A button centred
        // at (0, -300) is clicked at pixel (640, 60).
        platform.MoveMouse({(r.left + r.right) / 2 + 640, (r.bottom + r.top) / 2 + 360});
        platform.Step();
        // The move, the press and the release each get a frame of their own, so the button sees
        // the pointer arrive, go down and come up in turn, as with a real click.
        platform.PressMouseButton();
        platform.Step();
        platform.ReleaseMouseButton();
        platform.Step();
    };
    click("Execute Button");
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);  // running: the button now offers a pause
    platform.RunSeconds(1);
    // The state alone would only show that the button changed; an issued command shows that the
    // program is really running.
    EXPECT_FALSE(issued.empty());
    click("Speed Button");
    // One click is enough to leave normal speed, and it works while the program runs.
    EXPECT_FALSE(manager().ShouldMoveAtNormalSpeed());
}

}  // namespace
}  // namespace zimbly::testing
