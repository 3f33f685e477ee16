#pragma once

#include "engine/Component.h"
#include "engine/Input.h"

namespace zimbly {

// The interface's parts that the frame runs in stages of its own (engine/ui/ derives its widgets
// from them). They enrol with their engine while they live (Engine::RegisterLayoutGroup,
// Engine::RegisterInputModule), so the stages never search all components and the engine needs
// to know no widget.

// Lays out its object's children in the UI layout stage of every frame while it is active and
// enabled (after LateUpdate, before drawing), or only when something it reads has changed.
class LayoutGroup : public Component {
public:
    virtual void SetLayoutHorizontal() = 0;
    // What the layout stage calls: a group that can tell nothing it reads has changed since its
    // last layout may skip it; by default it lays out every frame.
    virtual void LayOutIfChanged() { SetLayoutHorizontal(); }
};

// Turns the frame's input into the interface's pointer events. The engine calls the first one
// that is active and enabled (in the order they enrolled) in the pointer events stage.
class BaseInputModule : public Component {
public:
    virtual void Process() = 0;
};

// Takes the keyboard when it has the focus (a text field). Targets enrol with their engine while
// they live (Engine::RegisterKeyboardTarget); the engine holds the one focus and, in the keyboard
// stage of the frame (after the pointer events), moves it with Tab and Shift+Tab among the enrolled
// targets that can take it, in the order they enrolled, and hands the focused one the frame's
// text events, in order.
class KeyboardTarget : public Component {
public:
    // Whether it can have the focus now; by default while active and enabled.
    virtual bool CanTakeKeyboard() const { return IsActiveAndEnabled(); }
    // Once a frame while it has the focus, before that frame's events.
    virtual void KeyboardFrame() {}
    virtual void OnKeyboardEvent(const TextEvent& event) = 0;
    // When it gains or loses the focus.
    virtual void OnFocusChanged(bool /*focused*/) {}
};

}  // namespace zimbly
