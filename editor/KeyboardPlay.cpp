#include "editor/KeyboardPlay.h"

#include "editor/ChangeParam.h"
#include "editor/ClickCommand.h"
#include "editor/CommandTable.h"
#include "editor/DragCommand.h"
#include "editor/DragDetector.h"
#include "editor/EditorHelpers.h"
#include "editor/ParameterChoice.h"
#include "engine/Engine.h"
#include "engine/EngineServices.h"
#include "engine/GameObject.h"
#include "engine/HierarchyChanges.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "game_state/GameTags.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace zimbly {

namespace {

// The run controls in the order the arrow keys visit them: the row at the top right from left to
// right, then the speed button under the run button.
constexpr std::array<const char*, 4> kControls{"Reset Button", "Step Button", "Execute Button", "Speed Button"};

constexpr float kBand = KeyboardFocus::kBand;
// The insertion point: a bar as tall as the row of commands.
constexpr float kCaretWidth = 10;

bool IsCommand(const GameObject& child) {
    return !child.IsDestroyed() && child.name != "Button" && child.name != "Parameter" &&
           child.name != DragCommand::placeholderName && FindCommandByName(child.name) != nullptr;
}

// Whether a press on the object would reach it: it is shown and nothing above it lets the pointer
// through (the palette and the Function box while a program runs, a command being run).
bool Pressable(const GameObject* object) {
    if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) return false;
    for (const GameObject* at = object; at; at = at->Parent()) {
        const CanvasGroup* group = at->GetComponent<CanvasGroup>();
        if (group && group->Enabled() && !group->blocksRaycasts) return false;
    }
    return true;
}

template <typename Handler>
void Press(GameObject* object, void (Handler::*event)(PointerEventData&)) {
    PointerEventData data;
    PointerEvents::Execute<Handler>(object, data, event);
}

CanvasRect BoundsOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->CanvasBounds() : CanvasRect{};
}

void PlaceBar(GameObject& bar, float left, float bottom, float right, float top) {
    auto* rect = bar.GetComponent<RectTransform>();
    rect->SetSizeDelta({right - left, top - bottom});
    rect->SetAnchoredPosition({(left + right) / 2, (bottom + top) / 2});
}

int IndexIn(const std::vector<GameObject*>& list, const GameObject* object) {
    const auto at = std::find(list.begin(), list.end(), object);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

// Every insertion point under `box`, in reading order: before each command, inside each block
// just after the point before it, and the box's end.
void CollectPoints(GameObject* box, std::vector<KeyboardPlay::Point>& points) {
    const std::vector<GameObject*> commands = KeyboardPlay::CommandsIn(*box);
    for (int i = 0; i <= static_cast<int>(commands.size()); ++i) {
        KeyboardPlay::Point point;
        point.box = box;
        point.index = i;
        points.push_back(point);
        if (i < static_cast<int>(commands.size()) && Helpers::IsABlockStatement(*commands[static_cast<std::size_t>(i)])) {
            CollectPoints(commands[static_cast<std::size_t>(i)], points);
        }
    }
}

bool Under(const GameObject* object, const GameObject* top) {
    for (const GameObject* at = object; at; at = at->Parent()) {
        if (at == top) return true;
    }
    return false;
}

}  // namespace

std::vector<GameObject*> KeyboardPlay::CommandsIn(const GameObject& box) {
    std::vector<GameObject*> commands;
    for (GameObject* child : box.Children()) {
        if (IsCommand(*child)) commands.push_back(child);
    }
    return commands;
}

void KeyboardPlay::Awake() {
    shown = KeyboardFocus::Used(engine());
    GameObject& self = gameObject();
    areaRing = KeyboardFocus::AddRing(self, "Area Ring");
    itemRing = KeyboardFocus::AddRing(self, "Item Ring");
    caret = KeyboardFocus::AddRing(self, "Insertion Point");
}

GameObject* KeyboardPlay::AreaBox(Area which) const {
    GameObject* box = (which == Area::Function ? functionBox : programBox).Get(engine());
    return box && box->ActiveInHierarchy() ? box : nullptr;
}

