#include "tutorial/TutorialDirector.h"

#include "editor/ChangeChoice.h"
#include "editor/ChangeParam.h"
#include "editor/ChangeVariable.h"
#include "editor/CommandTable.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/DragCommand.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/UiList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompletePopup.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zimbly {

namespace {

// Drawn over every canvas of the level scene, the result popup's included.
constexpr int kPointerSortingOrder = 1000;
// Where the arrow's tip is in its picture, as a pivot.
constexpr Vector2 kTipPivot{0.2f, 0.86f};
// A finger's press and let-go, seen as the picture shrinking a little.
constexpr float kPressedScale = 0.85f;
constexpr float kPressSeconds = 0.07f;
// The pointer rests still over a box for a moment before letting go, so the editor has seen it there.
constexpr float kSettleBeforeRelease = 0.1f;
// After a drop the editor re-lays itself out (0.1 s later); the next gesture aims at the new places.
constexpr float kAfterDrop = 0.15f;
constexpr float kAfterValueTap = 0.12f;
// How far above the boxes a dragged-out command is let go: over the world, outside the editor.
constexpr float kDragOutHeight = -20;
// Where the pointer waits while the cat runs: right of the board, below the right-turn sign.
constexpr Vector2 kRestPoint{440, -100};
// Gaps from the last command of a box (or a block's header) to the point a new command is let go.
constexpr float kPastLastCommand = 32;
constexpr float kIntoEmptyBox = 50;
constexpr float kIntoEmptyBlock = 96;
// A command's usual run time at normal speed (a step forward, a turn, a pickup).
constexpr float kSecondsPerCommand = 0.8f;
// Taps a value editor takes at most to reach any value (single digits, wrapping).
constexpr int kMaxValueTaps = 11;
// The frames a wait may take per second of game time: as many as 240 frames a second.
constexpr float kFramesPerSecondLimit = 240;

// An interface object's rectangle in the canvas space.
std::optional<CanvasRect> AreaOf(const GameObject* object) {
    if (!object) return std::nullopt;
    const RectTransform* rect = object->GetComponent<RectTransform>();
    if (!rect) return std::nullopt;
    return rect->CanvasBounds();
}

std::optional<Vector2> CentreOf(const GameObject* object) {
    std::optional<CanvasRect> area = AreaOf(object);
    if (!area) return std::nullopt;
    return area->Centre();
}

// The header of a command element: where a drag takes it.
std::optional<Vector2> HeaderOf(const GameObject* element) { return element ? CentreOf(element->Find("Button")) : std::nullopt; }
std::optional<Vector2> ValueOf(const GameObject* element) { return element ? CentreOf(element->Find("Parameter")) : std::nullopt; }

// The commands a box or block holds, in order: its children without a block's header and value
// display, the placeholder of a drag, and what is being destroyed.
std::vector<GameObject*> CommandsOf(const GameObject* container) {
    std::vector<GameObject*> commands;
    if (!container) return commands;
    for (GameObject* child : container->Children()) {
        if (child->IsDestroyed() || child->name == "Button" || child->name == "Parameter" ||
            child->name == DragCommand::placeholderName) {
            continue;
        }
        commands.push_back(child);
    }
    return commands;
}

char LetterOf(const GameObject* element) {
    const CommandInfo* row = element ? FindCommandByName(element->name) : nullptr;
    return row ? row->letter : '?';
}

std::string NameOf(char letter) {
    const CommandInfo* row = FindCommandByLetter(letter);
    return row ? "\"" + std::string(row->elementName) + "\"" : std::string("\"") + letter + "\"";
}

std::string PathText(const std::string& box, const std::vector<int>& path) {
    std::string text = box + " box";
    for (int index : path) text += ", command " + std::to_string(index + 1);
    return text;
}

// The value an element's value editor shows, or nothing for an element without one.
std::optional<int> ShownValue(const GameObject* element) {
    const GameObject* parameter = element ? element->Find("Parameter") : nullptr;
    if (!parameter) return std::nullopt;
    if (auto* stepper = parameter->GetComponent<ChangeParam>()) return stepper->currentParam;
    if (auto* choice = parameter->GetComponent<ChangeChoice>()) return choice->CurrentChoice();
    if (auto* variable = parameter->GetComponent<ChangeVariable>()) return variable->CurrentChoice();
    return std::nullopt;
}

// Where a command let go ends up last in `container`: just past its last command, inside it.
Vector2 AppendPoint(const GameObject* container, bool isBlock) {
    const CanvasRect box = *AreaOf(container);
    const std::vector<GameObject*> commands = CommandsOf(container);
    float x = box.left + (isBlock ? kIntoEmptyBlock : kIntoEmptyBox);
    if (!commands.empty()) {
        if (std::optional<CanvasRect> last = AreaOf(commands.back())) x = last->right + kPastLastCommand;
    }
    return {std::min(x, box.right - 10), box.Centre().y};
}

float Executed(const std::vector<ProgramNode>& nodes, const std::vector<ProgramNode>& function, int depth) {
    // A function calling itself is cut off: the estimate only decides the speed.
    if (depth > 8) return 0;
    float count = 0;
    for (const ProgramNode& node : nodes) {
        if (node.letter == 'F') {
            count += 1 + Executed(function, function, depth + 1);
        } else if (node.letter == 'D') {
            count += 1 + static_cast<float>(node.value) * Executed(node.body, function, depth + 1);
        } else if (node.block) {
            // Conditions and open-ended loops: once through is the best guess without the world.
            count += 1 + Executed(node.body, function, depth + 1);
        } else {
            count += 1;
        }
    }
    return count;
}

}  // namespace

