#include "editor/DragCommand.h"

#include "editor/ClickCommandBox.h"
#include "editor/DropZoneDetector.h"
#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "sound/SoundPlayer.h"

#include <algorithm>

namespace zimbly {

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

float WidthOf(const GameObject* object) {
    const RectTransform* rect = object ? object->GetComponent<RectTransform>() : nullptr;
    return rect ? rect->Width() : 0;
}

void SetCatchesPointer(GameObject& element, bool value) {
    if (CanvasGroup* group = element.GetComponent<CanvasGroup>()) group->blocksRaycasts = value;
}

void ShowParameter(GameObject& element) {
    if (GameObject* parameter = element.Find("Parameter")) parameter->SetActive(true);
}

bool AnyPointerDown() {
    if (Input::GetMouseButton(0)) return true;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const TouchPhase phase = Input::GetTouch(i).phase;
        if (phase != TouchPhase::Ended && phase != TouchPhase::Canceled) return true;
    }
    return false;
}

}  // namespace

void DragCommand::Awake() {
    // Only a command being dragged has anything to do in Update.
    SetUpdateAsleep(!isBeingDragged);
    canvas = engine().Find("Canvas");
    // An element created in place (restored from a program text, or a template that starts
    // placed) belongs to the box it was created in.
    if (isInDropZone) placeholderParent = gameObject().Parent();
}

void DragCommand::OnBeginDrag(PointerEventData&) {
    if (isFlyingBack) return;
    isBeingDragged = true;
    SetUpdateAsleep(false);
    refusingBox = nullptr;
    GameObject& element = gameObject();
    homePosition = element.transform.Position();
    homeBox = nullptr;
    homeIndex = -1;
    if (!isInStartMode && isInDropZone) {
        startDragParent = element.Parent();
        homeBox = element.Parent();
        homeIndex = element.SiblingIndex();
        CreatePlaceholder(element.Parent());
    }
    // It floats over everything, and the pointer must see the boxes under it.
    if (!canvas) canvas = engine().Find("Canvas");
    element.SetParent(canvas.Get(), true);
    SetCatchesPointer(element, false);
    Helpers::ResetRunAfterEdit();
}

void DragCommand::OnDrag(PointerEventData& eventData) {
    GameObject& element = gameObject();
    // The pointer is in interface units, the canvas's own space.
    const Vector3 at{eventData.position.x, eventData.position.y, 0};
    element.transform.SetPosition(canvas ? canvas->transform.TransformPoint(at) : at);
    if (!isInDropZone || !placeholderParent || !placeholder) return;

    GameObject* box = placeholderParent.Get();
    const float x = element.transform.Position().x;
    const int current = placeholder->Parent() == box ? placeholder->SiblingIndex() : -1;
    int index = box->ChildCount();
    for (int i = 0; i < box->ChildCount(); ++i) {
        if (box->Child(i)->transform.Position().x > x) {
            index = current >= 0 && current < i ? i - 1 : i;
            break;
        }
    }
    if (Helpers::IsABlockStatement(*box)) {
        // A block's header stays its last two children, so the placeholder never goes past it.
        if (GameObject* button = box->Find("Button")) {
            const int header = button->SiblingIndex() - (current >= 0 && current < button->SiblingIndex() ? 1 : 0);
            index = std::min(index, header);
        }
    }
    placeholder->SetSiblingIndex(index);
}

void DragCommand::OnEndDrag(PointerEventData&) { EndDrag(); }

void DragCommand::Update() {
    if (!isBeingDragged || AnyPointerDown()) return;
    // The pointer came up without the platform ending the drag. Where it stood over a box that
    // takes the element, the drop it missed is made now, so the child's command is not lost.
    if (DropZoneDetector* zone = engine().FindObjectOfType<DropZoneDetector>()) zone->Drop(&gameObject());
    EndDrag();
}