GameObject* KeyboardPlay::BoardArea() const {
    GameObject* keys = engine().Find("Prediction Keys");
    return keys && keys->ActiveInHierarchy() ? keys : nullptr;
}

KeyboardPlay::Point& KeyboardPlay::PointOf(Area which) { return which == Area::Function ? functionPoint : programPoint; }
const KeyboardPlay::Point& KeyboardPlay::PointOf(Area which) const {
    return which == Area::Function ? functionPoint : programPoint;
}
const KeyboardPlay::Point& KeyboardPlay::TargetPoint() const { return PointOf(targetArea); }

std::vector<GameObject*> KeyboardPlay::PaletteItems() const {
    std::vector<GameObject*> items;
    GameObject* palette = engine().Find("Commands");
    if (!palette || !palette->ActiveInHierarchy()) return items;
    for (GameObject* element : palette->Children()) {
        if (!element->IsDestroyed() && element->ActiveSelf() && element->GetComponent<DragDetector>()) items.push_back(element);
    }
    return items;
}

std::vector<GameObject*> KeyboardPlay::ControlItems() const {
    std::vector<GameObject*> items;
    for (const char* name : kControls) {
        GameObject* control = engine().Find(name);
        if (control && control->ActiveInHierarchy()) items.push_back(control);
    }
    return items;
}

std::vector<KeyboardPlay::Area> KeyboardPlay::Areas() const {
    // The palette between the two boxes: one key takes the ring from either box to the palette
    // without passing the other box, which would become the box Enter adds to.
    // The guess first: Shift+Tab from the Program box, where the ring starts, reaches it.
    std::vector<Area> areas;
    if (BoardArea()) areas.push_back(Area::Board);
    if (AreaBox(Area::Program)) areas.push_back(Area::Program);
    if (!PaletteItems().empty()) areas.push_back(Area::Palette);
    if (AreaBox(Area::Function)) areas.push_back(Area::Function);
    if (!ControlItems().empty()) areas.push_back(Area::Controls);
    return areas;
}

GameObject* KeyboardPlay::FocusedItem() const {
    if (area == Area::Palette) {
        const std::vector<GameObject*> items = PaletteItems();
        return items.empty() ? nullptr : items[static_cast<std::size_t>(std::clamp(paletteIndex, 0, static_cast<int>(items.size()) - 1))];
    }
    if (area == Area::Controls) {
        const std::vector<GameObject*> items = ControlItems();
        return items.empty() ? nullptr : items[static_cast<std::size_t>(std::clamp(controlIndex, 0, static_cast<int>(items.size()) - 1))];
    }
    return nullptr;
}

void KeyboardPlay::Settle(Area which) {
    Point& point = PointOf(which);
    Settled& settled = which == Area::Function ? functionSettled : programSettled;
    // Settling depends on the hierarchy and the point alone (commands keep the names they are
    // made with), and settling a settled point leaves it as it is.
    const std::uint64_t now = hierarchy_changes::Now();
    if (settled.hierarchy == now && settled.box == point.box.Get() && settled.index == point.index) return;
    SettlePoint(which);
    settled = {now, point.box.Get(), point.index};
}

void KeyboardPlay::SettlePoint(Area which) {
    GameObject* top = AreaBox(which);
    Point& point = PointOf(which);
    if (!top) {
        point.box = nullptr;
        point.index = 0;
        return;
    }
    GameObject* box = point.box.Get();
    if (!box || box->IsDestroyed() || !Under(box, top) || (box != top && !IsCommand(*box))) {
        point.box = top;
        point.index = static_cast<int>(CommandsIn(*top).size());
        return;
    }
    point.index = std::clamp(point.index, 0, static_cast<int>(CommandsIn(*box).size()));
}

