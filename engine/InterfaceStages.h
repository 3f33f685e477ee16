#pragma once

#include "engine/Component.h"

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

}  // namespace zimbly
