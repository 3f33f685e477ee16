#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ObjectRef.h"

#include <string_view>
#include <vector>

namespace zimbly {

class CanvasGroup;
class ClickCommandBox;
class CommandBox;
class GameObject;
class ResetOrReloadLevel;
class StepProgram;
class TogglePlayButton;

// The run button's state machine (on "Execute Button"): a press runs the program, pauses it, or,
// once it has ended, resets the world and the boxes. It also holds the step and reset operations
// the other controls call, and enables and disables the editor around a run.
//
//   Run --press--> Pause --press--> Run ...
//   Run or Pause --program ended, robot fell, pickup failed, program edited--> Reset
//   Reset --press (world and boxes reset)--> Run
// A step press leaves the state at Run.
class RunProgram : public Component, public PointerClickHandler {
public:
    enum class State { Run = 0, Pause = 1, Reset = 2 };

    bool hasProgramStarted = false;
    ObjectRef<CommandBox> programCommandController;
    // The Program box's tap handler: a run switches every box's tap highlight off through it.
    ObjectRef<ClickCommandBox> clickProgramCommandBox;
    ObjectRef<TogglePlayButton> togglePlayButton;
    ObjectRef<CanvasGroup> functionCanvasGroup;
    ObjectRef<CanvasGroup> commandsCanvasGroup;
    ObjectRef<StepProgram> stepProgram;
    ObjectRef<ResetOrReloadLevel> resetOrReloadLevel;
    // "Previous Rating": its stars (scoring/, which builds on run control) are shown again after a
    // reset through the message ShowStars.
    ObjectRef<GameObject> displayPreviousRating;
    State currentState = State::Run;
    bool isInStepMode = false;

    // Pressing the run button, whatever its interactable setting.
    void ButtonClick();
    // A tap or a click on the button.
    void OnPointerClick(PointerEventData&) override { ButtonClick(); }

    // Starts (or continues) the current box and disables the editor, except in step mode.
    void Run();
    // Stops issuing commands once the robot's current movement is over.
    void Pause();
    // One command further (the step button).
    void Step();
    // The world, the counters and the boxes back to their state before the run.
    void Reset();
    // Every box back to its state before the run; the Function box and the palette enabled.
    void ResetPosition();
    // The Program box has run its last command.
    void EndProgram();

    void SetRunState();
    void SetPauseState();
    void SetResetState();

    bool CheckIfStarted() const;
    bool HasProgramStarted() const { return hasProgramStarted; }
    State CurrentState() const { return currentState; }

protected:
    void Awake() override;
    void Start() override;
    bool OnMessage(std::string_view name) override;

private:
    // The palette, the Function box and every box's commands receive pointer events again.
    void EnableAllCommands();
    // Every box of the scene (objects tagged "CommandBox" that carry one), in look-up order.
    std::vector<CommandBox*> Boxes() const;
    // The first box that is the current box, or nullptr.
    CommandBox* CurrentBox() const;
    void ShowRunSprite();
};

}  // namespace zimbly