GameObject* KeyboardPlay::CommandAtPoint() const {
    const Point& point = PointOf(IsBoxArea(area) ? area : targetArea);
    GameObject* box = point.box.Get();
    if (!box) return nullptr;
    const std::vector<GameObject*> commands = CommandsIn(*box);
    if (point.index >= 0 && point.index < static_cast<int>(commands.size())) return commands[static_cast<std::size_t>(point.index)];
    if (!commands.empty()) return commands.back();
    return Helpers::IsABlockStatement(*box) ? box : nullptr;
}

void KeyboardPlay::Show() {
    shown = true;
    KeyboardFocus::MarkUsed(engine());
}

void KeyboardPlay::Update() {
    // The keys are a text field's while it has the keyboard (they read as not pressed then).
    if (Input::IsKeyboardTaken()) return;
    // An open popup has the keys (the screen's KeyboardFocus visits its buttons); the rest of the
    // screen waits behind it.
    if (!Popup::ActiveIn(engine()).empty()) {
        shown = KeyboardFocus::Used(engine());
        return;
    }
    Settle(Area::Program);
    Settle(Area::Function);
    // The guess ends with the run's start: the ring goes back to the program.
    if (area == Area::Board && !BoardArea()) area = Area::Program;

    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    if (Input::GetKeyDown(Key::Space) && !control) PressRunButton();
    if (Input::GetKeyDown(Key::Tab) && !control) {
        if (!shown) {
            Show();
        } else {
            MoveArea(shift);
        }
    }
    if (!shown) return;
    if (control) {
        if (Input::GetKeyDown(Key::LeftArrow)) MoveCommand(-1);
        if (Input::GetKeyDown(Key::RightArrow)) MoveCommand(1);
        return;
    }
    if (Input::GetKeyDown(Key::LeftArrow)) MoveInside(-1, 0);
    if (Input::GetKeyDown(Key::RightArrow)) MoveInside(1, 0);
    if (Input::GetKeyDown(Key::UpArrow)) MoveInside(0, -1);
    if (Input::GetKeyDown(Key::DownArrow)) MoveInside(0, 1);
    if (Input::GetKeyDown(Key::Return)) Enter();
    if (Input::GetKeyDown(Key::Delete) || Input::GetKeyDown(Key::Backspace)) DeleteAtPoint();
    if (Input::GetKeyDown(Key::Plus)) ChangeValue(1);
    if (Input::GetKeyDown(Key::Minus)) ChangeValue(-1);
}

void KeyboardPlay::MoveArea(bool backwards) {
    const std::vector<Area> areas = Areas();
    if (areas.empty()) return;
    const auto at = std::find(areas.begin(), areas.end(), area);
    const int count = static_cast<int>(areas.size());
    const int from = at == areas.end() ? (backwards ? 0 : -1) : static_cast<int>(at - areas.begin());
    area = areas[static_cast<std::size_t>(((from + (backwards ? -1 : 1)) % count + count) % count)];
    if (IsBoxArea(area)) targetArea = area;
}

void KeyboardPlay::MoveInside(int dx, int dy) {
    if (area == Area::Board) {
        GameObject* guess = engine().Find("Stop Prediction");
        if (!guess || !BoardArea()) return;
        guess->SendMessage(dx < 0   ? Messages::MoveGhostLeft
                           : dx > 0 ? Messages::MoveGhostRight
                           : dy < 0 ? Messages::MoveGhostUp
                                    : Messages::MoveGhostDown);
        return;
    }
    if (area == Area::Palette) {
        const int count = static_cast<int>(PaletteItems().size());
        if (count == 0) return;
        // The palette is packed in rows of ten: up and down go a row.
        const int step = dx + dy * 10;
        const int next = paletteIndex + step;
        if (next >= 0 && next < count) paletteIndex = next;
    } else if (area == Area::Controls) {
        const int count = static_cast<int>(ControlItems().size());
        if (count > 0) controlIndex = ((controlIndex + dx + dy) % count + count) % count;
    } else {
        // Along the box in reading order, into and out of blocks.
        if (dx == 0) return;
        std::vector<Point> points;
        if (GameObject* top = AreaBox(area)) CollectPoints(top, points);
        Point& point = PointOf(area);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].box.Get() == point.box.Get() && points[i].index == point.index) {
                const auto next = static_cast<std::ptrdiff_t>(i) + dx;
                if (next >= 0 && next < static_cast<std::ptrdiff_t>(points.size())) point = points[static_cast<std::size_t>(next)];
                return;
            }
        }
    }
}

