#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "execution/ProgramRunState.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class GameObject;
class Image;
class MoveRobotScript;
class RobotChoices;
class RunProgram;
class StepProgram;
class Text;

// What "ExecuteCommandBox" hands to the box it starts: the calling box, the repeat count (passes
// to run, or 1000 + a condition index for the two condition loops), the progress indicator to
// move (none: the box keeps its own) and the condition result for an If-kind box. The message
// carries a pointer to it, valid for the duration of the call.
struct ExecuteCommandBoxArguments {
    GameObject* caller = nullptr;
    int numberOfCalls = 1;
    GameObject* indicator = nullptr;
    bool condition = false;
};

// The box on the Program box, the Function box and the body of every block element: it holds
// commands as its children, in program order (a block keeps its "Button" and "Parameter" children
// last), and it both describes them (the program text and the moves count, in
// CommandBoxProgramText.cpp) and, in a run, executes them (CommandBoxInterpreter.cpp).
//
// Execution is polled: every frame an active box issues its next command only when the robot
// stands still and no box it started is still running. Blocks and function calls hand control to
// the box of their body ("ExecuteCommandBox"), which hands it back when it is done
// ("ExternalCommandBoxComplete"). The innermost box that executes is the current box.
class CommandBox : public Component {
public:
    // The box kinds; the numbers are part of the game's records.
    enum class CommandType { Program = 0, Function = 1, ForLoop = 2, RepeatUntilLoop = 3, If = 4, WhileLoop = 5, ForLoopVar = 6 };

    CommandType commandType = CommandType::Program;
    // How many moves the editor lets the box hold (the capacity rule of the editor's helpers).
    int maxCommands = 12;
    // The interpreter's state; the run control drives it.
    int currentStep = 0;
    int maxStep = 0;
    bool isConditionTrue = false;
    bool isCurrentlyActive = false;
    bool isCodeRunning = false;
    bool isFunctionActive = false;
    Vector3 defaultScale = Vector3::one();
    bool isComplete = false;
    int numberOfCallsParam = 0;
    int choice = -100;
    bool isActive = false;
    bool hasStepped = false;
    bool isInStepMode = false;
    Color oldColour;
    float delay = 0;
    ObjectRef<GameObject> progressIndicator;
    ObjectRef<GameObject> runButton;
    ObjectRef<MoveRobotScript> robotMove;
    ObjectRef<RobotChoices> robotChoices;
    ObjectRef<RunProgram> runProgram;
    ObjectRef<StepProgram> stepProgram;
    ObjectRef<GameObject> objectC;
    ObjectRef<Image> imageC;
    ObjectRef<Text> textC;
    ObjectRef<GameObject> externalObj;
    ObjectRef<GameObject> callerObj;
    ObjectRef<GameObject> objectToDestroy;

    // Shared by every box of the game (kept in the engine's ProgramRunState): the identity
    // (Object::Id) of the box last started or resumed, which step mode pauses after, and the two
    // counter variables c and d.
    static constexpr ProgramRunField<std::uint64_t> lastActiveCommandBoxId{&ProgramRunState::lastActiveCommandBoxId};
    static constexpr ProgramRunField<int> varC{&ProgramRunState::varC};
    static constexpr ProgramRunField<int> varD{&ProgramRunState::varD};

    // Told of every command a box issues, with its value, just before it runs (tools trace runs
    // with it). Unset in the game.
    using CommandListener = zimbly::CommandListener;
    static constexpr ProgramRunListener commandListener{};

    // How deep the Function box may call itself (a call inside it, in a block or not) before the
    // run ends with the error cue. A recursion that a condition ends goes one call deeper per
    // tile walked or per step of c, so a child's program stays far below this; one that never
    // ends reaches it within seconds.
    static constexpr int kMaxFunctionCallDepth = 100;

    // The name of a box kind ("Program", "ForLoop", ...); a top box's arrow is named after it.
    static std::string_view CommandTypeName(CommandType type);

    // Whether a box of this kind is a block (a loop or a condition), which costs moves of its own.
    static bool IsBlockKind(CommandType type) { return static_cast<int>(type) >= 2 && static_cast<int>(type) <= 6; }

    // The box's text: each command's letter and value, comma-separated, blocks with their bodies
    // inside (no "Program=" or "-Function=" part; the callers join the two boxes). Always the
    // whole box, whatever the interpreter's step limit is. Empty for an empty box.
    std::string GetCommandString() const;
    // The value of the child at `commandIndex` as its value display shows it; 1 when the element
    // shows none or the display cannot be read (logged), also for an index outside the box.
    int GetParameter(int commandIndex) const;
    // The size of the box in moves: 1 per simple command, a block its own moves plus one but at
    // least 2; "Button", "Parameter" and the drag placeholder are not counted.
    int GetNumberOfCommmandsUsed() const;

