// Playing a level with the keyboard alone: the ring between the areas, the insertion point, and
// every edit made by keys giving the program text, the undo history and the box sizes that the
// same edit made with the mouse gives; then the level run by Space to its three stars.
#include "editor/KeyboardPlay.h"

#include "tests/execution/LevelRunTest.h"

#include "editor/CommandTable.h"
#include "editor/EditHistory.h"
#include "editor/EditorHelpers.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectTransform.h"
#include "game_state/SamplerChooseCourse.h"
#include "scoring/LevelCompletePopup.h"
#include "tests/engine/PointerScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

// One command of a program text: its letter, its value and, for a block, its body.
struct Planned {
    char letter = 0;
    int value = 1;
    std::vector<Planned> body;
};

// "D,W,1,P,1,3" read into commands: a block's body runs up to the block's own value.
std::vector<Planned> ReadCommands(const std::vector<std::string>& tokens, std::size_t& at) {
    std::vector<Planned> commands;
    while (at < tokens.size() && !std::isdigit(static_cast<unsigned char>(tokens[at][0]))) {
        Planned command;
        command.letter = tokens[at++][0];
        const CommandInfo* row = FindCommandByLetter(command.letter);
        if (row && row->IsBlock()) command.body = ReadCommands(tokens, at);
        if (at < tokens.size()) command.value = std::stoi(tokens[at++]);
        commands.push_back(std::move(command));
    }
    return commands;
}

std::vector<Planned> ReadBox(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ',') {
            tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    std::size_t at = 0;
    return ReadCommands(tokens, at);
}

// What an edit left: the program text, the edits undo can take back, and each block's width.
struct AfterEdit {
    std::string text;
    std::size_t undoable = 0;
    std::vector<float> blockWidths;
    bool operator==(const AfterEdit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AfterEdit& after) {
    out << after.text << " (" << after.undoable << " undoable; widths";
    for (float width : after.blockWidths) out << " " << width;
    return out << ")";
}

class KeyboardPlayTest : public LevelRunTest {
protected:
    void SetUp() override {
        LevelRunTest::SetUp();
        platform.UseTemporaryDataFolder();
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        ChooseCourse(SamplerChooseCourse::Course::Easy);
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

    // Opens the level "Sampler-`name`" of the course chosen, its boxes empty.
    void OpenLevel(const std::string& name) {
        const LevelList levels = manager().LevelProgressList();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (levels[i]->LevelFilename != "Sampler-" + name) continue;
            manager().SetLevelIndex(static_cast<int>(i));
            LevelSceneOptions options;
            options.level = manager().GetActiveLevelProgress();
            options.levelFile = kLevels / ("Sampler-" + name + ".level");
            options.program = "Program=-Function=";
            Open(options);
            return;
        }
        FAIL() << "no level " << name;
    }
    std::string OfficialProgram() { return manager().GetActiveLevelProgress()->OfficialSolution; }