void KeyboardPlay::Enter() {
    if (area == Area::Palette) {
        if (GameObject* element = FocusedItem()) Insert(*element);
    } else if (area == Area::Controls) {
        if (GameObject* button = FocusedItem()) KeyboardFocus::Press(*button);
    }
}

void KeyboardPlay::Insert(GameObject& paletteElement) {
    Settle(targetArea);
    Point& point = PointOf(targetArea);
    GameObject* box = point.box.Get();
    DragDetector* detector = paletteElement.GetComponent<DragDetector>();
    if (!box || !detector || !Pressable(&paletteElement) || !Pressable(box)) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    // A palette copy as a drag makes it, let go over the box at the point.
    GameObject* canvas = engine().Find("Canvas");
    GameObject* copy = engine().Instantiate(detector->commandTemplate, canvas);
    DragCommand* drag = copy ? copy->GetComponent<DragCommand>() : nullptr;
    if (!drag) {
        if (copy) Destroy(copy);
        SoundPlayer::PlayErrorCommand();
        return;
    }
    copy->name += std::to_string(Random::Range(1, 10000));
    drag->isInStartMode = true;
    drag->isInDropZone = false;
    drag->placeholderParent = nullptr;
    drag->startDragParent = nullptr;
    Helpers::EnsureCommandIsCorrectSize(copy, copy->Parent());
    copy->transform.SetPosition(paletteElement.transform.Position());
    copy->transform.SetLocalScale(Helpers::GetEditorScaleAndPosition(copy->transform.Position()).scale);

    PointerEventData data;
    data.pointerDrag = copy;
    drag->OnBeginDrag(data);
    if (!Helpers::CanAddCommands(box, copy) ||
        Helpers::CheckDropPlacement(drag->command, *copy, box) == Helpers::DropPlacement::Refused) {
        // Refused as over a full box: the error cue, and the copy flies back to the palette.
        drag->RefuseDropZone(box);
        drag->OnEndDrag(data);
        return;
    }
    const std::vector<GameObject*> commands = CommandsIn(*box);
    const int index = std::clamp(point.index, 0, static_cast<int>(commands.size()));
    int sibling = 0;
    if (index < static_cast<int>(commands.size())) {
        sibling = commands[static_cast<std::size_t>(index)]->SiblingIndex();
    } else if (!commands.empty()) {
        sibling = commands.back()->SiblingIndex() + 1;
    }
    drag->EnterDropZone(box);
    if (drag->placeholder) drag->placeholder->SetSiblingIndex(sibling);
    drag->DropInDropZone(box);
    drag->OnEndDrag(data);

    // The next command goes after this one; into a new block's body, as a tap on it would mark.
    if (copy->Parent() == box && Helpers::IsABlockStatement(*copy)) {
        point.box = copy;
        point.index = 0;
    } else {
        point.index = index + 1;
    }
}

void KeyboardPlay::DeleteAtPoint() {
    GameObject* command = CommandAtPoint();
    GameObject* button = command ? command->Find("Button") : nullptr;
    if (!button || !Pressable(button) || area == Area::Controls) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    Point& point = PointOf(IsBoxArea(area) ? area : targetArea);
    GameObject* box = command->Parent();
    const int at = IndexIn(CommandsIn(*box), command);
    Press<PointerClickHandler>(button, &PointerClickHandler::OnPointerClick);
    if (point.box.Get() == command) {
        // The empty block itself went: the point stays where it stood.
        point.box = box;
        point.index = at;
    } else {
        point.index = std::min(point.index, at);
    }
}