    // Run control and the editor.
    // (Re)starts executing from currentStep.
    void Run();
    // Issues no further commands: the step limit is recomputed and the commands become draggable.
    void Pause();
    // Back to the state before a run: step 0, not running, the commands run so far (and the
    // blocks among them) reset, the arrow hidden and white. c and d keep their values.
    void ResetPosition();
    // The commands within the step limit receive pointer events again, at scale 1, unhighlighted.
    void EnableCommands();
    // The arrow out of view and white: once the child edits the program after a run, the command
    // it pointed at is no longer the one that ran.
    void ClearProgressIndicator();
    // Removes every child of the box.
    void ClearCommands();
    // The box side of a level without a Function box: the Program box takes 12 moves with a loop
    // command (18 and 1.48 times as wide without); the Function box, its arrow and title go.
    void SetupNoFunctionInterface(bool hasLoopCommand);
    // Sets maxStep to the number of commands; the position of the first "Else" among them or -1.
    int GetElseStatementPos();
    // The step limit: an If-kind box whose condition held stops before its Else.
    int GetMaxStep();
    // The number of commands: the children, less the "Button" and "Parameter" of a block.
    int GetTotalCommands() const;
    void ShowVariableC();
    void HideVariableC();

    // The messages between boxes, also callable directly.
    void ExecuteCommandBox(const ExecuteCommandBoxArguments& args);
    void ExternalCommandBoxComplete();
    // The Function box: how many of its calls from inside itself are still to return, and whether
    // one more call from `caller` stays within kMaxFunctionCallDepth.
    int NestedCallDepth() const { return static_cast<int>(callFrames.size()); }
    bool AcceptsCallFrom(const GameObject& caller) const;

    bool IsCodeRunning() const { return isCodeRunning; }
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }
    bool IsFunctionActive() const { return isFunctionActive; }
    void SetIsFunctionActive(bool value) { isFunctionActive = value; }
    bool IsCurrentlyActive() const { return isCurrentlyActive; }
    void SetIsCurrentlyActive(bool value) { isCurrentlyActive = value; }
    bool IsInStepMode() const { return isInStepMode; }
    void SetIsInStepMode(bool value) { isInStepMode = value; }
    bool IsComplete() const { return isComplete; }
    bool CheckIfStarted() const { return currentStep > 0; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    bool OnMessage(std::string_view name) override;
    bool OnMessageWithArgument(std::string_view name, const std::any& argument) override;

private:
    // One command of the box: the dispatch table.
    void RunCommand(GameObject& child);
    // Hands control to `box` and waits for it.
    void StartCommandBox(GameObject& box, int numberOfCalls, GameObject* indicator, bool condition);
    void FinishStep(bool highlight = true);
    void HighlightCurrentStep();
    void PickupRule(bool pickedUp);
    void EndOfBox();
    // A fall or a failed pickup: this box stops and run control goes to its reset state.
    void EndProgram();
    void MakeAllCommandsDraggable(bool value);
    void PointIndicatorAt(const GameObject& target);
    void HideIndicator();
    void SetIndicatorColour(const Color& colour);
    void ShowC();
    bool RobotIsStationary() const;
    bool IsConditionTrue(int condition) const;
    // Condition loops count 1000 + their condition index and never run down.
    bool IsConditionLoop() const {
        return commandType == CommandType::RepeatUntilLoop || commandType == CommandType::WhileLoop;
    }

    // A call of the Function box from inside itself re-runs the very boxes that wait for it, so
    // their state is set aside until the call returns: one frame per such call, innermost last,
    // holding the boxes from the caller up to the Function box.
    struct SavedBoxState {
        ObjectRef<CommandBox> box;
        int currentStep = 0;
        int maxStep = 0;
        bool isConditionTrue = false;
        bool isCurrentlyActive = false;
        bool isCodeRunning = false;
        bool isComplete = false;
        int numberOfCallsParam = 0;
        int choice = -100;
        ObjectRef<GameObject> progressIndicator;
        ObjectRef<GameObject> externalObj;
        ObjectRef<GameObject> callerObj;
    };
    using CallFrame = std::vector<SavedBoxState>;
    static CallFrame SaveBoxesUpTo(GameObject& caller, const GameObject& functionBox);
    static void RestoreBoxes(const CallFrame& frame);
    // Ends the run on a Function call that would go deeper than kMaxFunctionCallDepth.
    void RefuseNestedCall();
    std::vector<CallFrame> callFrames;

    // The 0.01 s wait before a loop's next pass. A timer rather than a routine, so that a loop
    // repeating every frame allocates nothing; it fires in the frame a routine would resume in.
    bool repeatPending = false;
    double repeatDueTime = 0;
    int repeatRequestFrame = 0;
};

}  // namespace zimbly