float TutorialDirector::EstimatedRunSeconds(const std::vector<ProgramNode>& program, const std::vector<ProgramNode>& function) {
    return kSecondsPerCommand * Executed(program, function, 0);
}

void TutorialDirector::Awake() {
    // This object is the pointer's canvas, drawn after the level's own canvases and popups.
    if (!gameObject().GetComponent<Canvas>()) gameObject().AddComponent<Canvas>().sortingOrder = kPointerSortingOrder;
    if (!gameObject().GetComponent<RectTransform>()) {
        gameObject().AddComponent<RectTransform>().SetSizeDelta({CanvasSpace::referenceWidth, CanvasSpace::referenceHeight});
    }
    GameObject* picture = gameObject().GetScene().CreateObject("Pointer", &gameObject());
    auto& rect = picture->AddComponent<RectTransform>();
    rect.SetSizeDelta({pointerSize, pointerSize});
    rect.pivot = kTipPivot;
    auto& image = picture->AddComponent<Image>();
    image.sprite = std::string(pointerPicture);
    // A picture only: the pointer's own events go to what lies under it.
    image.raycastTarget = false;
    pointer = picture;
}

void TutorialDirector::Start() {
    startedAt = engine().TimeSinceStart();
    StartRoutine(Direct());
}

void TutorialDirector::Update() {
    ++frames;
    if (finished || Failed()) return;
    if (engine().TimeSinceStart() - startedAt > maxSeconds || frames > maxFrames) {
        StopAllRoutines();
        Fail("the tutorial took longer than " + std::to_string(static_cast<int>(maxSeconds)) + " s");
    }
}

void TutorialDirector::Fail(std::string why) {
    if (Failed()) return;
    error = std::move(why);
    Log::Error("Tutorial of \"" + engine().ActiveSceneName() + "\": " + error);
    if (down) {
        down = false;
        engine().PlatformInput().PushMouseButton(0, false);
    }
}

void TutorialDirector::PushPointer() {
    const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
    engine().PlatformInput().PushMousePosition(space.ToScreen(at));
    if (GameObject* picture = pointer.Get()) {
        if (auto* rect = picture->GetComponent<RectTransform>()) rect->SetAnchoredPosition(at);
        const float scale = down ? kPressedScale : 1.0f;
        picture->transform.SetLocalScale({scale, scale, 1});
    }
}

