// The interpreter side of CommandBox: start-up, the step limit, the per-frame steps, the dispatch
// table, the end of a box with its repeat, the progress arrow and the counter variables.

#include "execution/CommandBox.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/RobotChoices.h"
#include "execution/RunProgram.h"
#include "execution/StepProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "sound/SoundPlayer.h"
#include "world/MoveRobotScript.h"

#include <array>
#include <string>

namespace zimbly {

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsBlockName(std::string_view name) { return Contains(name, "Loop") || Contains(name, "If"); }

// The hidden arrow stands this far to the left, out of view.
constexpr float kHiddenIndicatorX = -1000;
// How much wider the Program box grows on a level with neither a Function box nor a loop.
constexpr float kNoFunctionWidening = 1.48f;

// What a child's name asks for, tested in this order; the first match text in the name decides.
enum class Action {
    Forward, Left, Right, CollectChoice, CollectDiamond, Collect, Function, ForLoopVar, ForLoop,
    RepeatUntilLoop, WhileLoop, IfLessThanC, IfLessThanD, If, Turn, Else, InitialiseC, IncrementC,
    InitialiseD, IncrementD, Unknown,
};

struct DispatchRow {
    std::string_view matchText;
    Action action;
};

constexpr std::array<DispatchRow, 20> kDispatchTable{{
    {"Forward", Action::Forward},
    {"Left", Action::Left},
    {"Right", Action::Right},
    {"Collect Choice", Action::CollectChoice},
    {"Collect Diamond", Action::CollectDiamond},
    {"Collect", Action::Collect},
    {"Function", Action::Function},
    {"For Loop Var", Action::ForLoopVar},
    {"For Loop", Action::ForLoop},
    {"Repeat Until Loop", Action::RepeatUntilLoop},
    {"While Loop", Action::WhileLoop},
    {"If LT c", Action::IfLessThanC},
    {"If LT d", Action::IfLessThanD},
    {"If", Action::If},
    {"Turn", Action::Turn},
    {"Else", Action::Else},
    {"Initialise c", Action::InitialiseC},
    {"Increment c", Action::IncrementC},
    {"Initialise d", Action::InitialiseD},
    {"Increment d", Action::IncrementD},
}};

Action ActionOf(std::string_view name) {
    for (const DispatchRow& row : kDispatchTable) {
        if (Contains(name, row.matchText)) return row.action;
    }
    return Action::Unknown;
}

void SetHighlight(GameObject& child, bool on) {
    child.SendMessage(on ? Messages::SwitchCommandHighlightOn : Messages::SwitchCommandHighlightOff);
}

// Whether `object` is `box` or lies anywhere inside it.
bool IsWithin(const GameObject& object, const GameObject& box) {
    for (const GameObject* at = &object; at; at = at->Parent()) {
        if (at == &box) return true;
    }
    return false;
}

}  // namespace

std::string_view CommandBox::CommandTypeName(CommandType type) {
    switch (type) {
        case CommandType::Program: return "Program";
        case CommandType::Function: return "Function";
        case CommandType::ForLoop: return "ForLoop";
        case CommandType::RepeatUntilLoop: return "RepeatUntilLoop";
        case CommandType::If: return "If";
        case CommandType::WhileLoop: return "WhileLoop";
        case CommandType::ForLoopVar: return "ForLoopVar";
    }
    return "Program";
}

// ---------------------------------------------------------------------------------------------
// Start-up.

void CommandBox::Awake() {
    isConditionTrue = false;
    currentStep = 0;

    Engine& game = engine();
    if (GameObject* robot = game.FindWithTag(Tags::Player)) {
        robotMove = robot->GetComponent<MoveRobotScript>();
        robotChoices = robot->GetComponent<RobotChoices>();
    }
    progressIndicator = game.Find(std::string(CommandTypeName(commandType)) + " Indicator");
    runButton = game.Find("Execute Button");
    runProgram = runButton ? runButton->GetComponent<RunProgram>() : nullptr;
    GameObject* stepButton = game.Find("Step Button");
    stepProgram = stepButton ? stepButton->GetComponent<StepProgram>() : nullptr;

    objectC = game.Find("Show Variable c");
    if (objectC) {
        imageC = objectC->GetComponent<Image>();
        GameObject* text = objectC->Find("Text");
        textC = text ? text->GetComponent<Text>() : nullptr;
        HideVariableC();
        // Every box that starts on a level with a c display draws both anew.
        varC = Random::Range(2, 9);
        varD = Random::Range(2, 9);
        ShowC();
    }

    externalObj = nullptr;
    callerObj = nullptr;
    hasStepped = false;
    isInStepMode = true;
    defaultScale = Vector3::one();
    if (commandType == CommandType::Program) isCurrentlyActive = true;
    ResetPosition();
}

