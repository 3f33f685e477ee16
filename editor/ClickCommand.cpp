#include "editor/ClickCommand.h"

#include "editor/ClickCommandBox.h"
#include "editor/DragCommand.h"
#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "game_state/GameTags.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The box the child marked as the tap target: the first box whose highlight is on.
GameObject* HighlightedBox(Engine& engine) {
    for (GameObject* box : engine.FindGameObjectsWithTag(Tags::CommandBox)) {
        const ClickCommandBox* tap = box->GetComponent<ClickCommandBox>();
        if (!box->IsDestroyed() && tap && tap->isHighlighted) return box;
    }
    return nullptr;
}

bool IsBlockBox(const GameObject& box) {
    const CommandBox* commands = box.GetComponent<CommandBox>();
    return commands && CommandBox::IsBlockKind(commands->commandType);
}

float WidthOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->Width() : 0;
}

float HeightOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->Height() : 0;
}

}  // namespace

void ClickCommand::Start() {
    program = engine().Find("Program");
    function = engine().Find("Function");
    hasBeenClicked = false;
}

void ClickCommand::OnPointerClick(PointerEventData&) {
    GameObject* element = gameObject().Parent();
    GameObject* box = element ? element->Parent() : nullptr;
    if (box && box->name == "Commands") {
        AddToTapTarget(*element);
    } else if (box && Helpers::IsEditorBox(box)) {
        RemoveFromBox(*element, *box);
    }
    Helpers::ResetRunAfterEdit();
}

GameObject* ClickCommand::TargetFor(const GameObject& paletteElement) {
    if (!program) program = engine().Find("Program");
    GameObject* target = HighlightedBox(engine());
    if (!target) target = program.Get();
    if (!target) return nullptr;

    // A Function command never goes into the Function box nor into a block directly inside it.
    if (Contains(paletteElement.name, "Function") &&
        (Contains(target->name, "Function") || (target->Parent() && Contains(target->Parent()->name, "Function")))) {
        return program.Get();
    }
    // Counter commands do not go into a For Loop Var block: they go to its top box instead.
    if ((Contains(paletteElement.name, "Initialise") || Contains(paletteElement.name, "Increment")) &&
        Contains(target->name, "For Loop Var")) {
        GameObject* ancestor = target->Parent();
        for (int i = 0; i < maxAncestorsToTopBox && ancestor; ++i, ancestor = ancestor->Parent()) {
            if (ancestor->name == "Program" || ancestor->name == "Function") return ancestor;
        }
        Log::Warning("Couldn't find Program or Function");
    }
    return target;
}

void ClickCommand::AddToTapTarget(GameObject& paletteElement) {
    GameObject* target = TargetFor(paletteElement);
    if (!target || !Helpers::CanAddCommands(target, &paletteElement)) {
        if (!target) Log::Warning("ClickCommand on \"" + paletteElement.name + "\": the scene has no Program box to add to");
        SoundPlayer::PlayErrorCommand();
        return;
    }
    GameObject* copy = engine().Instantiate(commandTemplate, target);
    if (!copy) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    copy->name += std::to_string(Random::Range(1, 10000));
    copy->transform.SetLocalScale(Vector3::one());

    if (DragCommand* drag = copy->GetComponent<DragCommand>()) {
        using Command = DragCommand::Command;
        const Command kind = drag->command;
        if (kind == Command::ForLoop || kind == Command::RepeatUntilLoop || kind == Command::WhileLoop ||
            kind == Command::If || kind == Command::ForLoopVar) {
            // A new block is where the next taps go.
            if (GameObject* parameter = copy->Find("Parameter")) parameter->SetActive(true);
            ClickCommandBox::SwitchOffHighlightAll();
            if (ClickCommandBox* tap = copy->GetComponent<ClickCommandBox>()) tap->SwitchOnHighlight();
        }
        drag->isInStartMode = false;
        drag->isInDropZone = true;
        drag->placeholderParent = target;
    }
    if (IsBlockBox(*target)) {
        Helpers::UpdateBlockStatementSize(target, 0);
        Helpers::MoveButtonAndParameterToEnd(target);
    }
    Helpers::IncreaseParentContainerHeight(copy, HeightOf(*copy));
    SoundPlayer::PlayAddCommand();
}

void ClickCommand::RemoveFromBox(GameObject& element, GameObject& box) {
    SoundPlayer::PlayRemoveCommand();
    if (Helpers::IsABlockStatement(box)) Helpers::UpdateBlockStatementSize(&box, -1, -WidthOf(element));
    if (DragCommand* drag = element.GetComponent<DragCommand>()) drag->DestroyPlaceholder();
    Destroy(&element);
}

}  // namespace zimbly
