#include "editor/DropZoneDetector.h"

#include "editor/CustomPointerInputModule.h"
#include "editor/DragCommand.h"
#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/PointerRaycaster.h"
#include "game_state/GameTags.h"

namespace zimbly {

void DropZoneDetector::OnPointerEnter(PointerEventData&) { isDropZoneActive = true; }

void DropZoneDetector::OnPointerExit(PointerEventData& eventData) {
    // Off the editor the element is over no box, refusing or not: let go there, it is removed.
    if (GameObject* dragged = eventData.pointerDrag.Get()) {
        if (DragCommand* drag = dragged->GetComponent<DragCommand>()) drag->refusingBox = nullptr;
    }
    currentDropZone = nullptr;
    isDropZoneActive = false;
}

void DropZoneDetector::OnDrop(PointerEventData& eventData) { Drop(eventData.pointerDrag.Get()); }

void DropZoneDetector::Drop(GameObject* dropped) {
    GameObject* box = currentDropZone.Get();
    currentDropZone = nullptr;
    if (!dropped || !box) return;
    DragCommand* drag = dropped->GetComponent<DragCommand>();
    if (drag && Helpers::CanAddCommands(box, dropped)) drag->DropInDropZone(box);
}

void DropZoneDetector::Update() {
    if (!isDropZoneActive) return;
    auto* module = dynamic_cast<CustomPointerInputModule*>(PointerInputModule::Current(engine()));
    if (!module) {
        Log::Warning("DropZoneDetector on \"" + gameObject().name +
                     "\": the input module is missing (the scene needs a CustomPointerInputModule); no drop is taken");
        return;
    }
    const PointerEventData* pointer = module->GetPointerEnterData();
    if (!pointer) return;
    if (!pointer->dragging) {
        currentDropZone = nullptr;
        return;
    }
    GameObject* dragged = pointer->pointerDrag.Get();
    if (!dragged || !pointer->pointerCurrentRaycast.gameObject) return;

    // The topmost box under the pointer; the dragged command itself lets the pointer through.
    GameObject* hit = nullptr;
    for (const RaycastResult& result : PointerRaycaster::RaycastAll(engine(), pointer->position)) {
        GameObject* object = result.gameObject.Get();
        if (object && !object->IsDestroyed() && object->CompareTag(Tags::CommandBox)) {
            hit = object;
            break;
        }
    }
    if (!hit) {
        currentDropZone = nullptr;
        if (DragCommand* drag = dragged->GetComponent<DragCommand>()) drag->refusingBox = nullptr;
        return;
    }
    if (hit == currentDropZone.Get() || hit == dragged) return;
    DragCommand* drag = dragged->GetComponent<DragCommand>();
    if (!drag) return;
    // A box that may not take the command shows it no gap; let go there, the command flies back.
    if (!Helpers::CanAddCommands(hit, dragged) ||
        Helpers::CheckDropPlacement(drag->command, *dragged, hit) == Helpers::DropPlacement::Refused) {
        if (currentDropZone) drag->ExitDropZone(currentDropZone.Get());
        currentDropZone = nullptr;
        drag->RefuseDropZone(hit);
        return;
    }

    if (currentDropZone) drag->ExitDropZone(currentDropZone.Get());
    drag->EnterDropZone(hit);
    currentDropZone = hit;
}

}  // namespace zimbly