GameObject* TutorialDirector::Box(const std::string& name) const {
    GameObject* box = engine().Find(name);
    return box && box->GetComponent<CommandBox>() ? box : nullptr;
}

GameObject* TutorialDirector::Resolve(const std::string& box, const std::vector<int>& path) const {
    GameObject* at = Box(box);
    for (int index : path) {
        const std::vector<GameObject*> commands = CommandsOf(at);
        if (index < 0 || index >= static_cast<int>(commands.size())) return nullptr;
        at = commands[static_cast<std::size_t>(index)];
    }
    return at;
}

GameObject* TutorialDirector::PaletteElement(char letter) const {
    const CommandInfo* row = FindCommandByLetter(letter);
    GameObject* palette = engine().Find("Commands");
    if (!row || !palette) return nullptr;
    for (GameObject* element : palette->Children()) {
        if (element->ActiveInHierarchy() && FindCommandByName(element->name) == row) return element;
    }
    return nullptr;
}

std::string TutorialDirector::BoxText(const std::string& box) const {
    GameObject* object = Box(box);
    return object ? object->GetComponent<CommandBox>()->GetCommandString() : "";
}

std::string TutorialDirector::ProgramText() const { return "Program=" + BoxText("Program") + "-Function=" + BoxText("Function"); }

// Every routine below is made into a named Routine before it is awaited, never inside the co_await
// expression itself: GCC 12 destroys some temporaries of a co_await expression twice (lambdas,
// strings, the copied arguments of a child routine), which corrupts the handles they hold.
Routine TutorialDirector::Direct() {
    PushPointer();
    Routine editorReady = WaitFor([this] { return Box("Program") && engine().Find("Commands"); }, 5, "the level's editor");
    co_await std::move(editorReady);
    if (Failed()) co_return;
    const auto* palette = engine().Find("Commands")->GetComponent<DetermineActiveCommands>();
    std::shared_ptr<LevelProgress> level = palette ? palette->levelProgress : nullptr;
    if (!level && GameManager::instance) level = GameManager::instance->GetActiveLevelProgress();
    if (!level || level->OfficialSolution.empty()) {
        Fail("the level has no official program");
        co_return;
    }
    target = level->OfficialSolution;
    co_await Hold(lookAtLevel);
    if (Failed()) co_return;
    co_await EnterProgram();
    if (Failed()) co_return;
    co_await Run();
    if (Failed()) co_return;
    finished = true;
}

Routine TutorialDirector::EnterProgram() {
    for (const std::string box : {"Program", "Function"}) {
        const std::vector<ProgramNode> wanted = ParseBoxText(BoxTextOf(target, box));
        if (!Box(box)) {
            if (!wanted.empty()) Fail("the level shows no " + box + " box for the official program " + target);
            if (Failed()) co_return;
            continue;
        }
        for (const TutorialStep& step : PlanBox(box, ParseBoxText(BoxText(box)), wanted)) {
            Routine gesture = DoStep(step);
            co_await std::move(gesture);
            if (Failed()) co_return;
        }
    }
    // The editor must now read back exactly what the level's record holds.
    for (const std::string box : {"Program", "Function"}) {
        if (ParseBoxText(BoxText(box)) != ParseBoxText(BoxTextOf(target, box))) {
            Fail("the boxes hold " + ProgramText() + ", not the official program " + target);
            co_return;
        }
    }
}

