#include "engine/ui/PointerInputModule.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/UiList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerRaycaster.h"

#include <algorithm>

namespace zimbly {

namespace {

// The closest object that is `a` or one of its ancestors and also `b` or one of b's ancestors.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (GameObject* x = a; x; x = x->Parent()) {
        if (b == x || b->IsChildOf(*x)) return x;
    }
    return nullptr;
}

}  // namespace

PointerInputModule* PointerInputModule::Current(Engine& engine) {
    for (BaseInputModule* module : engine.InputModules()) {
        if (module->IsActiveAndEnabled() && !module->IsDestroyed()) return dynamic_cast<PointerInputModule*>(module);
    }
    return nullptr;
}

void PointerInputModule::Awake() { engine().RegisterInputModule(*this); }

void PointerInputModule::OnDestroy() { engine().UnregisterInputModule(*this); }

PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const {
    auto it = pointerData.find(id);
    return it == pointerData.end() ? nullptr : it->second.get();
}

PointerEventData& PointerInputModule::DataFor(int id, Vector2 position) {
    auto& slot = pointerData[id];
    if (!slot) {
        // A new pointer starts where it is, without a jump from the corner.
        slot = std::make_unique<PointerEventData>();
        slot->pointerId = id;
        slot->position = position;
    }
    slot->delta = position - slot->position;
    slot->position = position;
    return *slot;
}

void PointerInputModule::Process() {
    const InputState& input = engine().GetInput();
    // No pointer at all (no mouse reported, no finger down, none still pressing): nothing to
    // cast a ray for, and nothing hovered that could be left.
    if (!input.HasMouse() && input.TouchCount() == 0 && pointerData.empty()) return;
    // The screen's pixels in the interface's units, as the renderer maps them.
    space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
    ReleaseLostFingers(input);
    if (input.TouchCount() > 0) {
        // A copy: handlers never touch the input, but the list is the engine's.
        for (const Touch& touch : std::vector<Touch>(input.Touches())) ProcessTouch(touch);
        return;
    }
    ProcessMouse(input);
}

GameObject* PointerInputModule::TapAt(Vector2 position) {
    PointerEventData data;
    data.pointerId = kKeyboardPointerId;
    data.position = position;
    Raycast(data);
    GameObject* hit = data.pointerCurrentRaycast.gameObject.Get();
    ProcessPress(data);
    // As a finger's: it leaves what it entered when it lifts.
    ProcessRelease(data, true);
    return hit;
}

void PointerInputModule::ProcessMouse(const InputState& input) {
    PointerEventData& data = DataFor(PointerEventData::kMouseId, space.ToCanvas(input.MousePosition()));
    Raycast(data);
    const bool down = input.GetMouseButtonDown(0);
    bool up = input.GetMouseButtonUp(0);
    // The button came up while the module was not looking (disabled, or a frame it did not run):
    // the press ends now rather than never.
    if (!down && !up && !input.GetMouseButton(0) && (data.pointerPress || data.pointerDrag || data.dragging)) up = true;
    if (down && up && input.GetMouseButton(0)) {
        // Released and pressed again between two frames: the old press ends first.
        ProcessRelease(data, false);
        ProcessPress(data);
    } else {
        if (down) ProcessPress(data);
        if (up) ProcessRelease(data, false);
    }
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
}

void PointerInputModule::ProcessTouch(const Touch& touch) {
    PointerEventData& data = DataFor(touch.fingerId, space.ToCanvas(touch.position));
    Raycast(data);
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (touch.phase == TouchPhase::Began) ProcessPress(data);
    // A touch the system takes away (a gesture of its own, a palm) is no tap.
    if (touch.phase == TouchPhase::Canceled) data.eligibleForClick = false;
    if (released) {
        ProcessRelease(data, true);
        pointerData.erase(touch.fingerId);
        return;
    }
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
}

void PointerInputModule::ReleaseLostFingers(const InputState& input) {
    std::vector<int> lost;
    for (const auto& entry : pointerData) {
        // A named copy: clang 14 cannot capture a structured binding in a lambda.
        const int id = entry.first;
        if (id < 0) continue;
        const auto& touches = input.Touches();
        if (std::none_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; })) lost.push_back(id);
    }
    for (int id : lost) {
        // A finger lifted while the module was not looking ends its press where it was last seen.
        PointerEventData& data = *pointerData[id];
        data.delta = {};
        Raycast(data);
        ProcessRelease(data, true);
        pointerData.erase(id);
    }
}