    KeyboardPlay& keys() { return *engine().FindObjectOfType<KeyboardPlay>(); }
    void Press(zimbly::Key key) {
        platform.TapKey(key);
        // The frame of the key and the editor's re-layout after it (0.1 s).
        platform.RunSeconds(0.2f);
    }
    void PressWith(zimbly::Key held, zimbly::Key key) {
        platform.PressKey(held);
        platform.Step();
        Press(key);
        platform.ReleaseKey(held);
        platform.Step();
    }
    // Tab until the ring is on `area`; the first Tab only shows the ring.
    void FocusArea(KeyboardPlay::Area area) {
        if (!keys().IsShown()) Press(Key::Tab);
        for (int i = 0; i < 5 && keys().FocusedArea() != area; ++i) Press(Key::Tab);
        ASSERT_EQ(keys().FocusedArea(), area);
    }
    // The palette's shown elements in the order the arrows visit them.
    std::vector<GameObject*> PaletteShown() {
        std::vector<GameObject*> shown;
        for (GameObject* element : engine().Find("Commands")->Children()) {
            if (element->ActiveSelf()) shown.push_back(element);
        }
        return shown;
    }
    // The arrows from the ring's palette command to the one of `letter`, then Enter.
    void EnterFromPalette(char letter) {
        FocusArea(KeyboardPlay::Area::Palette);
        const std::vector<GameObject*> shown = PaletteShown();
        int want = -1;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (FindCommandByName(shown[i]->name)->letter == letter) want = static_cast<int>(i);
        }
        ASSERT_GE(want, 0) << "the palette has no " << letter;
        for (int i = 0; i < 20 && keys().FocusedItem() != shown[static_cast<std::size_t>(want)]; ++i) {
            const int at = static_cast<int>(std::find(shown.begin(), shown.end(), keys().FocusedItem()) - shown.begin());
            Press(at < want ? Key::RightArrow : Key::LeftArrow);
        }
        ASSERT_EQ(keys().FocusedItem(), shown[static_cast<std::size_t>(want)]);
        Press(Key::Return);
    }
    // + until the command at the point shows `value` (its editor counts round).
    void SetValue(GameObject* command, int value) {
        ASSERT_EQ(keys().CommandAtPoint(), command);
        const CommandBox& holder = *command->Parent()->GetComponent<CommandBox>();
        for (int i = 0; i < 12 && holder.GetParameter(command->SiblingIndex()) != value; ++i) Press(Key::Plus);
        ASSERT_EQ(holder.GetParameter(command->SiblingIndex()), value);
    }
    // Builds `commands` at the insertion point by keys alone, checking what each edit left.
    void BuildByKeys(const std::vector<Planned>& commands, GameObject* box) {
        for (const Planned& command : commands) {
            const std::size_t before = KeyboardPlay::CommandsIn(*box).size();
            EnterFromPalette(command.letter);
            ASSERT_EQ(KeyboardPlay::CommandsIn(*box).size(), before + 1) << command.letter << " not added to " << box->name;
            GameObject* added = KeyboardPlay::CommandsIn(*box).back();
            SetValue(added, command.value);
            after.push_back(Now());
            if (FindCommandByName(added->name)->IsBlock()) {
                // Into the block's body, as the point went; then out again past its end.
                ASSERT_EQ(keys().TargetPoint().box.Get(), added);
                BuildByKeys(command.body, added);
                FocusArea(KeyboardPlay::Area::Program);
                Press(Key::RightArrow);
                ASSERT_EQ(keys().TargetPoint().box.Get(), box);
            }
        }
    }
    AfterEdit Now() {
        AfterEdit now;
        now.text = engine().FindObjectOfType<EditHistory>()->ProgramTextNow();
        now.undoable = engine().FindObjectOfType<EditHistory>()->UndoTexts().size();
        for (GameObject* command : KeyboardPlay::CommandsIn(*engine().Find("Program"))) {
            if (Helpers::IsABlockStatement(*command)) now.blockWidths.push_back(command->GetComponent<RectTransform>()->Width());
        }
        return now;
    }

    // The same commands dragged from the palette to the end of each box by the mouse.
    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    static Vector2 EndOf(const GameObject* box) {
        const RectTransform* rect = box->GetComponent<RectTransform>();
        const Vector3 point = box->transform.TransformPoint({rect->LocalLeft() + rect->Width() - 12, 0, 0});
        return {point.x, point.y};
    }
    void BuildByMouse(const std::vector<Planned>& commands, GameObject* box) {
        for (const Planned& command : commands) {
            GameObject* element = nullptr;
            for (GameObject* shown : PaletteShown()) {
                if (FindCommandByName(shown->name)->letter == command.letter) element = shown;
            }
            ASSERT_TRUE(element);
            mouse.Drag(CentreOf(element->Find("Button")), EndOf(box));
            platform.RunSeconds(0.2f);
            GameObject* added = KeyboardPlay::CommandsIn(*box).back();
            const CommandBox& holder = *box->GetComponent<CommandBox>();
            for (int i = 0; i < 12 && holder.GetParameter(added->SiblingIndex()) != command.value; ++i) {
                mouse.Tap(CentreOf(added->Find("Parameter")));
                platform.RunSeconds(0.2f);
            }
            after.push_back(Now());
            if (!command.body.empty()) BuildByMouse(command.body, added);
        }
    }

