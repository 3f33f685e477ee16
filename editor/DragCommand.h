#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"
#include "engine/ui/PointerHandlers.h"

#include <string_view>

namespace zimbly {

class GameObject;

// The drag of a command element: a palette copy on its way to a box, or a placed command moved to
// another place or out of the editor. While it is dragged the element floats on the "Canvas" under
// the pointer and lets the pointer through to the boxes; a placeholder stands in the box it would
// land in, where its horizontal position puts it. The drop-zone detector tells it which box it is
// over (EnterDropZone, ExitDropZone) and drops it (DropInDropZone); the end of the drag decides,
// by the placement rules, whether it stays. A box that may not take it (the placement rules or
// its capacity) refuses it visibly: no placeholder opens there, and let go over it the element
// flies back to where its drag began, into its old place when it was placed, into the palette
// (and away) when it was a copy.
class DragCommand : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    // The element kinds the drop rules tell apart; the numbers are part of the game's records.
    // Collect Choice carries Collect and If LT d carries IfLessThanC, the kinds they act like.
    enum class Command {
        Forward = 0, Left = 1, Right = 2, Collect = 3, CollectDiamond = 4, Function = 5, ForLoop = 6,
        RepeatUntilLoop = 7, WhileLoop = 8, Turn180 = 9, If = 10, IfLessThanC = 11, Else = 12,
        InitialiseC = 13, IncrementC = 14, InitialiseD = 15, IncrementD = 16, ForLoopVar = 17,
    };

    // The name of the placeholder; the moves count and the program text pass over it.
    static constexpr std::string_view placeholderName = "Placeholder Command";
    // The placeholder's sides when the element has no rectangle to copy.
    static constexpr float defaultPlaceholderSize = 35;

    Command command = Command::Forward;
    // The object named "Canvas", where a dragged element floats; found when the element is created.
    ObjectRef<GameObject> canvas;
    ObjectRef<GameObject> placeholder;
    // The box in which the placeholder sits or would sit.
    ObjectRef<GameObject> placeholderParent;
    // The box that held the element when its drag began; empty for a copy from the palette.
    ObjectRef<GameObject> startDragParent;
    // A palette copy that has not been placed yet.
    bool isInStartMode = false;
    // The element is in a box, or is being dragged over one.
    bool isInDropZone = true;
    bool isBeingDragged = false;
    // The box under the pointer that will not take the element; empty over a box that takes it.
    ObjectRef<GameObject> refusingBox;
    // The element is on its way back after a refused drop.
    bool isFlyingBack = false;
    // How long the way back takes.
    static constexpr float flyBackSeconds = 0.3f;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    // The dragged element is now over `newParent`: the placeholder moves there.
    void EnterDropZone(GameObject* newParent);
    // It has left `currentParent`: out of a block into the box around it, or off a top box.
    void ExitDropZone(GameObject* currentParent);
    // It was let go over `newParent`: it joins it (the end of the drag puts it in the placeholder's
    // place) and the box becomes the tap target.
    void DropInDropZone(GameObject* newParent);
    // The pointer is over `box`, which will not take the element: it leaves the box it was in
    // (the placeholder goes off the boxes) and, let go here, will fly back.
    void RefuseDropZone(GameObject* box);
    // Creates the placeholder at the end of `parentObject`'s commands, or moves it there.
    void CreatePlaceholder(GameObject* parentObject);
    void DestroyPlaceholder();

protected:
    void Awake() override;
    // Ends a drag whose end the platform never reported: no pointer is down any more.
    void Update() override;

private:
    void EndDrag();
    float PlaceholderWidth() const;
    // The refused element back to where its drag began, then into its old place or away.
    Routine FlyBack();

    // Where the drag began: the box and place of a placed element, and its point on the screen.
    ObjectRef<GameObject> homeBox;
    int homeIndex = -1;
    Vector3 homePosition;
};

}  // namespace zimbly