void DragCommand::EndDrag() {
    if (!isBeingDragged) return;
    isBeingDragged = false;
    SetUpdateAsleep(true);
    GameObject& element = gameObject();
    GameObject* parent = element.Parent();

    // Let go over a box that would not take it: the child sees it refused, not lost.
    if (refusingBox && !Helpers::IsEditorBox(parent)) {
        SoundPlayer::PlayErrorCommand();
        DestroyPlaceholder();
        StartRoutine(FlyBack());
        return;
    }

    switch (Helpers::CheckDropPlacement(command, element, parent)) {
        case Helpers::DropPlacement::Outside:
            SoundPlayer::PlayRemoveCommand();
            if (placeholderParent) Helpers::UpdateBlockStatementSize(placeholderParent.Get(), -1, -PlaceholderWidth());
            DestroyPlaceholder();
            Destroy(&element);
            Helpers::RequestResizeAllContainers();
            return;
        case Helpers::DropPlacement::Refused:
            // Only a box that changed under the element gets here; it is refused the same way.
            if (command == Command::Function && Contains(parent->name, "Loop") && parent->Parent() &&
                parent->Parent()->name == "Function") {
                Helpers::UpdateBlockStatementSize(parent, -2);
            }
            SoundPlayer::PlayErrorCommand();
            DestroyPlaceholder();
            if (canvas) element.SetParent(canvas.Get(), true);
            StartRoutine(FlyBack());
            return;
        case Helpers::DropPlacement::Accepted:
            break;
    }

    if (isInStartMode) {
        isInStartMode = false;
        if (command == Command::ForLoop || command == Command::RepeatUntilLoop || command == Command::WhileLoop ||
            command == Command::If) {
            ShowParameter(element);
            if (placeholder) {
                Helpers::UpdateBlockStatementSize(parent, -1, -PlaceholderWidth());
            } else {
                Log::Warning("Placeholder doesn't exist!");
            }
        }
    } else if (!startDragParent || parent == startDragParent.Get()) {
        Helpers::UpdateBlockStatementSize(parent, -1, -PlaceholderWidth());
    } else {
        Helpers::UpdateBlockStatementSize(startDragParent.Get(), 0);
    }

    SetCatchesPointer(element, true);
    // The element takes the placeholder's place; then the placeholder goes.
    if (placeholder && placeholder->Parent() == parent) element.SetSiblingIndex(placeholder->SiblingIndex());
    DestroyPlaceholder();
    Helpers::MoveButtonAndParameterToEnd(parent);
    // Commands in a box are at the box's scale, whatever size they floated at.
    element.transform.SetLocalScale(Vector3::one());
    Helpers::RequestResizeAllContainers();
}

void DragCommand::EnterDropZone(GameObject* newParent) {
    if (!newParent) return;
    refusingBox = nullptr;
    GameObject* left = placeholder ? placeholder->Parent() : nullptr;
    placeholderParent = newParent;
    isInDropZone = true;
    CreatePlaceholder(newParent);
    // A block grows as soon as the placeholder enters it, and shrinks as soon as it leaves, also
    // when the pointer went straight from a block to somewhere outside it in one step.
    if (left && left != newParent) Helpers::UpdateBlockStatementSize(left, 0);
    Helpers::UpdateBlockStatementSize(newParent, 0);
}

void DragCommand::ExitDropZone(GameObject* currentParent) {
    if (!currentParent) return;
    if (Helpers::IsABlockStatement(*currentParent)) {
        startDragParent = nullptr;
        GameObject* around = currentParent->Parent();
        placeholderParent = around;
        CreatePlaceholder(around);
        Helpers::UpdateBlockStatementSize(currentParent, 0);
    } else {
        placeholderParent = canvas;
        if (placeholder) placeholder->SetParent(canvas.Get(), false);
    }
}