// ---------------------------------------------------------------------------------------------
// The step limit.

int CommandBox::GetTotalCommands() const {
    const GameObject& box = gameObject();
    const int children = box.ChildCount();
    if (!IsBlockName(box.name)) return children;
    return children > 2 ? children - 2 : 0;
}

int CommandBox::GetElseStatementPos() {
    maxStep = GetTotalCommands();
    const GameObject& box = gameObject();
    for (int i = 0; i < maxStep; ++i) {
        if (Contains(box.Child(i)->name, "Else")) return i;
    }
    return -1;
}

int CommandBox::GetMaxStep() {
    const int elsePos = GetElseStatementPos();
    if (commandType == CommandType::If && isConditionTrue && elsePos != -1) return elsePos;
    return GetTotalCommands();
}

// ---------------------------------------------------------------------------------------------
// Run control's operations.

void CommandBox::Run() {
    maxStep = GetMaxStep();
    GameObject& box = gameObject();
    if (IsBlockName(box.name)) {
        if (GameObject* button = box.Find("Button")) button->SetAsLastSibling();
        if (GameObject* parameter = box.Find("Parameter")) parameter->SetAsLastSibling();
    }
    if (maxStep > 0 && currentStep < maxStep) {
        isCodeRunning = true;
        MakeAllCommandsDraggable(false);
        isComplete = false;
    }
    isCodeRunning = true;
    hasStepped = false;
    lastActiveCommandBoxId = Id();
}

void CommandBox::Pause() {
    maxStep = GetMaxStep();
    isCodeRunning = false;
    MakeAllCommandsDraggable(true);
}

void CommandBox::ResetPosition() {
    maxStep = GetMaxStep();
    if (maxStep < currentStep) currentStep = 0;
    isCodeRunning = false;
    MakeAllCommandsDraggable(true);
    // A pass that was about to repeat belongs to the run being reset.
    repeatPending = false;

    GameObject& box = gameObject();
    for (int i = 0; i < currentStep && i < box.ChildCount(); ++i) {
        GameObject& child = *box.Child(i);
        if (auto* group = child.GetComponent<CanvasGroup>()) group->blocksRaycasts = true;
        child.transform.SetLocalScale(defaultScale);
        if (CommandBox* block = child.GetComponent<CommandBox>()) {
            // A For Loop Var is reset when it is next entered.
            const CommandType kind = block->commandType;
            if (kind == CommandType::ForLoop || kind == CommandType::RepeatUntilLoop || kind == CommandType::If ||
                kind == CommandType::WhileLoop) {
                block->ResetPosition();
            }
        }
        SetHighlight(child, false);
    }

    isConditionTrue = false;
    currentStep = 0;
    isFunctionActive = false;
    if (progressIndicator) {
        HideIndicator();
        SetIndicatorColour(Color::White());
    }
    externalObj = nullptr;
    isComplete = false;
    if (GameObject* unknown = objectToDestroy.Get()) {
        // Out of the box at once, so that the box no longer counts it.
        unknown->SetParent(nullptr, false);
        engine().Destroy(unknown);
    }
    objectToDestroy = nullptr;
}

void CommandBox::EnableCommands() {
    maxStep = GetMaxStep();
    GameObject& box = gameObject();
    for (int i = 0; i < maxStep; ++i) {
        GameObject& child = *box.Child(i);
        if (auto* group = child.GetComponent<CanvasGroup>()) {
            group->blocksRaycasts = true;
            child.transform.SetLocalScale(Vector3::one());
        }
        SetHighlight(child, false);
    }
}

void CommandBox::ClearCommands() {
    for (GameObject* child : gameObject().Children()) {
        child->SetParent(nullptr, false);
        engine().Destroy(child);
    }
}

