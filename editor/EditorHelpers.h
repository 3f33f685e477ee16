#pragma once

#include "editor/DragCommand.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"

#include <string_view>
#include <utility>

namespace zimbly {
class GameObject;
}

// The editor's share of the shared helpers: the letter classes of the program text, the sizes
// of nested blocks, the capacity and placement rules of the boxes, and the editor's scale.
namespace zimbly::Helpers {

// Height of a block that holds no deeper block; each enclosing block on the chain from the
// deepest block is containerHeightOffset taller.
inline constexpr int defaultContainerHeight = 84;
inline constexpr int containerHeightOffset = 16;
// Width of a block's header, and of each simple command in the full width pass.
inline constexpr int defaultButtonWidth = 66;
// Width added per body command for spacing.
inline constexpr int buttonWidthOffset = 2;
inline constexpr int numberOfStarsToUnlockChallenges = 25;
// The width of an empty block after an incremental update (the full pass gives it one more).
inline constexpr int emptyBlockWidth = 133;
// A block that lies in neither top box is measured against the Program box with this capacity.
inline constexpr int defaultMaxCommands = 12;

// The Program box and the Function box, found by name when empty. They read empty again after a
// scene change, and `function` stays empty in a level whose Function box is hidden.
inline ObjectRef<GameObject> program;
inline ObjectRef<GameObject> function;
// Fills each empty reference by looking up the active object of that name.
void SetProgramAndFunction();
// Takes every command out of both boxes at once (destroyed at the frame's end), so that a program
// text can be read into empty boxes in the same frame.
void EmptyProgramAndFunction();

// Letter classes of the program text; each takes a one-letter string and compares it exactly.
bool IsABlockStatement(std::string_view letter);  // D U I B N H M
bool IsASelectionStatement(std::string_view letter);  // C
bool IsAParameterStatement(std::string_view letter);  // S A X Y
// An element is a block when its name contains "Loop" or "If".
bool IsABlockStatement(const GameObject& element);

// Incremental width of one block and its enclosing blocks: the block is sized for its child count
// plus `offset` and its children's widths plus `offsetWidth`, so that a caller can size it for a
// child about to arrive or leave. Objects that are not blocks are left alone.
void UpdateBlockStatementSize(GameObject* parentObject, int offset, float offsetWidth = 0);
// The full pass over both boxes: the height chain of every top-level block, then the widths.
void ResizeAllContainers();
// Raises a block to `newHeight` when that is at least its height, then its enclosing block to
// newHeight + containerHeightOffset, and so on; stops at the first object that is not a block or
// is already taller.
void IncreaseParentContainerHeight(GameObject* currentContainer, float newHeight);

// The capacity rule: whether `newCommand` (its cost is 2 for a block, 1 otherwise) fits into
// `targetBox`, a top box or a block, measured against the top box's maxCommands.
bool CanAddCommands(GameObject* targetBox, GameObject* newCommand);

// Where a command dropped under `newParent` (its parent at the end of the drag) may stay.
enum class DropPlacement {
    Accepted,
    // A placement rule forbids it there: the element goes, without the remove cue.
    Refused,
    // Dropped outside the editor (not in a box): the element goes, with the remove cue.
    Outside,
};
// The placement rules: outside the editor first, then the Function and counter rules.
DropPlacement CheckDropPlacement(DragCommand::Command kind, const GameObject& element, const GameObject* newParent);

// Whether an object is where a command can stand: the Program box, the Function box (exact names)
// or a block (a name containing "Loop" or "If").
bool IsEditorBox(const GameObject* object);
// Moves a block's "Button" and then its "Parameter" to the end of its children, where the program
// text, the moves count and the interpreter expect them. Nothing for an object that is no block.
void MoveButtonAndParameterToEnd(GameObject* block);
// Asks the game state for the full pass 0.1 s from now (after a drop has settled).
void RequestResizeAllContainers();
// Every edit by the child puts a started run back to its reset state (SetExecuteButtonToReset
// of run control).
void ResetRunAfterEdit();

// Makes `parentTransform` the element's parent (keeping its place on the screen) and gives it
// local scale 1.
void EnsureCommandIsCorrectSize(GameObject* newCommand, GameObject* parentTransform);

// The scale of dragged elements and the editor's adjusted position, by the screen's shape.
struct EditorScaleAndPosition {
    Vector3 scale;
    Vector3 position;
};
EditorScaleAndPosition GetEditorScaleAndPosition(Vector3 currentPosition);

}  // namespace zimbly::Helpers