void KeyboardPlay::ChangeValue(int step) {
    GameObject* command = CommandAtPoint();
    GameObject* parameter = command ? command->Find("Parameter") : nullptr;
    if (area == Area::Controls || !Pressable(parameter)) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    if (auto* stepper = parameter->GetComponent<ChangeParam>()) {
        if (step > 0) {
            Press<PointerClickHandler>(parameter, &PointerClickHandler::OnPointerClick);
        } else {
            // Down one, and from the smallest round to the largest, as a tap goes up and round.
            stepper->UpdateParam(stepper->currentParam - 1 < stepper->minParam ? stepper->maxParam : stepper->currentParam - 1);
            Helpers::ResetRunAfterEdit();
        }
    } else if (auto* choice = parameter->GetComponent<ParameterChoice>()) {
        if (step > 0) {
            Press<PointerClickHandler>(parameter, &PointerClickHandler::OnPointerClick);
        } else if (choice->NumberOfChoices() > 0) {
            const int count = choice->NumberOfChoices();
            choice->UpdateCurrentChoice((choice->CurrentChoice() - 1 + count) % count);
            Helpers::ResetRunAfterEdit();
        }
    } else {
        SoundPlayer::PlayErrorCommand();
    }
}

void KeyboardPlay::MoveCommand(int step) {
    if (!IsBoxArea(area)) return;
    Point& point = PointOf(area);
    GameObject* box = point.box.Get();
    const std::vector<GameObject*> commands = box ? CommandsIn(*box) : std::vector<GameObject*>{};
    if (point.index < 0 || point.index >= static_cast<int>(commands.size())) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    const int to = point.index + step;
    GameObject* command = commands[static_cast<std::size_t>(point.index)];
    DragCommand* drag = command->GetComponent<DragCommand>();
    if (!drag || !Pressable(command)) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    if (to < 0 || to >= static_cast<int>(commands.size())) {
        MoveOutOfBlock(*command, *drag, step);
        return;
    }
    // A placed command picked up and let go one place further along its box. Picked up, it is out
    // of the box, and its placeholder waits after the box's commands.
    PointerEventData data;
    data.pointerDrag = command;
    drag->OnBeginDrag(data);
    const std::vector<GameObject*> others = CommandsIn(*box);
    const int sibling = to < static_cast<int>(others.size()) ? others[static_cast<std::size_t>(to)]->SiblingIndex()
                                                             : others.back()->SiblingIndex() + 1;
    drag->EnterDropZone(box);
    if (drag->placeholder) drag->placeholder->SetSiblingIndex(sibling);
    drag->DropInDropZone(box);
    drag->OnEndDrag(data);
    point.index = to;
}

void KeyboardPlay::MoveOutOfBlock(GameObject& command, DragCommand& drag, int step) {
    Point& point = PointOf(area);
    GameObject* block = command.Parent();
    GameObject* around = block ? block->Parent() : nullptr;
    if (!block || !around || !Helpers::IsABlockStatement(*block) ||
        Helpers::CheckDropPlacement(drag.command, command, around) == Helpers::DropPlacement::Refused) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    // Picked up and dragged off the block's end into the box around it, just before or after it.
    PointerEventData data;
    data.pointerDrag = &command;
    drag.OnBeginDrag(data);
    drag.ExitDropZone(block);
    const int sibling = block->SiblingIndex() + (step > 0 ? 1 : 0);
    if (drag.placeholder) drag.placeholder->SetSiblingIndex(sibling);
    drag.DropInDropZone(around);
    drag.OnEndDrag(data);
    point.box = around;
    point.index = IndexIn(CommandsIn(*around), &command);
}