void DragCommand::DropInDropZone(GameObject* newParent) {
    if (!newParent) return;
    GameObject& element = gameObject();
    // A drop the placement rules will take away again makes no sound of adding.
    if (Helpers::CheckDropPlacement(command, element, newParent) != Helpers::DropPlacement::Refused) {
        SoundPlayer::PlayAddCommand();
    }
    if (Helpers::IsABlockStatement(*newParent)) {
        Helpers::MoveButtonAndParameterToEnd(newParent);
        // Sized as if the element stood in the placeholder's place.
        Helpers::UpdateBlockStatementSize(newParent, 1, WidthOf(&element) - PlaceholderWidth());
    }
    placeholderParent = newParent;
    element.SetParent(newParent, true);
    ClickCommandBox::SwitchOffHighlightAll();
    if (ClickCommandBox* box = newParent->GetComponent<ClickCommandBox>()) box->SwitchOnHighlight();
}

void DragCommand::RefuseDropZone(GameObject* box) {
    if (!box || refusingBox.Get() == box) return;
    refusingBox = box;
    GameObject* left = placeholder ? placeholder->Parent() : nullptr;
    // No gap opens anywhere: the element is over no box that takes it.
    isInDropZone = false;
    placeholderParent = canvas;
    if (placeholder) placeholder->SetParent(canvas.Get(), false);
    if (left && left != canvas.Get()) Helpers::UpdateBlockStatementSize(left, 0);
}

Routine DragCommand::FlyBack() {
    isFlyingBack = true;
    GameObject& element = gameObject();
    const Vector3 from = element.transform.Position();
    for (float elapsed = 0; elapsed < flyBackSeconds; elapsed += Time::deltaTime()) {
        const float t = elapsed / flyBackSeconds;
        // Fast at first, settling as it arrives.
        const float eased = 1 - (1 - t) * (1 - t);
        element.transform.SetPosition(from + (homePosition - from) * eased);
        co_await NextFrame();
    }
    isFlyingBack = false;
    refusingBox = nullptr;
    GameObject* home = homeBox.Get();
    if (isInStartMode || !home || home->IsDestroyed()) {
        // A palette copy goes back into the palette, where it came from.
        Destroy(&element);
        Helpers::RequestResizeAllContainers();
        co_return;
    }
    element.SetParent(home, true);
    element.SetSiblingIndex(std::min(homeIndex, home->ChildCount() - 1));
    placeholderParent = home;
    startDragParent = home;
    isInDropZone = true;
    SetCatchesPointer(element, true);
    Helpers::MoveButtonAndParameterToEnd(home);
    element.transform.SetLocalScale(Vector3::one());
    Helpers::UpdateBlockStatementSize(home, 0);
    Helpers::RequestResizeAllContainers();
}

void DragCommand::CreatePlaceholder(GameObject* parentObject) {
    if (!parentObject) return;
    if (placeholder) {
        placeholder->SetParent(parentObject, false);
    } else {
        GameObject* made = parentObject->GetScene().CreateObject(placeholderName, parentObject);
        const RectTransform* own = GetComponent<RectTransform>();
        // It holds the element's place in the row, so it is as large as the element.
        const Vector2 size = own ? own->SizeDelta() : Vector2{defaultPlaceholderSize, defaultPlaceholderSize};
        auto& rect = made->AddComponent<RectTransform>();
        rect.SetSizeDelta(size);
        if (own) rect.pivot = own->pivot;
        made->AddComponent<LayoutElement>();
        made->AddComponent<CanvasGroup>().blocksRaycasts = false;
        placeholder = made;
    }
    Helpers::MoveButtonAndParameterToEnd(parentObject);
}

void DragCommand::DestroyPlaceholder() {
    if (!placeholder) return;
    // Out of its box at once, so that the box is measured without it from now on.
    placeholder->SetParent(nullptr, false);
    Destroy(placeholder.Get());
    placeholder = nullptr;
}

float DragCommand::PlaceholderWidth() const { return WidthOf(placeholder.Get()); }

}  // namespace zimbly