    // Space, then the frames until the result popup is open: its stars.
    int RunBySpace() {
        Press(Key::Space);
        const bool opened = platform.RunUntil(
            [&] {
                auto* popup = engine().FindObjectOfType<LevelCompletePopup>();
                return popup && popup->HasFinishedOpening();
            },
            120);
        return opened ? engine().FindObjectOfType<LevelCompletePopup>()->starRating : -1;
    }

    std::vector<AfterEdit> after;
    PointerScript mouse{platform};
};

// A level of each kind the course starts with (walking, turning, picking up, a loop), each built
// from its official program by keys alone and run by Space.
TEST_F(KeyboardPlayTest, EachKindOfLevelIsSolvedByKeysAloneWithThreeStars) {
    for (const char* name : {"Forward-Demo", "Forward-4", "Forward-5", "Forward-7", "Turn-Demo", "Pickup-Demo", "Loop-Demo"}) {
        SCOPED_TRACE(name);
        OpenLevel(name);
        const std::string official = OfficialProgram();
        const std::string programPart = official.substr(8, official.find("-Function=") - 8);
        BuildByKeys(ReadBox(programPart), engine().Find("Program"));
        if (HasFatalFailure()) return;
        EXPECT_EQ(Now().text, official);
        EXPECT_EQ(RunBySpace(), 3);
    }
}

TEST_F(KeyboardPlayTest, TheResultPopupsButtonsAreReachedByTabAndPressedByEnter) {
    // The way on to the next level goes through the loading screen.
    engine().Scenes().Register("SamplerLoadingGame", [](Scene&) {});
    OpenLevel("Forward-Demo");
    BuildByKeys(ReadBox("W,1,W,1,W,1,W,1"), engine().Find("Program"));
    ASSERT_EQ(RunBySpace(), 3);
    platform.Step();
    // The screen behind waits: Space and Delete change nothing there.
    Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=W,1,W,1,W,1,W,1-Function=");
    GameObject* popup = &engine().FindObjectOfType<LevelCompletePopup>()->gameObject();
    KeyboardFocus& ring = *engine().FindObjectOfType<KeyboardFocus>();
    std::vector<std::string> visited;
    for (int i = 0; i < 6 && (!ring.FocusedItem() || ring.FocusedItem()->name != "Next Level Button"); ++i) {
        Press(Key::Tab);
        ASSERT_TRUE(ring.FocusedItem());
        visited.push_back(ring.FocusedItem()->name);
        // Only the popup's buttons: the level's are behind its backdrop.
        EXPECT_TRUE(ring.FocusedItem()->Parent() && (ring.FocusedItem() == popup || popup->Find(ring.FocusedItem()->name)))
            << ring.FocusedItem()->name;
    }
    ASSERT_EQ(ring.FocusedItem(), popup->Find("Next Level Button")) << ::testing::PrintToString(visited);
    // The ring is drawn round the button.
    const CanvasRect button = popup->Find("Next Level Button")->GetComponent<RectTransform>()->CanvasBounds();
    GameObject* drawn = engine().Find("Focus Ring");
    ASSERT_TRUE(drawn && drawn->ActiveInHierarchy());
    const CanvasRect outer = drawn->Child(0)->GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_LT(outer.left, button.left);
    EXPECT_GT(outer.right, button.right);
    EXPECT_GT(outer.top, button.top);
    Press(Key::Return);
    EXPECT_TRUE(platform.RunUntil([&] { return engine().ActiveSceneName() == "SamplerLoadingGame"; }, 5));
}