void KeyboardPlay::PressRunButton() {
    GameObject* run = engine().Find("Execute Button");
    if (run && Pressable(run)) KeyboardFocus::Press(*run);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void KeyboardPlay::LateUpdate() { Draw(); }

void KeyboardPlay::DrawRing(GameObject* ring, const CanvasRect& around, float reach) {
    if (ring) KeyboardFocus::DrawRing(*ring, around, reach);
}

void KeyboardPlay::DrawCaret(float x, float bottom, float top) {
    GameObject* bar = caret.Get();
    if (!bar) return;
    bar->SetActive(true);
    // A bright bar edged in dark: the dark bars all lie under the bright ones.
    const std::vector<GameObject*> bars = bar->Children();
    for (std::size_t k = 0; k < 4; ++k) PlaceBar(*bars[k], x - kCaretWidth / 2 - kBand / 2, bottom - kBand / 2, x + kCaretWidth / 2 + kBand / 2, top + kBand / 2);
    for (std::size_t k = 4; k < 8; ++k) PlaceBar(*bars[k], x - kCaretWidth / 2 + kBand / 2, bottom + kBand / 2, x + kCaretWidth / 2 - kBand / 2, top - kBand / 2);
}

void KeyboardPlay::Draw() {
    GameObject& self = gameObject();
    if (areaRing) areaRing->SetActive(false);
    if (itemRing) itemRing->SetActive(false);
    if (caret) caret->SetActive(false);
    if (!shown) return;
    // Over every widget the canvas got since, a popup's too.
    if (GameObject* parent = self.Parent()) {
        if (self.SiblingIndex() != parent->ChildCount() - 1) self.SetSiblingIndex(parent->ChildCount() - 1);
    }
    // A popup's buttons get the screen's ring (KeyboardFocus).
    if (!Popup::ActiveIn(engine()).empty()) return;

    // Around the whole area: the palette's or the controls' outer edges, or the box.
    if (IsBoxArea(area)) {
        if (GameObject* top = AreaBox(area)) DrawRing(areaRing.Get(), BoundsOf(*top), 2);
    } else if (area == Area::Board) {
        if (GameObject* keys = BoardArea()) DrawRing(areaRing.Get(), BoundsOf(*keys), 6);
    } else {
        const std::vector<GameObject*> items = area == Area::Palette ? PaletteItems() : ControlItems();
        if (!items.empty()) {
            CanvasRect all = BoundsOf(*items.front());
            for (GameObject* item : items) {
                const CanvasRect r = BoundsOf(*item);
                all.left = std::min(all.left, r.left);
                all.right = std::max(all.right, r.right);
                all.bottom = std::min(all.bottom, r.bottom);
                all.top = std::max(all.top, r.top);
            }
            DrawRing(areaRing.Get(), all, area == Area::Palette ? 14 : 8);
        }
    }
    if (GameObject* item = FocusedItem()) DrawRing(itemRing.Get(), BoundsOf(*item), 3);

    // The insertion point of the box Enter adds to, also while the ring is on the palette.
    const Area boxArea = IsBoxArea(area) ? area : targetArea;
    const Point& point = PointOf(boxArea);
    GameObject* box = point.box.Get();
    if (!box || box->IsDestroyed() || !caret) return;
    const std::vector<GameObject*> commands = CommandsIn(*box);
    const CanvasRect bounds = BoundsOf(*box);
    float x = bounds.left + 12;
    CanvasRect row = bounds;
    if (point.index < static_cast<int>(commands.size())) {
        const CanvasRect next = BoundsOf(*commands[static_cast<std::size_t>(point.index)]);
        x = next.left - 1;
        row = next;
    } else if (!commands.empty()) {
        const CanvasRect last = BoundsOf(*commands.back());
        x = last.right + 1;
        row = last;
    } else if (Helpers::IsABlockStatement(*box)) {
        // An empty block's body lies right of its header.
        if (GameObject* header = box->Find("Button")) x = BoundsOf(*header).right + 6;
    }
    const float height = std::min(row.Height(), bounds.Height()) - 8;
    const float centreY = (row.bottom + row.top) / 2;
    DrawCaret(x, centreY - height / 2, centreY + height / 2);
}

KeyboardPlay& BuildKeyboardPlay(GameObject* canvas) {
    Scene& scene = canvas->GetScene();
    GameObject* object = scene.CreateObject("Keyboard Focus", canvas);
    auto& rect = object->AddComponent<RectTransform>();
    rect.SetSizeDelta({0, 0});
    AddKeyboardFocus(scene).popupsOnly = true;
    return object->AddComponent<KeyboardPlay>();
}

}  // namespace zimbly