void CommandBox::SetupNoFunctionInterface(bool hasLoopCommand) {
    Engine& game = engine();
    if (commandType == CommandType::Program) {
        maxCommands = hasLoopCommand ? 12 : 18;
        if (!hasLoopCommand) {
            for (GameObject* object : {&gameObject(), game.Find("Title Program")}) {
                if (!object) continue;
                if (auto* rect = object->GetComponent<RectTransform>()) rect->SetWidth(rect->Width() * kNoFunctionWidening);
            }
        }
    } else if (commandType == CommandType::Function) {
        if (GameObject* arrow = game.Find(std::string(CommandTypeName(commandType)) + " Indicator")) {
            Vector3 at = arrow->transform.Position();
            arrow->transform.SetPosition({kHiddenIndicatorX, at.y, 0});
        }
        if (GameObject* title = game.Find("Title Function")) title->SetActive(false);
        maxCommands = 0;
        gameObject().SetActive(false);
    }
}

void CommandBox::ShowVariableC() {
    if (imageC) imageC->SetEnabled(true);
    if (textC) textC->SetEnabled(true);
}

void CommandBox::HideVariableC() {
    if (imageC) imageC->SetEnabled(false);
    if (textC) textC->SetEnabled(false);
}

void CommandBox::ShowC() {
    if (textC) textC->text = "c = " + std::to_string(varC);
}

// ---------------------------------------------------------------------------------------------
// The messages between boxes.

bool CommandBox::OnMessage(std::string_view name) {
    if (name == Messages::ExternalCommandBoxComplete) {
        ExternalCommandBoxComplete();
        return true;
    }
    if (name == Messages::ExecuteCommandBox) {
        Log::Error("CommandBox \"" + gameObject().name + "\": \"ExecuteCommandBox\" needs its arguments; ignored");
        return true;
    }
    return false;
}

bool CommandBox::OnMessageWithArgument(std::string_view name, const std::any& argument) {
    if (name != Messages::ExecuteCommandBox) return OnMessage(name);
    const auto* args = std::any_cast<const ExecuteCommandBoxArguments*>(&argument);
    if (!args || !*args) {
        Log::Error("CommandBox \"" + gameObject().name +
                   "\": \"ExecuteCommandBox\" takes a const ExecuteCommandBoxArguments*; ignored");
        return true;
    }
    ExecuteCommandBox(**args);
    return true;
}

void CommandBox::ExecuteCommandBox(const ExecuteCommandBoxArguments& args) {
    if (commandType == CommandType::Function) {
        if (args.caller && IsWithin(*args.caller, gameObject())) {
            // The reset below re-runs the boxes that wait for this call; they go on from here
            // once it returns.
            callFrames.push_back(SaveBoxesUpTo(*args.caller, gameObject()));
        } else {
            // A call from outside starts afresh: frames left are those of a run that was reset.
            callFrames.clear();
        }
    }
    callerObj = args.caller;
    numberOfCallsParam = args.numberOfCalls;
    // Only the condition loops count 1000 + their condition index; a counted loop of 1000 passes
    // or more (a For Loop Var of a large c) is still a counted loop.
    choice = IsConditionLoop() && args.numberOfCalls >= 1000 ? args.numberOfCalls % 1000 : -100;
    if (IsBlockKind(commandType)) progressIndicator = args.indicator;
    ResetPosition();
    isCurrentlyActive = true;
    isConditionTrue = args.condition;
    Run();
    if (commandType == CommandType::If) {
        const int elsePos = GetElseStatementPos();
        // A condition that failed runs the Else part, or nothing when there is none.
        currentStep = args.condition ? 0 : (elsePos != -1 ? elsePos : GetTotalCommands());
        maxStep = GetMaxStep();
    }
}

void CommandBox::ExternalCommandBoxComplete() {
    externalObj = nullptr;
    isCurrentlyActive = true;
    isCodeRunning = true;
    lastActiveCommandBoxId = Id();
}

bool CommandBox::AcceptsCallFrom(const GameObject& caller) const {
    return NestedCallDepth() < kMaxFunctionCallDepth || !IsWithin(caller, gameObject());
}

