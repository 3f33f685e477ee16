#include "editor/EditHistory.h"

#include "editor/DetermineActiveCommands.h"
#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "execution/ExecutionHelpers.h"
#include "execution/RunProgram.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

namespace {

// One level's history, kept by the engine so that the reload of the level can hand it on.
struct EditHistoryState {
    std::string sceneName;
    // The programs before each edit, oldest first, and the programs undone, the latest last.
    std::deque<std::string> undo;
    std::vector<std::string> redo;
    // The program the boxes held when last looked at; none before the level's first look.
    std::optional<std::string> current;
    // The scene that is reloading and takes the history over.
    std::string keepFor;
};

EditHistoryState& State() { return EngineServices::Current().Get<EditHistoryState>(); }

const Color kEnabled = Color::White();
// A button with nothing to do stays in its place, faded, so the row does not jump.
const Color kDisabled = Color::FromBytes(255, 255, 255, 90);

}  // namespace

void EditHistory::KeepThroughReload(Engine& engine) { engine.Services().Get<EditHistoryState>().keepFor = engine.ActiveSceneName(); }

const std::deque<std::string>& EditHistory::UndoTexts() const { return State().undo; }

bool EditHistory::CanUndo() const { return !State().undo.empty() && !IsRunning(); }
bool EditHistory::CanRedo() const { return !State().redo.empty() && !IsRunning(); }

bool EditHistory::IsRunning() const {
    const RunProgram* run = Helpers::GetRunProgram();
    return run && run->CurrentState() == RunProgram::State::Pause;
}

std::string EditHistory::ProgramTextNow() const {
    Helpers::SetProgramAndFunction();
    auto textOf = [](GameObject* box) {
        const CommandBox* commands = box ? box->GetComponent<CommandBox>() : nullptr;
        return commands ? commands->GetCommandString() : std::string();
    };
    return "Program=" + textOf(Helpers::program.Get()) + "-Function=" + textOf(Helpers::function.Get());
}

void EditHistory::Start() {
    EditHistoryState& state = State();
    const std::string& scene = engine().ActiveSceneName();
    if (state.keepFor != scene || state.sceneName != scene) {
        state = EditHistoryState{};
        state.sceneName = scene;
    }
    state.keepFor.clear();
}

void EditHistory::Update() {
    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    if (!control) return;
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    if (Input::GetKeyDown(Key::Z)) {
        shift ? Redo() : Undo();
    } else if (Input::GetKeyDown(Key::Y)) {
        Redo();
    }
}

void EditHistory::LateUpdate() {
    // After every Update of the frame: the level's set-up has filled the boxes, and a drag that
    // ended this frame has put its command down.
    TakeChange();
    ShowButtons();
}

void EditHistory::TakeChange() {
    if (IsRunning()) return;
    // A placed command being dragged has left its box and keeps its place there with a
    // placeholder until it is put down: the move is taken once, when it ends.
    GameObject* placeholder = engine().Find("Placeholder Command");
    if (placeholder && !placeholder->IsDestroyed()) return;
    EditHistoryState& state = State();
    std::string now = ProgramTextNow();
    if (state.current && *state.current != now) {
        state.undo.push_back(std::move(*state.current));
        if (state.undo.size() > maxEdits) state.undo.pop_front();
        state.redo.clear();
    }
    state.current = std::move(now);
}

void EditHistory::Undo() {
    EditHistoryState& state = State();
    // An edit made in this very frame is taken first, so that it is the one undone.
    TakeChange();
    if (!CanUndo()) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    std::string before = std::move(state.undo.back());
    state.undo.pop_back();
    if (state.current) state.redo.push_back(std::move(*state.current));
    Restore(before);
    SoundPlayer::PlayRemoveCommand();
    ShowButtons();
}

void EditHistory::Redo() {
    EditHistoryState& state = State();
    if (!CanRedo()) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    std::string after = std::move(state.redo.back());
    state.redo.pop_back();
    if (state.current) state.undo.push_back(std::move(*state.current));
    Restore(after);
    SoundPlayer::PlayAddCommand();
    ShowButtons();
}

void EditHistory::Restore(const std::string& text) {
    State().current = text;
    // The world and the boxes go back before the boxes are rebuilt: the interpreter must not hold
    // on to commands that are about to go.
    if (RunProgram* run = Helpers::GetRunProgram(); run && run->HasProgramStarted()) run->Reset();
    Helpers::EmptyProgramAndFunction();
    GameObject* palette = engine().Find("Commands");
    DetermineActiveCommands* reader = palette ? palette->GetComponent<DetermineActiveCommands>() : nullptr;
    if (!reader) {
        Log::Warning("EditHistory: the scene has no palette \"Commands\" to read the program with");
        return;
    }
    reader->SetupProgramAndFunction(text);
    Helpers::ResizeAllContainers();
    // What the boxes hold now, as the writer puts it, so that the rebuilt program is no new edit.
    State().current = ProgramTextNow();
}

void EditHistory::ShowButtons() {
    if (undoButton) undoButton->color = CanUndo() ? kEnabled : kDisabled;
    if (redoButton) redoButton->color = CanRedo() ? kEnabled : kDisabled;
}

void EditHistoryButton::OnPointerClick(PointerEventData&) {
    if (!history) return;
    action == Action::Undo ? history->Undo() : history->Redo();
}

EditHistory& BuildEditHistory(Scene& scene, GameObject* canvas, float y) {
    namespace L = EditHistoryLayout;
    auto& history = scene.CreateObject("Edit History")->AddComponent<EditHistory>();
    auto button = [&](const char* name, float x, const char* sprite, EditHistoryButton::Action action) {
        GameObject* object = scene.CreateObject(name, canvas);
        auto& rect = object->AddComponent<RectTransform>();
        rect.SetSizeDelta(L::buttonSize);
        rect.SetAnchoredPosition({x, y});
        auto& image = object->AddComponent<Image>();
        image.sprite = sprite;
        image.color = kDisabled;
        auto& tap = object->AddComponent<EditHistoryButton>();
        tap.action = action;
        tap.history = &history;
        return &image;
    };
    history.undoButton = button("Undo Button", L::undoX, "button-undo", EditHistoryButton::Action::Undo);
    history.redoButton = button("Redo Button", L::redoX, "button-redo", EditHistoryButton::Action::Redo);
    return history;
}

}  // namespace zimbly
