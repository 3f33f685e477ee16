/*
 * Sizes the nested command blocks of the editor and decides whether a command may stand in a given
 * box. Boxes, blocks and headers are recognised by object name alone, and the shared `program` and
 * `function` references are filled on demand by SetProgramAndFunction. Sizing has two routes:
 * UpdateBlockStatementSize works upwards from one edited block, while ResizeAllContainers
 * recomputes both boxes from the top down. CanAddCommands checks only capacity and
 * CheckDropPlacement only placement, so a caller that needs both answers has to ask both.
 */
#include "editor/EditorHelpers.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "execution/ExecutionHelpers.h"
#include "game_state/GameManager.h"

#include <algorithm>

namespace zimbly::Helpers {

namespace {

constexpr std::string_view kButton = "Button";
constexpr std::string_view kParameter = "Parameter";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Header children are part of a block's frame and not of its body, so the width sums leave them
// out.
bool IsHeaderChild(const GameObject& child) { return child.name == kButton || child.name == kParameter; }

float WidthOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->Width() : 0;
}

float HeightOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->Height() : 0;
}

void SetWidth(GameObject& object, float width) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) rect->SetWidth(width);
}

void SetHeight(GameObject& object, float height) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) rect->SetHeight(height);
}

// The null test comes first because an empty `program` or `function` reference also yields null,
// and a null object would then match it.
bool IsTopBox(const GameObject* object) {
    return object && (object == program.Get() || object == function.Get());
}

// Every block at any depth below `box` back to the default height; widths are kept.
void ResetHeights(const GameObject& box) {
    for (GameObject* child : box.Children()) {
        if (IsABlockStatement(*child)) SetHeight(*child, defaultContainerHeight);
        ResetHeights(*child);
    }
}

// The deepest block of the subtree of `block` (depth 0), depth first in child order; among
// equally deep blocks the one visited last.
void FindDeepestBlock(GameObject* block, int depth, GameObject*& deepest, int& deepestDepth) {
    if (depth >= deepestDepth) {
        deepest = block;
        deepestDepth = depth;
    }
    for (GameObject* child : block->Children()) {
        if (IsABlockStatement(*child)) FindDeepestBlock(child, depth + 1, deepest, deepestDepth);
    }
}

void HeightPass(const GameObject& box) {
    // Heights have to be reset first: IncreaseParentContainerHeight only raises, so a block that
    // lost its inner blocks would otherwise keep its old height.
    ResetHeights(box);
    for (GameObject* child : box.Children()) {
        if (!IsABlockStatement(*child)) continue;
        GameObject* deepest = child;
        int deepestDepth = 0;
        FindDeepestBlock(child, 0, deepest, deepestDepth);
        // Only the chain from the deepest block up to this top-level block grows; side branches
        // stay at the default. Three blocks nested in each other get 84, 100 and 116 from the
        // inside out.
        IncreaseParentContainerHeight(deepest, defaultContainerHeight);
    }
}

// The width the full pass gives `object`: every simple command counts defaultButtonWidth whatever
// its real width, blocks count their own result. Sets it on every block; the top boxes keep the
// width the scene gave them.
float WidthPass(GameObject& object) {
    // The sum starts with the block's own header. A block with two simple commands gets 66 + 66 +
    // 66 + 2 * 2 = 202, and a block holding only that one gets 66 + 202 + 2 = 270.
    float total = defaultButtonWidth;
    for (GameObject* child : object.Children()) {
        if (IsABlockStatement(*child)) {
            total += WidthPass(*child);
        } else if (!IsHeaderChild(*child)) {
            total += defaultButtonWidth;
        }
    }
    // The two subtracted children are "Button" and "Parameter". With nothing else inside, the
    // width still leaves room for one command: 66 + 66 + 2 = 134.
    const int bodyCount = object.ChildCount() - 2;
    const float width = bodyCount <= 0 ? total + defaultButtonWidth + buttonWidthOffset
                                       : total + static_cast<float>(buttonWidthOffset * bodyCount);
    if (!IsTopBox(&object)) SetWidth(object, width);
    return width;
}

int MovesOf(const GameObject* box) {
    const CommandBox* commands = box ? box->GetComponent<CommandBox>() : nullptr;
    return commands ? commands->GetNumberOfCommmandsUsed() : 0;
}

}  // namespace