TEST_F(KeyboardPlayTest, EveryEditByKeysLeavesWhatTheSameDropByMouseLeaves) {
    // A loop with a body between two commands, its count changed on the way.
    const std::vector<Planned> plan = ReadBox("W,1,D,W,1,P,1,3,W,1");
    OpenLevel("Loop-Demo");
    BuildByMouse(plan, engine().Find("Program"));
    const std::vector<AfterEdit> byMouse = after;
    after.clear();

    OpenLevel("Loop-Demo");
    BuildByKeys(plan, engine().Find("Program"));
    ASSERT_EQ(after.size(), byMouse.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], byMouse[i]) << "edit " << i;
    EXPECT_EQ(after.back().text, "Program=W,1,D,W,1,P,1,3,W,1-Function=");

    // Ctrl+Z still undoes the last edit with the ring shown.
    PressWith(Key::LeftControl, Key::Z);
    EXPECT_EQ(Now().text, "Program=W,1,D,W,1,P,1,3-Function=");
}

TEST_F(KeyboardPlayTest, ThePointMovesThroughBlocksAndDeletePlusAndMinusActThere) {
    OpenLevel("Loop-Demo");
    BuildByKeys(ReadBox("W,1,D,W,1,3"), engine().Find("Program"));
    ASSERT_EQ(Now().text, "Program=W,1,D,W,1,3-Function=");
    FocusArea(KeyboardPlay::Area::Program);
    // In reading order: before W, before the loop, in its body before W, its body's end, the end.
    GameObject* program = engine().Find("Program");
    GameObject* loop = KeyboardPlay::CommandsIn(*program)[1];
    struct Stop {
        GameObject* box;
        int index;
    };
    for (int i = 0; i < 6; ++i) Press(Key::LeftArrow);
    for (const Stop& stop : {Stop{program, 0}, Stop{program, 1}, Stop{loop, 0}, Stop{loop, 1}, Stop{program, 2}}) {
        EXPECT_EQ(keys().TargetPoint().box.Get(), stop.box);
        EXPECT_EQ(keys().TargetPoint().index, stop.index);
        Press(Key::RightArrow);
    }
    // The last stop holds.
    EXPECT_EQ(keys().TargetPoint().box.Get(), program);
    EXPECT_EQ(keys().TargetPoint().index, 2);

    // Back to before the loop: + and - change its count, round at both ends of 1 to 9.
    Press(Key::LeftArrow);
    Press(Key::LeftArrow);
    Press(Key::LeftArrow);
    ASSERT_EQ(keys().CommandAtPoint(), loop);
    Press(Key::Plus);
    EXPECT_EQ(Now().text, "Program=W,1,D,W,1,4-Function=");
    for (int i = 0; i < 4; ++i) Press(Key::Minus);
    EXPECT_EQ(Now().text, "Program=W,1,D,W,1,9-Function=");
    Press(Key::Plus);
    EXPECT_EQ(Now().text, "Program=W,1,D,W,1,1-Function=");

    // Inside the body a new command goes to the point; Delete takes out the one after the point.
    Press(Key::RightArrow);
    EnterFromPalette('P');
    EXPECT_EQ(Now().text, "Program=W,1,D,P,1,W,1,1-Function=");
    FocusArea(KeyboardPlay::Area::Program);
    Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=W,1,D,P,1,1-Function=");
    Press(Key::LeftArrow);
    Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=W,1,D,,1-Function=");
    // In the empty body the block itself is at the point.
    Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=W,1-Function=");
    // Ctrl+Right moves the command at the point along its box.
    EnterFromPalette('P');
    FocusArea(KeyboardPlay::Area::Program);
    Press(Key::LeftArrow);
    Press(Key::LeftArrow);
    ASSERT_EQ(keys().TargetPoint().index, 0);
    PressWith(Key::LeftControl, Key::RightArrow);
    EXPECT_EQ(Now().text, "Program=P,1,W,1-Function=");
    EXPECT_EQ(keys().TargetPoint().index, 1);
    // Ctrl+Left and Ctrl+Right take a command out past a block's ends.
    Press(Key::RightArrow);
    EnterFromPalette('D');
    EnterFromPalette('W');
    ASSERT_EQ(Now().text, "Program=P,1,W,1,D,W,1,2-Function=");
    FocusArea(KeyboardPlay::Area::Program);
    Press(Key::LeftArrow);
    PressWith(Key::LeftControl, Key::LeftArrow);
    EXPECT_EQ(Now().text, "Program=P,1,W,1,W,1,D,,2-Function=");
    EXPECT_EQ(keys().CommandAtPoint(), KeyboardPlay::CommandsIn(*program)[2]);
    EXPECT_EQ(KeyboardPlay::CommandsIn(*program)[3]->GetComponent<RectTransform>()->Width(), 134);
    PressWith(Key::LeftControl, Key::RightArrow);
    PressWith(Key::LeftControl, Key::RightArrow);
    EXPECT_EQ(Now().text, "Program=P,1,W,1,D,,2,W,1-Function=");
    // The box's own end holds it, with the error cue.
    PressWith(Key::LeftControl, Key::RightArrow);
    EXPECT_EQ(Now().text, "Program=P,1,W,1,D,,2,W,1-Function=");
    for (int i = 0; i < 3; ++i) Press(Key::Delete);
    for (int i = 0; i < 3; ++i) Press(Key::LeftArrow);
    // Nothing is taken out of an empty box at its start, with the error cue.
    for (int i = 0; i < 3; ++i) Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=-Function=");
}