Routine TutorialDirector::DoStep(TutorialStep step) {
    const std::string where = PathText(step.box, step.path);
    switch (step.kind) {
        case TutorialStep::Kind::Remove: {
            GameObject* element = Resolve(step.box, step.path);
            std::optional<Vector2> header = HeaderOf(element);
            if (!element || !header || step.path.empty()) {
                Fail("there is no command to drag out at " + where);
                co_return;
            }
            ObjectRef<GameObject> container = element->Parent();
            const std::size_t before = CommandsOf(container.Get()).size();
            co_await Carry(*header, {header->x, kDragOutHeight});
            if (Failed()) co_return;
            Routine gone = WaitFor([container, before] { return container && CommandsOf(container.Get()).size() + 1 == before; }, 1,
                                   "the " + NameOf(step.letter) + " dragged out of the " + where + " to go");
            co_await std::move(gone);
            if (Failed()) co_return;
            co_await Hold(kAfterDrop);
            break;
        }
        case TutorialStep::Kind::Add: {
            GameObject* source = PaletteElement(step.letter);
            std::optional<Vector2> from = HeaderOf(source);
            if (!from) {
                Fail("the palette shows no " + NameOf(step.letter));
                co_return;
            }
            GameObject* into = Resolve(step.box, step.path);
            if (!into || !AreaOf(into)) {
                Fail("there is no " + where + " to carry " + NameOf(step.letter) + " into");
                co_return;
            }
            ObjectRef<GameObject> container = into;
            const std::size_t before = CommandsOf(into).size();
            co_await Carry(*from, AppendPoint(into, !step.path.empty()));
            if (Failed()) co_return;
            const char letter = step.letter;
            Routine landed = WaitFor(
                [container, before, letter] {
                    if (!container) return false;
                    const std::vector<GameObject*> commands = CommandsOf(container.Get());
                    return commands.size() == before + 1 && LetterOf(commands.back()) == letter;
                },
                1, "the " + NameOf(step.letter) + " carried into the " + where + " to land there");
            co_await std::move(landed);
            if (Failed()) co_return;
            co_await Hold(kAfterDrop);
            break;
        }
        case TutorialStep::Kind::SetValue: {
            for (int taps = 0;; ++taps) {
                GameObject* element = Resolve(step.box, step.path);
                std::optional<int> shown = ShownValue(element);
                std::optional<Vector2> value = ValueOf(element);
                if (!shown || !value) {
                    Fail("the " + NameOf(step.letter) + " at " + where + " shows no value to set");
                    co_return;
                }
                if (*shown == step.value) break;
                if (taps >= kMaxValueTaps) {
                    Fail("the " + NameOf(step.letter) + " at " + where + " does not reach " + std::to_string(step.value) +
                         " by taps (it shows " + std::to_string(*shown) + ")");
                    co_return;
                }
                co_await Tap(*value);
                if (Failed()) co_return;
                co_await Hold(kAfterValueTap);
            }
            break;
        }
    }
}

Routine TutorialDirector::Run() {
    const float estimate = EstimatedRunSeconds(ParseBoxText(BoxTextOf(target, "Program")), ParseBoxText(BoxTextOf(target, "Function")));
    float speedUp = 1;
    if (estimate > longestNormalRun && GameManager::instance && GameManager::instance->ShouldMoveAtNormalSpeed()) {
        std::optional<Vector2> speed = CentreOf(engine().Find("Speed Button"));
        if (!speed) {
            Fail("the level has no speed button");
            co_return;
        }
        co_await Tap(*speed);
        if (Failed()) co_return;
        Routine faster = WaitFor([] { return GameManager::instance && !GameManager::instance->ShouldMoveAtNormalSpeed(); }, 1,
                                 "the speed button to switch to the fast speed");
        co_await std::move(faster);
        if (Failed()) co_return;
        speedUp = 2;
    }

    GameObject* button = engine().Find("Execute Button");
    std::optional<Vector2> run = CentreOf(button);
    ObjectRef<RunProgram> control = button ? button->GetComponent<RunProgram>() : nullptr;
    if (!run || !control) {
        Fail("the level has no run button");
        co_return;
    }
    co_await Tap(*run);
    if (Failed()) co_return;
    Routine started = WaitFor([control] { return control && control->CheckIfStarted(); }, 1, "the run button to start the program");
    co_await std::move(started);
    if (Failed()) co_return;
    co_await MoveTo(kRestPoint);
    if (Failed()) co_return;

    // The run ends at the finish (the detector completes) or elsewhere (the run control goes back
    // to its reset state without a completion).
    auto completed = [this] {
        for (FinishDetector* detector : engine().FindObjectsOfType<FinishDetector>()) {
            if (detector->isComplete) return true;
        }
        return false;
    };
    auto ended = [control] { return !control || control->CurrentState() == RunProgram::State::Reset; };
    // The detector rates the run at the physics step after the last command.
    constexpr float kRatingDelay = 1;
    Routine runEnded = WaitFor([completed, ended] { return completed() || ended(); }, estimate / speedUp * 2 + 10, "the run to end");
    co_await std::move(runEnded);
    if (Failed()) co_return;
    for (float waited = 0; !completed() && waited < kRatingDelay; waited += Time::deltaTime()) {
        PushPointer();
        co_await NextFrame();
    }
    if (!completed()) {
        Fail("the program ended without taking the cat to the finish");
        co_return;
    }
    Routine popup = WaitFor([this] { return engine().FindObjectOfType<LevelCompletePopup>() != nullptr; }, 8, "the result popup to open");
    co_await std::move(popup);
    if (Failed()) co_return;
    // The popup's stars come in one after another; the picture holds once the last has grown.
    const LevelCompletePopup* shown = engine().FindObjectOfType<LevelCompletePopup>();
    co_await Hold(shown->StarShownTime(2) + shown->starGrowDuration + holdAtEnd);
}