CommandBox::CallFrame CommandBox::SaveBoxesUpTo(GameObject& caller, const GameObject& functionBox) {
    CallFrame frame;
    for (GameObject* at = &caller; at; at = at->Parent()) {
        if (CommandBox* box = at->GetComponent<CommandBox>()) {
            frame.push_back({box, box->currentStep, box->maxStep, box->isConditionTrue, box->isCurrentlyActive,
                             box->isCodeRunning, box->isComplete, box->numberOfCallsParam, box->choice,
                             box->progressIndicator, box->externalObj, box->callerObj});
        }
        if (at == &functionBox) break;
    }
    return frame;
}

void CommandBox::RestoreBoxes(const CallFrame& frame) {
    for (const SavedBoxState& saved : frame) {
        CommandBox* box = saved.box.Get();
        if (!box) continue;
        box->currentStep = saved.currentStep;
        box->maxStep = saved.maxStep;
        box->isConditionTrue = saved.isConditionTrue;
        box->isCurrentlyActive = saved.isCurrentlyActive;
        box->isCodeRunning = saved.isCodeRunning;
        box->isComplete = saved.isComplete;
        box->numberOfCallsParam = saved.numberOfCallsParam;
        box->choice = saved.choice;
        box->progressIndicator = saved.progressIndicator.Get();
        box->externalObj = saved.externalObj.Get();
        box->callerObj = saved.callerObj.Get();
        box->repeatPending = false;
        // The re-run left its commands draggable and unlit; the command it waits on lights again.
        if (box->isCodeRunning) box->MakeAllCommandsDraggable(false);
        GameObject& object = box->gameObject();
        if (box->currentStep > 0 && box->currentStep - 1 < object.ChildCount()) {
            SetHighlight(*object.Child(box->currentStep - 1), true);
        }
    }
}

void CommandBox::RefuseNestedCall() {
    Log::Error("CommandBox \"" + gameObject().name + "\": the Function box calls itself more than " +
               std::to_string(kMaxFunctionCallDepth) + " deep; the run ends");
    HighlightCurrentStep();
    SetIndicatorColour(Color{1, 0, 0, 1});
    SoundPlayer::PlayCollectError();
    EndProgram();
}

void CommandBox::StartCommandBox(GameObject& box, int numberOfCalls, GameObject* indicator, bool condition) {
    if (!box.GetComponent<CommandBox>()) {
        // Nothing would ever hand control back: waiting for it would stop the run for good.
        Log::Error("CommandBox \"" + gameObject().name + "\": \"" + box.name + "\" is no box; its commands are skipped");
        return;
    }
    externalObj = &box;
    isCurrentlyActive = false;
    const ExecuteCommandBoxArguments args{&gameObject(), numberOfCalls, indicator, condition};
    box.SendMessage(Messages::ExecuteCommandBox, std::any(&args));
}

// ---------------------------------------------------------------------------------------------
// The per-frame steps.

bool CommandBox::RobotIsStationary() const { return robotMove && robotMove->IsStationary(); }

bool CommandBox::IsConditionTrue(int condition) const {
    return robotChoices && robotChoices->IsConditionTrue(condition);
}

void CommandBox::Update() {
    // 1. A fall ends the program, whoever is running.
    if (isCurrentlyActive && robotMove && robotMove->HasFallenTooFar()) {
        EndProgram();
        return;
    }
    // 2. Only while run control runs or steps the program.
    if (!isActive) return;
    // 3. Step mode: pause once the command that this box issued last is over.
    if (isInStepMode && hasStepped && RobotIsStationary()) {
        hasStepped = false;
        if (lastActiveCommandBoxId == Id()) {
            Log::Info("Pausing now...");
            if (runProgram) runProgram->Pause();
            if (stepProgram) stepProgram->EnableButton();
        }
    }
    // 4. The next command waits for the robot and for any box this one started.
    if (!robotMove || !isCodeRunning || externalObj || !robotMove->IsStationary()) return;
    // 5. The c display shows while stepping.
    if (isInStepMode) {
        if (stepProgram) stepProgram->DisableButton();
        ShowVariableC();
    } else {
        HideVariableC();
    }
    // 6. The end of the box.
    if (currentStep >= maxStep) {
        EndOfBox();
        return;
    }
    GameObject& box = gameObject();
    if (currentStep >= box.ChildCount()) {
        // The box lost children since its step limit was computed (an edit while paused).
        maxStep = GetMaxStep();
        return;
    }
    // 7. to 9. Point at the command, run it, and (mostly) move on.
    GameObject& child = *box.Child(currentStep);
    PointIndicatorAt(child);
    RunCommand(child);
}