TEST_F(KeyboardPlayTest, AFullBoxRefusesTheCommandAsAMouseDropIsRefused) {
    OpenLevel("Loop-Demo");
    const int capacity = program().maxCommands;
    for (int i = 0; i < capacity; ++i) EnterFromPalette('W');
    const AfterEdit full = Now();
    ASSERT_EQ(full.undoable, static_cast<std::size_t>(capacity));
    // One more simple command, and a loop, are refused: the program and its history stay.
    EnterFromPalette('W');
    EnterFromPalette('D');
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Now(), full);
    // Deleting one makes room for one again, not for a loop.
    FocusArea(KeyboardPlay::Area::Program);
    Press(Key::Delete);
    EnterFromPalette('D');
    platform.RunSeconds(0.5f);
    EXPECT_EQ(KeyboardPlay::CommandsIn(*engine().Find("Program")).size(), static_cast<std::size_t>(capacity - 1));
    EnterFromPalette('P');
    EXPECT_EQ(KeyboardPlay::CommandsIn(*engine().Find("Program")).size(), static_cast<std::size_t>(capacity));
}

TEST_F(KeyboardPlayTest, SpaceRunsAndPausesAndKeysWaitWhileTheProgramRuns) {
    OpenLevel("Forward-5");
    BuildByKeys(ReadBox("W,1,W,1,W,1,W,1,W,1,W,1"), engine().Find("Program"));
    Press(Key::Space);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
    // The palette is closed while the program runs: Enter adds nothing.
    const std::string running = Now().text;
    EnterFromPalette('W');
    EXPECT_EQ(Now().text, running);
    Press(Key::Space);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    // Enter on a control presses it: the ring on the run button goes on.
    FocusArea(KeyboardPlay::Area::Controls);
    for (int i = 0; i < 4 && keys().FocusedItem() != engine().Find("Execute Button"); ++i) Press(Key::RightArrow);
    ASSERT_EQ(keys().FocusedItem(), engine().Find("Execute Button"));
    Press(Key::Return);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Pause);
}