void PointerInputModule::Raycast(PointerEventData& data) {
    std::vector<RaycastResult> hits = PointerRaycaster::RaycastAll(engine(), data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void PointerInputModule::ProcessPress(PointerEventData& data) {
    GameObject* current = data.pointerCurrentRaycast.gameObject.Get();
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // A finger enters what it touches at the moment it touches it.
    HandlePointerExitAndEnter(data, current);

    GameObject* pressed = PointerEvents::ExecuteHierarchy(current, data, &PointerDownHandler::OnPointerDown, "pointer down");
    if (!pressed) pressed = PointerEvents::GetEventHandler<PointerClickHandler>(current);
    data.pointerPress = pressed;
    data.rawPointerPress = current;
    data.pointerDrag = PointerEvents::GetDragHandler(current);
}

void PointerInputModule::ProcessRelease(PointerEventData& data, bool isTouch) {
    GameObject* current = data.pointerCurrentRaycast.gameObject.Get();
    PointerEvents::Execute(data.pointerPress.Get(), data, &PointerUpHandler::OnPointerUp, "pointer up");

    GameObject* clickHandler = PointerEvents::GetEventHandler<PointerClickHandler>(current);
    if (data.pointerPress && data.pointerPress == clickHandler && data.eligibleForClick) {
        PointerEvents::Execute(data.pointerPress.Get(), data, &PointerClickHandler::OnPointerClick, "pointer click");
    } else if (data.pointerDrag && data.dragging) {
        PointerEvents::ExecuteHierarchy(current, data, &DropHandler::OnDrop, "drop");
    }
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;

    if (data.pointerDrag && data.dragging) {
        PointerEvents::Execute(data.pointerDrag.Get(), data, &EndDragHandler::OnEndDrag, "end drag");
    }
    data.dragging = false;
    data.pointerDrag = nullptr;

    if (isTouch) {
        // The finger has left the screen: it is over nothing any more.
        HandlePointerExitAndEnter(data, nullptr);
    } else if (current != data.pointerEnter.Get()) {
        // What was entered while dragging is looked at afresh.
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, current);
    }
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag) return;
    if (!data.dragging) {
        const Vector2 moved = data.position - data.pressPosition;
        const bool farEnough = !data.useDragThreshold || Vector2::Dot(moved, moved) >= dragThreshold * dragThreshold;
        if (!farEnough) return;
        PointerEvents::Execute(data.pointerDrag.Get(), data, &BeginDragHandler::OnBeginDrag, "begin drag");
        // A begin drag handler may have handed the drag over to another object, or dropped it.
        if (!data.pointerDrag) {
            data.dragging = false;
            return;
        }
        data.dragging = true;
    }
    // Once dragging, the press no longer makes a click.
    if (data.pointerPress != data.pointerDrag) {
        PointerEvents::Execute(data.pointerPress.Get(), data, &PointerUpHandler::OnPointerUp, "pointer up");
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    PointerEvents::Execute(data.pointerDrag.Get(), data, &DragHandler::OnDrag, "drag");
}

void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    if (!newEnter || !data.pointerEnter) {
        // Nothing entered before (or it is gone): every object still hovered is left.
        std::vector<ObjectRef<GameObject>> left = std::move(data.hovered);
        data.hovered.clear();
        for (const auto& object : left) {
            PointerEvents::Execute(object.Get(), data, &PointerExitHandler::OnPointerExit, "pointer exit");
        }
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter == newEnter) return;

    // Objects that hold both the old and the new one stay entered.
    GameObject* common = CommonRoot(data.pointerEnter.Get(), newEnter);
    for (GameObject* t = data.pointerEnter.Get(); t && t != common; t = t->Parent()) {
        PointerEvents::Execute(t, data, &PointerExitHandler::OnPointerExit, "pointer exit");
        std::erase_if(data.hovered, [t](const ObjectRef<GameObject>& h) { return h.Get() == t || !h; });
    }
    data.pointerEnter = newEnter;
    for (GameObject* t = newEnter; t && t != common; t = t->Parent()) {
        PointerEvents::Execute(t, data, &PointerEnterHandler::OnPointerEnter, "pointer enter");
        data.hovered.emplace_back(t);
    }
}

}  // namespace zimbly