void SetProgramAndFunction() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    if (!program) program = engine->Find("Program");
    if (!function) function = engine->Find("Function");
}

void EmptyProgramAndFunction() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    // The references can be empty after a scene change, so they are looked up before the loop; a
    // box that is still not found is skipped.
    SetProgramAndFunction();
    for (GameObject* box : {program.Get(), function.Get()}) {
        if (!box) continue;
        for (GameObject* child : box->Children()) {
            child->SetParent(nullptr, false);
            engine->Destroy(child);
        }
    }
}

bool IsABlockStatement(std::string_view letter) {
    return letter == "D" || letter == "U" || letter == "I" || letter == "B" || letter == "N" || letter == "H" ||
           letter == "M";
}

bool IsASelectionStatement(std::string_view letter) { return letter == "C"; }

bool IsAParameterStatement(std::string_view letter) {
    return letter == "S" || letter == "A" || letter == "X" || letter == "Y";
}

// A case-sensitive substring match, so a copy with a number appended to its name still counts as a
// block.
bool IsABlockStatement(const GameObject& element) {
    return Contains(element.name, "Loop") || Contains(element.name, "If");
}

void UpdateBlockStatementSize(GameObject* parentObject, int offset, float offsetWidth) {
    // Upwards through the enclosing blocks; only the first one gets the offsets.
    for (GameObject* block = parentObject; block && IsABlockStatement(*block); block = block->Parent()) {
        // ChildCount includes the two header children. Take a block with two commands 66 wide,
        // sized for one of them leaving (offset -1, offsetWidth -66): bodyCount is 4 - 1 - 2 = 1
        // and the width is -66 + 66 + 132 + 2 = 134.
        const int bodyCount = block->ChildCount() + offset - 2;
        if (bodyCount <= 0) {
            SetWidth(*block, emptyBlockWidth);
        } else {
            float childWidths = 0;
            for (GameObject* child : block->Children()) {
                if (!IsHeaderChild(*child)) childWidths += WidthOf(*child);
            }
            SetWidth(*block, offsetWidth + defaultButtonWidth + childWidths + static_cast<float>(buttonWidthOffset * bodyCount));
        }
        // The arriving or leaving child belongs to the first block only. The enclosing blocks feel
        // it through the width just set on their inner block, which is why the walk must go from
        // the inside out.
        offset = 0;
        offsetWidth = 0;
    }
}

void ResizeAllContainers() {
    SetProgramAndFunction();
    // The widths are set whenever the Program box is known, also in levels whose Function box is
    // hidden, so that every level sizes its blocks the same way.
    for (GameObject* box : {program.Get(), function.Get()}) {
        if (!box) continue;
        HeightPass(*box);
        WidthPass(*box);
    }
}

void IncreaseParentContainerHeight(GameObject* currentContainer, float newHeight) {
    for (GameObject* block = currentContainer; block && IsABlockStatement(*block); block = block->Parent()) {
        // Equal heights must pass: after ResetHeights the deepest block already stands at the
        // height asked for, and stopping there would leave its enclosing blocks unraised.
        if (newHeight < HeightOf(*block)) return;
        SetHeight(*block, newHeight);
        newHeight += containerHeightOffset;
    }
}

bool CanAddCommands(GameObject* targetBox, GameObject* newCommand) {
    if (!targetBox || !newCommand) return false;
    if (!program || !function) SetProgramAndFunction();
    const int cost = IsABlockStatement(*newCommand) ? 2 : 1;

    if (targetBox->name == "Program" || targetBox->name == "Function") {
        const CommandBox* box = targetBox->GetComponent<CommandBox>();
        if (!box) {
            Log::Warning("CanAddCommands: the box \"" + targetBox->name + "\" has no CommandBox");
            return false;
        }
        // With maxCommands 12 and 11 moves used, a simple command still fits (12) but a block does
        // not (13).
        return box->maxCommands >= cost + box->GetNumberOfCommmandsUsed();
    }

    // The top box above the block, and its capacity.
    const GameObject* top = program.Get();
    // Program stays the choice unless the target lies under Function and not under Program. A
    // target under neither keeps Program for its moves count, while the capacity falls back to the
    // default below.
    if (!(program && targetBox->IsChildOf(*program)) && function && targetBox->IsChildOf(*function)) top = function.Get();
    const bool inATopBox = top && targetBox->IsChildOf(*top);
    const CommandBox* topBox = inATopBox ? top->GetComponent<CommandBox>() : nullptr;
    const int capacity = topBox ? topBox->maxCommands : defaultMaxCommands;
    // An empty block already costs 2 moves and still costs 2 with one command in it.
    const int used = MovesOf(top) - (MovesOf(targetBox) == 0 ? 1 : 0);
    return capacity >= cost + used;
}

