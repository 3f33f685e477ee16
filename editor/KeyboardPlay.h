#pragma once

#include "engine/Component.h"
#include "engine/ObjectByName.h"
#include "engine/ObjectRef.h"

#include <cstdint>
#include <vector>

namespace zimbly {

class DragCommand;
class GameObject;
struct CanvasRect;

// Playing a level with the keyboard alone (on "Keyboard Focus", on the level's canvas). Tab and
// Shift+Tab move a ring between the areas of the screen: the guess of where the cat stops while
// the level asks for one, the Program box, the palette, the Function box when the level shows it,
// and the run controls; the arrow keys move inside an area (on the guess, the ghost cat).
// In a box an insertion point shows where the next command goes. Enter on a palette command puts
// it at that point, Delete removes the command at the point, + and - change its value (these two
// also from the palette, on the point shown), Ctrl+Left and Ctrl+Right move it along its box and
// out past a block's ends,
// Enter on a control presses it, and Space presses the run button wherever the ring is.
//
// Every edit takes the path the pointer's gesture takes (a drop, a tap on a placed command or on
// a value), so the program text, the undo history, the box sizes, the cues and the refusals are
// those of the same edit made with the mouse.
//
// While a popup is open (the level's result) the screen's KeyboardFocus has the keys and moves
// its ring among the popup's buttons; the level behind it waits.
//
// Until Tab is first pressed in the game no ring is shown and only Space acts: the other keys stay the
// camera's, the history's and the teachers'. Nothing acts while a text field has the keyboard.
class KeyboardPlay : public Component {
public:
    // Board: the guess of where the cat stops, while the level asks for one; the arrows move the
    // ghost cat over the board.
    enum class Area { Palette, Program, Function, Controls, Board };

    // An insertion point: before the `index`-th command of `box` (the Program box, the Function
    // box or a block in one of them); `index` equal to the number of commands is the box's end.
    struct Point {
        ObjectRef<GameObject> box;
        int index = 0;
    };

    // Whether the ring is shown: Tab has been pressed in this level or an earlier one of the game.
    bool IsShown() const { return shown; }
    Area FocusedArea() const { return area; }
    // The palette command or run control the ring is on, or nullptr in a box.
    GameObject* FocusedItem() const;
    // Where Enter puts a palette command: the point of the box last visited (the Program box at
    // first).
    const Point& TargetPoint() const;
    // The placed command Delete, + and - act on: the one just after the point, the one before it
    // at a box's end, the block itself in an empty block; nullptr in an empty top box.
    GameObject* CommandAtPoint() const;

    // The commands of a box, in order (its other children and a drag's placeholder left out).
    static std::vector<GameObject*> CommandsIn(const GameObject& box);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    std::vector<Area> Areas() const;
    std::vector<GameObject*> PaletteItems() const;
    std::vector<GameObject*> ControlItems() const;
    GameObject* AreaBox(Area which) const;
    // "Prediction Keys" while the level asks where the cat will stop, else nullptr.
    GameObject* BoardArea() const;
    Point& PointOf(Area which);
    const Point& PointOf(Area which) const;
    bool IsBoxArea(Area which) const { return which == Area::Program || which == Area::Function; }
    // Keeps a point inside its area's box after the program changed under it.
    void Settle(Area which);
    void SettlePoint(Area which);

    void Show();
    void MoveArea(bool backwards);
    void MoveInside(int dx, int dy);
    void Enter();
    void Insert(GameObject& paletteElement);
    void DeleteAtPoint();
    void ChangeValue(int step);
    void MoveCommand(int step);
    void MoveOutOfBlock(GameObject& command, DragCommand& drag, int step);
    void PressRunButton();

    void Draw();
    void DrawRing(GameObject* ring, const CanvasRect& around, float reach);
    void DrawCaret(float x, float bottom, float top);

    bool shown = false;
    Area area = Area::Program;
    // The box that Enter in the palette adds to.
    Area targetArea = Area::Program;
    int paletteIndex = 0;
    // The run button first: it is the control a child wants most.
    int controlIndex = 2;
    Point programPoint;
    Point functionPoint;
    // What a box's point was when Settle last left it, and the hierarchy then: it only walks the
    // box again after either changed.
    struct Settled {
        std::uint64_t hierarchy = 0;
        const GameObject* box = nullptr;
        int index = -1;
    };
    Settled programSettled, functionSettled;
    // Asked for every frame.
    mutable ObjectByName programBox{"Program"};
    mutable ObjectByName functionBox{"Function"};

    ObjectRef<GameObject> areaRing;
    ObjectRef<GameObject> itemRing;
    ObjectRef<GameObject> caret;
};

// The keyboard's focus ring and its player under `canvas`, drawn over the canvas's other
// widgets, with the screen's KeyboardFocus for the popups.
KeyboardPlay& BuildKeyboardPlay(GameObject* canvas);

}  // namespace zimbly
