#include "execution/RunProgram.h"

#include "editor/ClickCommandBox.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "execution/CommandBox.h"
#include "execution/ResetOrReloadLevel.h"
#include "execution/StepProgram.h"
#include "execution/TogglePlayButton.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "sound/SoundPlayer.h"

#include <array>

namespace zimbly {

namespace {

// Both switches of a canvas group.
void SetGroup(CanvasGroup* group, bool receivesPointer, bool interactable) {
    if (!group) return;
    group->blocksRaycasts = receivesPointer;
    group->interactable = interactable;
}

CanvasGroup* GroupOf(Engine& engine, std::string_view name) {
    GameObject* object = engine.Find(name);
    return object ? object->GetComponent<CanvasGroup>() : nullptr;
}

void SendToTagged(Engine& engine, std::string_view tag, std::string_view message) {
    for (GameObject* object : engine.FindGameObjectsWithTag(tag)) object->SendMessage(message);
}

// What a reset puts back, in this order.
constexpr std::array<std::string_view, 6> kResetTags = {Tags::Player, Tags::Crate, Tags::Star, Tags::Diamond,
                                                        Tags::TileFinish, Tags::MoveableInterface};

}  // namespace

void RunProgram::Awake() {
    Engine& game = engine();
    if (GameObject* program = game.Find("Program")) {
        programCommandController = program->GetComponent<CommandBox>();
        clickProgramCommandBox = program->GetComponent<ClickCommandBox>();
    }
    functionCanvasGroup = GroupOf(game, "Function");
    commandsCanvasGroup = GroupOf(game, "Commands");
    togglePlayButton = GetComponent<TogglePlayButton>();
    GameObject* step = game.Find("Step Button");
    stepProgram = step ? step->GetComponent<StepProgram>() : nullptr;
    GameObject* reset = game.Find("Reset Button");
    resetOrReloadLevel = reset ? reset->GetComponent<ResetOrReloadLevel>() : nullptr;
    displayPreviousRating = game.Find("Previous Rating");
}

void RunProgram::Start() {
    currentState = State::Run;
    ShowRunSprite();
}

bool RunProgram::OnMessage(std::string_view name) {
    if (name == Messages::EndProgram) {
        EndProgram();
        return true;
    }
    return false;
}

void RunProgram::ButtonClick() {
    switch (currentState) {
        case State::Run:
            SoundPlayer::PlayRunCommand();
            isInStepMode = false;
            Run();
            break;
        case State::Pause:
            SoundPlayer::PlayRunCommand();
            Pause();
            break;
        case State::Reset:
            SoundPlayer::PlayLevelReset();
            Reset();
            break;
    }
}

std::vector<CommandBox*> RunProgram::Boxes() const {
    std::vector<CommandBox*> boxes;
    for (GameObject* object : engine().FindGameObjectsWithTag(Tags::CommandBox)) {
        if (CommandBox* box = object->GetComponent<CommandBox>()) boxes.push_back(box);
    }
    return boxes;
}

CommandBox* RunProgram::CurrentBox() const {
    for (CommandBox* box : Boxes()) {
        if (box->isCurrentlyActive) return box;
    }
    return nullptr;
}

bool RunProgram::CheckIfStarted() const { return programCommandController && programCommandController->CheckIfStarted(); }

void RunProgram::Run() {
    Engine& game = engine();
    if (!hasProgramStarted) SendToTagged(game, Tags::Counter, Messages::ShowCounter);
    if (CommandBox* current = CurrentBox()) current->Run();
    for (CommandBox* box : Boxes()) {
        box->isActive = true;
        box->isInStepMode = isInStepMode;
    }
    if (clickProgramCommandBox) clickProgramCommandBox->SwitchOffHighlightAll();
    if (!isInStepMode) {
        SetGroup(commandsCanvasGroup.Get(), false, false);
        // The Function box keeps its interactable setting; it only stops catching the pointer.
        if (functionCanvasGroup) functionCanvasGroup->blocksRaycasts = false;
        SetPauseState();
        if (stepProgram) stepProgram->DisableButton();
    }
    if (resetOrReloadLevel) resetOrReloadLevel->SetModeToReset();
    hasProgramStarted = true;
}

void RunProgram::Step() {
    isInStepMode = true;
    Run();
    hasProgramStarted = true;
    if (stepProgram) stepProgram->EnableButton();
}

void RunProgram::Pause() {
    for (CommandBox* box : Boxes()) {
        box->isActive = false;
        box->Pause();
        box->ShowVariableC();
    }
    if (!isInStepMode) {
        EnableAllCommands();
        SetRunState();
    }
    if (stepProgram) stepProgram->EnableButton();
}

void RunProgram::ResetPosition() {
    isInStepMode = false;
    CommandBox* program = programCommandController.Get();
    for (CommandBox* box : Boxes()) {
        box->isInStepMode = false;
        box->isCurrentlyActive = box == program;
        box->ResetPosition();
    }
    SetGroup(functionCanvasGroup.Get(), true, true);
    SetGroup(commandsCanvasGroup.Get(), true, true);
}

void RunProgram::Reset() {
    ResetPosition();
    Engine& game = engine();
    for (std::string_view tag : kResetTags) SendToTagged(game, tag, Messages::ResetPosition);
    SendToTagged(game, Tags::Counter, Messages::ResetCounter);
    // After the world objects are back, so that every coin and diamond is counted again.
    if (GameManager::instance) GameManager::instance->InitLevel();
    currentState = State::Run;
    ShowRunSprite();
    if (stepProgram) stepProgram->EnableButton();
    if (resetOrReloadLevel) resetOrReloadLevel->SetModeToReload();
    if (displayPreviousRating) displayPreviousRating->SendMessage(Messages::ShowStars);
    hasProgramStarted = false;
}

void RunProgram::EnableAllCommands() {
    SetGroup(commandsCanvasGroup.Get(), true, true);
    SetGroup(functionCanvasGroup.Get(), true, true);
    for (CommandBox* box : Boxes()) box->EnableCommands();
}

void RunProgram::EndProgram() {
    EnableAllCommands();
    SetResetState();
}

void RunProgram::ShowRunSprite() {
    if (togglePlayButton) togglePlayButton->ShowRunSprite();
}

void RunProgram::SetRunState() {
    currentState = State::Run;
    ShowRunSprite();
}

void RunProgram::SetPauseState() {
    currentState = State::Pause;
    if (togglePlayButton) togglePlayButton->ShowPauseSprite();
}

void RunProgram::SetResetState() {
    const State old = currentState;
    currentState = State::Reset;
    if (togglePlayButton) togglePlayButton->ShowResetSprite();
    if (stepProgram) stepProgram->DisableButton();
    if (resetOrReloadLevel) resetOrReloadLevel->SetModeToReload();
    if (old != State::Reset) EnableAllCommands();
}

}  // namespace zimbly
