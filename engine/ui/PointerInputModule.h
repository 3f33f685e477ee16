#pragma once

#include "engine/InterfaceStages.h"
#include "engine/ui/UiList.h"
#include "engine/ui/PointerEventData.h"

#include <map>
#include <memory>

namespace zimbly {

class Engine;
class InputState;
struct Touch;

// Turns the mouse and the fingers on a touch screen into the pointer events of PointerHandlers.h,
// with positions in interface units (the renderer's canvas space; PointerRaycaster.h).
// Put one on an object of the scene; the engine calls the current one in the pointer events stage
// of every frame, after the input stage and before Update. Each pointer has its data across frames
// (the mouse -1, fingers 0 and up): every frame the module casts a ray at it into the interface,
// sends enter and exit as it moves over objects, down and up as it is pressed and released, a
// click when it comes up over what it pressed without dragging, and begin drag, drag, drop and end
// drag once it has moved `dragThreshold` pixels while down.
//
// While fingers are on the screen the mouse is not read, so that a platform that also reports a
// touch as a mouse does not press twice. A finger's data goes when it lifts; a finger the system
// cancels comes up without a click. A pointer that came up while the module was not running
// (disabled for a while) is released when it runs again, so no drag is left hanging.
class PointerInputModule : public BaseInputModule {
public:
    // How far (interface units) a pointer must move while down before its drag starts; a shaky
    // tap is still a tap.
    float dragThreshold = 10;

    // The module the engine sends events through: the first enabled one on an active object (in
    // the order they woke), or nullptr when the scene has none.
    static PointerInputModule* Current(Engine& engine);

    // One frame of pointer events from the engine's input (the engine's pointer events stage).
    void Process() override;

    // A tap at `position` (interface units) made by the keyboard's own pointer: the ray, the
    // down, the up and the click that a finger's tap there sends, at once. What a key presses
    // thus behaves as the same press by the pointer. Returns what the ray hit first, or nullptr.
    GameObject* TapAt(Vector2 position);
    // The id of that pointer: below the mouse's and every finger's.
    static constexpr int kKeyboardPointerId = -2;

protected:
    // Modules enrol with their engine so that finding the current one searches no components.
    void Awake() override;
    void OnDestroy() override;

    // The data of a pointer, or nullptr when the module has none for it (yet, or any more).
    PointerEventData* GetLastPointerEventData(int id) const;

    // Every pointer the module has data for, by id.
    std::map<int, std::unique_ptr<PointerEventData>> pointerData;

private:
    PointerEventData& DataFor(int id, Vector2 position);
    void ProcessMouse(const InputState& input);
    void ProcessTouch(const Touch& touch);
    void ReleaseLostFingers(const InputState& input);
    void Raycast(PointerEventData& data);
    void ProcessPress(PointerEventData& data);
    void ProcessRelease(PointerEventData& data, bool isTouch);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);

    CanvasSpace space;
};

}  // namespace zimbly