Routine TutorialDirector::MoveTo(Vector2 to) {
    const Vector2 from = at;
    const Vector2 way = to - from;
    const float distance = std::sqrt(way.x * way.x + way.y * way.y);
    const float seconds = std::clamp(shortestMove + distance / unitsPerSecond, shortestMove, down ? longestCarry : longestMove);
    // A hand's path bows a little to one side, as an arm swings from the shoulder.
    const Vector2 side = distance > 0 ? Vector2{-way.y / distance, way.x / distance} : Vector2{};
    const float bow = std::min(distance * 0.08f, 28.0f);
    float t = 0;
    const int frameLimit = static_cast<int>(seconds * kFramesPerSecondLimit) + 2;
    for (int frame = 0; t < 1 && frame < frameLimit; ++frame) {
        t = std::min(1.0f, t + Time::deltaTime() / seconds);
        const float eased = t * t * (3 - 2 * t);
        at = from + way * eased + side * (bow * std::sin(3.14159265f * t));
        PushPointer();
        co_await NextFrame();
    }
    at = to;
    PushPointer();
}

Routine TutorialDirector::Press() {
    down = true;
    PushPointer();
    engine().PlatformInput().PushMouseButton(0, true);
    co_await Hold(kPressSeconds);
}

Routine TutorialDirector::Release() {
    down = false;
    PushPointer();
    engine().PlatformInput().PushMouseButton(0, false);
    co_await Hold(kPressSeconds);
}

Routine TutorialDirector::Tap(Vector2 where) {
    co_await MoveTo(where);
    co_await Press();
    co_await Release();
}

Routine TutorialDirector::Carry(Vector2 from, Vector2 to) {
    co_await MoveTo(from);
    co_await Press();
    co_await MoveTo(to);
    co_await Hold(kSettleBeforeRelease);
    co_await Release();
}

Routine TutorialDirector::Hold(float seconds) {
    float waited = 0;
    const int frameLimit = static_cast<int>(seconds * kFramesPerSecondLimit) + 1;
    for (int frame = 0; waited < seconds && frame < frameLimit; ++frame) {
        PushPointer();
        co_await NextFrame();
        waited += Time::deltaTime();
    }
}

Routine TutorialDirector::WaitFor(std::function<bool()> done, float seconds, std::string what) {
    float waited = 0;
    const int frameLimit = static_cast<int>(seconds * kFramesPerSecondLimit) + 1;
    for (int frame = 0; !done(); ++frame) {
        if (waited >= seconds || frame >= frameLimit) {
            Fail("waited " + std::to_string(seconds).substr(0, 4) + " s for " + what);
            co_return;
        }
        PushPointer();
        co_await NextFrame();
        waited += Time::deltaTime();
    }
}

}  // namespace zimbly