TEST_F(KeyboardPlayTest, TheRingWaitsForTabAndCyclesThroughTheAreasBothWays) {
    OpenLevel("Forward-Demo");
    EXPECT_FALSE(keys().IsShown());
    // Before Tab the arrows and Enter are not the editor's.
    Press(Key::Return);
    Press(Key::RightArrow);
    EXPECT_EQ(Now().text, "Program=-Function=");
    Press(Key::Tab);
    EXPECT_TRUE(keys().IsShown());
    EXPECT_EQ(keys().FocusedArea(), KeyboardPlay::Area::Program);
    // This level hides its Function box: palette, Program box and controls, and the guess of
    // where the cat stops, which the first topic asks for.
    using A = KeyboardPlay::Area;
    std::vector<A> forwards;
    for (int i = 0; i < 4; ++i) {
        Press(Key::Tab);
        forwards.push_back(keys().FocusedArea());
    }
    EXPECT_EQ(forwards, (std::vector<A>{A::Palette, A::Controls, A::Board, A::Program}));
    PressWith(Key::LeftShift, Key::Tab);
    PressWith(Key::LeftShift, Key::Tab);
    PressWith(Key::LeftShift, Key::Tab);
    EXPECT_EQ(keys().FocusedArea(), A::Palette);
    // The next level shows the ring from its start, on the Program box.
    OpenLevel("Forward-4");
    EXPECT_TRUE(keys().IsShown());
    EXPECT_EQ(keys().FocusedArea(), A::Program);
    // The ring is drawn round the palette and takes no pointer.
    GameObject* ring = engine().Find("Keyboard Focus")->Find("Area Ring");
    ASSERT_TRUE(ring && ring->ActiveInHierarchy());
    for (GameObject* bar : ring->Children()) EXPECT_FALSE(bar->GetComponent<Image>()->raycastTarget);
}

TEST_F(KeyboardPlayTest, KeysAreATextFieldsWhileItHasTheKeyboard) {
    OpenLevel("Forward-Demo");
    BuildByKeys(ReadBox("W,1"), engine().Find("Program"));
    GameObject* object = engine().ActiveScene().CreateObject("Field", engine().Find("Canvas"));
    object->AddComponent<RectTransform>();
    auto& field = object->AddComponent<InputField>();
    platform.Step();
    field.ActivateInputField();
    ASSERT_TRUE(field.isFocused());
    const KeyboardPlay::Area before = keys().FocusedArea();
    for (zimbly::Key key : {Key::Space, Key::Delete, Key::Return, Key::LeftArrow}) Press(key);
    EXPECT_EQ(run().CurrentState(), RunProgram::State::Run);
    EXPECT_EQ(keys().FocusedArea(), before);
    EXPECT_EQ(Now().text, "Program=W,1-Function=");
    // Let go of the keyboard, the keys are the level's again.
    field.DeactivateInputField();
    platform.Step();
    Press(Key::Delete);
    EXPECT_EQ(Now().text, "Program=-Function=");
}

}  // namespace
}  // namespace zimbly::testing

namespace zimbly::testing {
namespace {

TEST_F(KeyboardPlayTest, AFunctionBoxIsAnAreaOfItsOwnAndRefusesTheFunctionCommand) {
    ChooseCourse(SamplerChooseCourse::Course::Hard);
    OpenLevel("Use-Function-Demo");
    using A = KeyboardPlay::Area;
    FocusArea(A::Function);
    std::vector<A> forwards;
    for (int i = 0; i < 4; ++i) {
        Press(Key::Tab);
        forwards.push_back(keys().FocusedArea());
    }
    EXPECT_EQ(forwards, (std::vector<A>{A::Controls, A::Program, A::Palette, A::Function}));
    // From the Function box back to the palette: what Enter adds goes into the Function box.
    PressWith(Key::LeftShift, Key::Tab);
    ASSERT_EQ(keys().FocusedArea(), A::Palette);
    EnterFromPalette('W');
    EXPECT_EQ(Now().text, "Program=-Function=W,1");
    EnterFromPalette('F');
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Now().text, "Program=-Function=W,1");
    EXPECT_EQ(Now().undoable, 1u);
    // Into the Program box it goes.
    FocusArea(A::Program);
    Press(Key::Tab);
    ASSERT_EQ(keys().FocusedArea(), A::Palette);
    EnterFromPalette('F');
    EXPECT_EQ(Now().text, "Program=F,1-Function=W,1");
}

}  // namespace
}  // namespace zimbly::testing