void CommandBox::LateUpdate() {
    if (!repeatPending) return;
    if (engine().FrameCount() <= repeatRequestFrame || engine().TimeSinceStart() < repeatDueTime) return;
    repeatPending = false;
    ResetPosition();
    Run();
}

void CommandBox::RunCommand(GameObject& child) {
    const Action action = ActionOf(child.name);
    if (action == Action::Unknown) {
        // The box stays here until the run is reset, which removes the child. Said once a run,
        // not once a frame.
        if (objectToDestroy.Get() != &child) {
            Log::Warning("IGNORE THIS COMMAND = " + child.name);
            objectToDestroy = &child;
        }
        return;
    }

    const int value = GetParameter(currentStep);
    if (commandListener) commandListener(*this, child, value);
    if (const CommandListener& watcher = ProgramRunState::Current().runWatcher) watcher(*this, child, value);
    MoveRobotScript& robot = *robotMove;
    GameObject* indicator = progressIndicator.Get();
    switch (action) {
        case Action::Forward:
            robot.moveForward(value);
            SoundPlayer::PlayMoveRobot();
            break;
        case Action::Left:
            robot.turnLeft(value);
            SoundPlayer::PlayMoveRobot();
            break;
        case Action::Right:
            robot.turnRight(value);
            SoundPlayer::PlayMoveRobot();
            break;
        case Action::Turn:
            robot.turn180(value);
            SoundPlayer::PlayMoveRobot();
            break;
        case Action::CollectChoice:
            PickupRule(value != 0 ? robot.collectDiamond(1) : robot.collectCoin(1));
            return;
        case Action::CollectDiamond:
            PickupRule(robot.collectDiamond(value));
            return;
        case Action::Collect:
            Log::Info(gameObject().name + " : Collect = " + std::to_string(currentStep));
            PickupRule(robot.collectCoin(value));
            return;
        case Action::Function: {
            GameObject* function = GameManager::instance && GameManager::instance->IsFunctionActive()
                                       ? engine().Find("Function")
                                       : nullptr;
            if (!function) break;
            if (const CommandBox* functionBox = function->GetComponent<CommandBox>();
                functionBox && !functionBox->AcceptsCallFrom(gameObject())) {
                RefuseNestedCall();
                return;
            }
            // The step is over before the call: a call from inside the Function box sets this box
            // aside as the call leaves it, to go on after the call.
            FinishStep();
            StartCommandBox(*function, value, nullptr, false);
            return;
        }
        case Action::ForLoopVar: {
            const int passes = value == 0 ? varC : varD;
            if (passes >= 1) StartCommandBox(child, passes, indicator, false);
            break;
        }
        case Action::ForLoop:
            StartCommandBox(child, value, indicator, false);
            break;
        case Action::RepeatUntilLoop:
            if (!IsConditionTrue(value)) StartCommandBox(child, 1000 + value, indicator, false);
            break;
        case Action::WhileLoop:
            if (IsConditionTrue(value)) StartCommandBox(child, 1000 + value, indicator, false);
            break;
        case Action::IfLessThanC:
        case Action::IfLessThanD:
        case Action::If: {
            const bool condition = action == Action::IfLessThanC   ? varC < value
                                   : action == Action::IfLessThanD ? varD < value
                                                                   : IsConditionTrue(value);
            StartCommandBox(child, 1, indicator, condition);
            if (GameObject* parameter = child.Find("Parameter"); parameter && progressIndicator) {
                PointIndicatorAt(*parameter);
            }
            break;
        }
        case Action::Else:
            break;
        case Action::InitialiseC:
            varC = value;
            ShowC();
            break;
        case Action::IncrementC:
            varC += value;
            ShowC();
            break;
        case Action::InitialiseD:
            varD = value;
            break;
        case Action::IncrementD:
            varD += value;
            break;
        case Action::Unknown:
            break;
    }
    FinishStep();
}

