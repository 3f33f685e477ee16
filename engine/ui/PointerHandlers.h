#pragma once

namespace zimbly {

class PointerEventData;

// The pointer events a component can take: derive a component from the handlers it needs as
// well as from Component (`class ClickButton : public Component, public PointerClickHandler`).
// The pointer input module sends them in the pointer events stage of the frame (after input,
// before Update), to enabled components of active objects only:
//   enter, exit   to the object under the pointer and its ancestors, as the pointer moves onto
//                 and off them (a parent stays entered while the pointer is over its children);
//   down          on the first object from the hit upwards that handles it;
//   up, click     to the object that took the down (or the first click handler upwards); click
//                 only when the pointer comes up over that same handler without having dragged;
//   begin drag, drag, end drag   to the first object from the hit upwards that handles any of
//                 them, once the pointer has moved far enough while down;
//   drop          on the first object from the hit upwards that handles it, when a drag ends
//                 over it, before the end drag.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace zimbly