DropPlacement CheckDropPlacement(DragCommand::Command kind, const GameObject& element, const GameObject* newParent) {
    using Command = DragCommand::Command;
    const bool inBox = newParent && (newParent->name == "Program" || newParent->name == "Function" ||
                                     Contains(newParent->name, "Loop") || Contains(newParent->name, "If"));
    // This has to come before the rules below, which read newParent without testing it for null.
    if (!inBox) return DropPlacement::Outside;

    const bool inFunctionBox = newParent->name == "Function";
    if (kind == Command::Function) {
        if (inFunctionBox) return DropPlacement::Refused;
        const GameObject* grandParent = newParent->Parent();
        if (Contains(newParent->name, "Loop") && grandParent && Contains(grandParent->name, "Function")) {
            return DropPlacement::Refused;
        }
    }
    // A dropped block brings its contents along, so its direct children are searched for a
    // Function command; children without a DragCommand are passed over.
    if (inFunctionBox && (kind == Command::ForLoop || kind == Command::RepeatUntilLoop || kind == Command::WhileLoop ||
                          kind == Command::If)) {
        for (const GameObject* child : element.Children()) {
            const DragCommand* drag = child->GetComponent<DragCommand>();
            if (drag && drag->command == Command::Function) return DropPlacement::Refused;
        }
    }
    // This rule looks at the direct parent alone and applies in both top boxes.
    if ((kind == Command::InitialiseC || kind == Command::IncrementC || kind == Command::InitialiseD ||
         kind == Command::IncrementD) &&
        Contains(newParent->name, "For Loop Var")) {
        return DropPlacement::Refused;
    }
    return DropPlacement::Accepted;
}

bool IsEditorBox(const GameObject* object) {
    return object && (object->name == "Program" || object->name == "Function" || IsABlockStatement(*object));
}

void MoveButtonAndParameterToEnd(GameObject* block) {
    if (!block || !IsABlockStatement(*block)) return;
    // The order of the two calls matters: the later one ends up last, so "Parameter" stands behind
    // "Button" and both stand behind the body commands.
    if (GameObject* button = block->Find(kButton)) button->SetAsLastSibling();
    if (GameObject* parameter = block->Find(kParameter)) parameter->SetAsLastSibling();
}

void RequestResizeAllContainers() {
    // Without a GameManager the request is dropped, not kept for later.
    if (GameManager::instance) GameManager::instance->SetShouldResizeAllContainers(true);
}

void ResetRunAfterEdit() { SetExecuteButtonToReset(); }

void EnsureCommandIsCorrectSize(GameObject* newCommand, GameObject* parentTransform) {
    if (!newCommand) return;
    newCommand->SetParent(parentTransform);
    // Set after the change of parent, so that the local scale ends at 1 whatever reparenting did
    // to it.
    newCommand->transform.SetLocalScale(Vector3::one());
}

EditorScaleAndPosition GetEditorScaleAndPosition(Vector3 currentPosition) {
    const float height = static_cast<float>(Screen::height());
    const float aspect = static_cast<float>(Screen::width()) / height;
    float scale = 1;
    float lift = 0;
    // The tests run from the widest screen down, and the first match wins. A 1920 x 1080 screen
    // has an aspect of about 1.78, which gives scale 1.2 and a lift of 108; 1280 x 800 has 1.6 and
    // gets scale 1.1. Narrower shapes keep scale 1 and no lift.
    if (aspect >= 2.1f) {
        scale = 1.3f;
        lift = height / 7;
    } else if (aspect >= 1.7f) {
        scale = 1.2f;
        lift = height / 10;
    } else if (aspect >= 1.59f) {
        scale = 1.1f;
        lift = height / 15;
    }
    return {{scale, scale, 1}, currentPosition + Vector3{0, lift, 0}};
}

}  // namespace zimbly::Helpers