void CommandBox::HighlightCurrentStep() {
    GameObject& box = gameObject();
    if (currentStep < box.ChildCount()) SetHighlight(*box.Child(currentStep), true);
    if (currentStep > 0 && currentStep - 1 < box.ChildCount()) SetHighlight(*box.Child(currentStep - 1), false);
}

void CommandBox::FinishStep(bool highlight) {
    if (highlight) HighlightCurrentStep();
    hasStepped = true;
    currentStep += 1;
}

void CommandBox::PickupRule(bool pickedUp) {
    HighlightCurrentStep();
    if (pickedUp) {
        FinishStep(false);
        return;
    }
    // Nothing of that kind under the robot: the run ends on this command, with a red arrow.
    SetIndicatorColour(Color{1, 0, 0, 1});
    SoundPlayer::PlayCollectError();
    EndProgram();
}

void CommandBox::EndProgram() {
    isActive = false;
    isCurrentlyActive = false;
    if (runProgram) runProgram->SetResetState();
}

void CommandBox::EndOfBox() {
    GameObject& box = gameObject();
    if (maxStep > 0 && maxStep - 1 < box.ChildCount()) box.Child(maxStep - 1)->transform.SetLocalScale(Vector3::one());
    if (currentStep > 0 && currentStep - 1 < box.ChildCount()) SetHighlight(*box.Child(currentStep - 1), false);
    maxStep = GetMaxStep();
    isCodeRunning = false;
    MakeAllCommandsDraggable(true);

    if (commandType != CommandType::Program) {
        // Condition loops count 1000 + their condition and run until the condition decides.
        if (!IsConditionLoop()) numberOfCallsParam -= 1;
        const bool condition = IsConditionTrue(choice);
        const bool repeats =
            numberOfCallsParam > 0 && (commandType == CommandType::WhileLoop ? condition : !condition);
        if (repeats) {
            repeatPending = true;
            repeatRequestFrame = engine().FrameCount();
            repeatDueTime = engine().TimeSinceStart() + 0.01;
            return;
        }
        if (commandType == CommandType::Function && !callFrames.empty()) {
            // A call from inside returns: the boxes it re-ran take up where they stood, and the
            // caller goes on. This box is still running the call it came from.
            GameObject* caller = callerObj.Get();
            const CallFrame frame = std::move(callFrames.back());
            callFrames.pop_back();
            RestoreBoxes(frame);
            if (caller) caller->SendMessage(Messages::ExternalCommandBoxComplete);
            return;
        }
        if (commandType == CommandType::Function) HideIndicator();
        if (GameObject* caller = callerObj.Get()) {
            isCurrentlyActive = false;
            callerObj = nullptr;
            caller->SendMessage(Messages::ExternalCommandBoxComplete);
        }
    } else {
        if (runButton) runButton->SendMessage(Messages::EndProgram);
        HideIndicator();
    }
    isComplete = true;
}

// ---------------------------------------------------------------------------------------------
// Draggability and the arrow.

void CommandBox::MakeAllCommandsDraggable(bool value) {
    GameObject& box = gameObject();
    const int limit = maxStep < box.ChildCount() ? maxStep : box.ChildCount();
    for (int i = 0; i < limit; ++i) {
        auto* group = box.Child(i)->GetComponent<CanvasGroup>();
        if (group && group->interactable) group->blocksRaycasts = value;
    }
}

void CommandBox::PointIndicatorAt(const GameObject& target) {
    GameObject* arrow = progressIndicator.Get();
    if (!arrow) return;
    const Vector3 at = arrow->transform.Position();
    arrow->transform.SetPosition({target.transform.Position().x, at.y, 0});
}

void CommandBox::ClearProgressIndicator() {
    if (!progressIndicator) return;
    HideIndicator();
    SetIndicatorColour(Color::White());
}

void CommandBox::HideIndicator() {
    GameObject* arrow = progressIndicator.Get();
    if (!arrow) return;
    const Vector3 at = arrow->transform.Position();
    arrow->transform.SetPosition({kHiddenIndicatorX, at.y, 0});
}

void CommandBox::SetIndicatorColour(const Color& colour) {
    GameObject* arrow = progressIndicator.Get();
    if (!arrow) return;
    if (auto* image = arrow->GetComponent<Image>()) image->color = colour;
}

}  // namespace zimbly
