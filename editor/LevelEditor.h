#pragma once

#include "editor/ProgramBoxes.h"
#include "engine/Vector3.h"

namespace zimbly {

class CustomPointerInputModule;
class Engine;
class GameObject;
class Scene;
struct CommandInfo;

// The editor of a level scene as the level scene builder places it on its canvas (1280 x 720
// interface units, origin at the centre, y up; the renderer scales it to fit the screen, so the
// same places serve a 16:9 screen and a 4:3 tablet):
// - the editor area ("DropZoneDetector") along the bottom, holding the Program box (left, room for
//   12 commands, 18 when it widens on a level without a Function box) and the Function box beside
//   it, with room above them for their titles;
// - the palette ("Commands") at the top left: one element of every command, which the level's
//   set-up shows or hides, packed in rows of ten;
// - the teacher's "Show Solution Button" at the right of the row of box titles;
// - the scene's CustomPointerInputModule, on "EventSystem", unless the scene has one.
struct LevelEditor {
    ProgramBoxes boxes;
    GameObject* dropZone = nullptr;
    CustomPointerInputModule* inputModule = nullptr;
};

// Interface places of the editor, for the builder's other widgets (titles, arrows, displays).
namespace LevelEditorLayout {
inline constexpr float margin = 10;
inline constexpr float left = -640 + margin;
inline constexpr float right = 640 - margin;
inline constexpr float top = 360 - margin;
inline constexpr float boxHeight = 132;
inline constexpr float boxY = -360 + 2 + boxHeight / 2;
inline constexpr float programWidth = 832;
inline constexpr float boxGap = 10;
inline constexpr float functionLeft = left + programWidth + boxGap;
inline constexpr float functionWidth = right - functionLeft;
// The editor area reaches this far above the boxes, over their titles.
inline constexpr float dropZoneAbove = 64;
inline constexpr int paletteColumns = 10;
inline constexpr float paletteCell = 70;
inline constexpr float paletteRow = 88;
// The show-solution button, in the row of the box titles at the right.
inline constexpr Vector2 solutionButtonSize{130, 32};
inline constexpr float solutionButtonY = boxY + boxHeight / 2 + 42;
}  // namespace LevelEditorLayout

// Builds the editor under `canvas` (see above). The command templates must be registered.
LevelEditor BuildLevelEditor(Scene& scene, GameObject* canvas);

// A palette element of a command under `palette`: the command's own element, but it takes only
// drags (which copy it) and taps (which add a copy): it is no box and no placed command.
GameObject* CreatePaletteElement(Engine& engine, GameObject* palette, const CommandInfo& row);

// Packs the palette's shown elements into rows of ten cells from its top-left corner.
void LayOutPalette(GameObject* palette);

}  // namespace zimbly
