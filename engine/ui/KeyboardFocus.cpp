#include "engine/ui/KeyboardFocus.h"

#include "engine/Engine.h"
#include "engine/EngineServices.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/PointerRaycaster.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

namespace {

struct KeyboardFocusState {
    bool used = false;
};

CanvasRect BoundsOf(const GameObject& object) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->CanvasBounds() : CanvasRect{};
}

bool Under(const GameObject* object, const GameObject* top) {
    for (const GameObject* at = object; at; at = at->Parent()) {
        if (at == top) return true;
    }
    return false;
}

bool TakesTaps(const GameObject& object) {
    if (PointerEvents::CanHandle<PointerClickHandler>(object)) return true;
    const InputField* field = object.GetComponent<InputField>();
    return field && field->Enabled() && field->interactable;
}

// Whether a tap at the object's centre reaches it: the topmost hit there is it or a part of it
// that passes the tap up to it.
bool Reachable(Engine& engine, GameObject& object) {
    const CanvasRect bounds = BoundsOf(object);
    if (bounds.Width() <= 0 || bounds.Height() <= 0) return false;
    const std::vector<RaycastResult> hits = PointerRaycaster::RaycastAll(engine, bounds.Centre());
    if (hits.empty()) return false;
    GameObject* hit = hits.front().gameObject.Get();
    if (!Under(hit, &object)) return false;
    GameObject* handler = PointerEvents::GetEventHandler<PointerClickHandler>(hit);
    if (!handler) handler = PointerEvents::GetEventHandler<PointerDownHandler>(hit);
    return handler == &object;
}

bool IsField(const GameObject* object) { return object && object->GetComponent<InputField>(); }

// The outermost canvas the object is drawn on.
GameObject* RootCanvas(GameObject* object) {
    GameObject* root = nullptr;
    for (GameObject* at = object; at; at = at->Parent()) {
        if (at->GetComponent<Canvas>()) root = at;
    }
    return root;
}

void PlaceBar(GameObject& bar, float left, float bottom, float right, float top) {
    auto* rect = bar.GetComponent<RectTransform>();
    rect->SetSizeDelta({right - left, top - bottom});
    rect->SetAnchoredPosition({(left + right) / 2, (bottom + top) / 2});
}

}  // namespace

bool KeyboardFocus::Used(Engine& engine) { return engine.Services().Get<KeyboardFocusState>().used; }
void KeyboardFocus::MarkUsed(Engine& engine) { engine.Services().Get<KeyboardFocusState>().used = true; }

GameObject* KeyboardFocus::AddRing(GameObject& parent, const char* name) {
    GameObject* made = parent.GetScene().CreateObject(name, &parent);
    made->AddComponent<RectTransform>().SetSizeDelta({0, 0});
    for (int band = 0; band < 2; ++band) {
        for (int side = 0; side < 4; ++side) {
            GameObject* bar = parent.GetScene().CreateObject(band == 0 ? "Dark" : "Bright", made);
            bar->AddComponent<RectTransform>();
            auto& image = bar->AddComponent<Image>();
            image.color = band == 0 ? kRingDark : kRingBright;
            image.raycastTarget = false;
        }
    }
    made->SetActive(false);
    return made;
}

void KeyboardFocus::DrawRing(GameObject& ring, const CanvasRect& around, float reach) {
    ring.SetActive(true);
    const float l = around.left - reach, r = around.right + reach, b = around.bottom - reach, t = around.top + reach;
    const std::vector<GameObject*> bars = ring.Children();
    for (std::size_t band = 0; band < 2 && bars.size() >= 8; ++band) {
        const float o = static_cast<float>(band) * kBand;
        const float i = o + kBand;
        PlaceBar(*bars[band * 4 + 0], l + o, t - i, r - o, t - o);  // top
        PlaceBar(*bars[band * 4 + 1], l + o, b + o, r - o, b + i);  // bottom
        PlaceBar(*bars[band * 4 + 2], l + o, b + o, l + i, t - o);  // left
        PlaceBar(*bars[band * 4 + 3], r - i, b + o, r - o, t - o);  // right
    }
}

bool KeyboardFocus::Press(GameObject& object) {
    PointerInputModule* module = PointerInputModule::Current(object.GetScene().GetEngine());
    if (!module) return false;
    module->TapAt(BoundsOf(object).Centre());
    return true;
}

void KeyboardFocus::Awake() { engine().ShareTabWithFocusRing(true); }

void KeyboardFocus::OnDestroy() {
    engine().ShareTabWithFocusRing(false);
    if (ring) Destroy(ring.Get());
}

bool KeyboardFocus::IsShown() const { return Used(engine()); }

std::vector<std::vector<GameObject*>> KeyboardFocus::Items() const {
    Engine& engine = this->engine();
    // Every button a tap reaches, in reading order: row by row from the top, each from the left.
    std::vector<GameObject*> found;
    std::vector<Popup*> popups;
    for (Popup* popup : Popup::ActiveIn(engine)) {
        if (popup->gameObject().ActiveInHierarchy()) popups.push_back(popup);
    }
    for (Canvas* canvas : engine.Canvases()) {
        GameObject& top = canvas->gameObject();
        if (top.IsDestroyed() || !top.ActiveInHierarchy() || RootCanvas(&top) != &top) continue;
        std::vector<GameObject*> pending{&top};
        while (!pending.empty()) {
            GameObject* object = pending.back();
            pending.pop_back();
            if (object->IsDestroyed() || !object->ActiveInHierarchy() || object == ring.Get()) continue;
            if (TakesTaps(*object)) {
                const CanvasRect bounds = BoundsOf(*object);
                // A catch-all behind a dialog (a tap beside it) is no button to visit.
                const bool wholeScreen = bounds.Width() >= 1280 && bounds.Height() >= 720;
                const bool inPopup = std::any_of(popups.begin(), popups.end(), [&](Popup* p) { return Under(object, &p->gameObject()); });
                if (!wholeScreen && (!popupsOnly || inPopup) && Reachable(engine, *object)) found.push_back(object);
            }
            for (GameObject* child : object->Children()) pending.push_back(child);
        }
    }
    std::sort(found.begin(), found.end(), [](const GameObject* a, const GameObject* b) {
        const Vector2 p = BoundsOf(*a).Centre(), q = BoundsOf(*b).Centre();
        if (std::abs(p.y - q.y) > 20) return p.y > q.y;
        return p.x < q.x;
    });

    // The listed areas first, then the rest; a text field is an area of its own, so that Tab,
    // which a field keeps, goes from field to field.
    std::vector<std::vector<GameObject*>> grouped(areas.size() + 1);
    std::vector<std::vector<GameObject*>> fields;
    for (GameObject* object : found) {
        if (IsField(object)) {
            fields.push_back({object});
            continue;
        }
        std::size_t at = areas.size();
        for (std::size_t a = 0; a < areas.size() && at == areas.size(); ++a) {
            for (const std::string& name : areas[a]) {
                GameObject* root = engine.Find(name);
                if (root && Under(object, root)) {
                    at = a;
                    break;
                }
            }
        }
        grouped[at].push_back(object);
    }
    // Inside a listed area the buttons it names come first, in the order named (a thumbnail before
    // the menu button drawn on it), then the others in reading order.
    for (std::size_t a = 0; a < areas.size(); ++a) {
        auto rank = [&](const GameObject* object) {
            const auto at = std::find(areas[a].begin(), areas[a].end(), object->name);
            return static_cast<int>(at - areas[a].begin());
        };
        std::stable_sort(grouped[a].begin(), grouped[a].end(), [&](const GameObject* x, const GameObject* y) { return rank(x) < rank(y); });
    }
    // The fields stand where the first of them stands in reading order among the areas: before
    // the rest, which holds the button that sends what they hold.
    grouped.insert(grouped.end() - 1, fields.begin(), fields.end());
    grouped.erase(std::remove_if(grouped.begin(), grouped.end(), [](const auto& list) { return list.empty(); }), grouped.end());
    return grouped;
}

GameObject* KeyboardFocus::FocusedItem() const {
    if (!IsShown()) return nullptr;
    const std::vector<std::vector<GameObject*>> items = Items();
    if (items.empty()) return nullptr;
    const auto& list = items[static_cast<std::size_t>(std::clamp(area, 0, static_cast<int>(items.size()) - 1))];
    return list[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(list.size()) - 1))];
}

void KeyboardFocus::Move(int areaStep, int itemStep) {
    const std::vector<std::vector<GameObject*>> items = Items();
    if (items.empty()) return;
    const int areaCount = static_cast<int>(items.size());
    area = std::clamp(area, 0, areaCount - 1);
    // One area alone: Tab goes from button to button.
    if (areaCount == 1 && areaStep != 0) std::swap(areaStep, itemStep);
    if (areaStep != 0) {
        area = ((area + areaStep) % areaCount + areaCount) % areaCount;
        item = 0;
    }
    const int count = static_cast<int>(items[static_cast<std::size_t>(area)].size());
    item = ((std::clamp(item, 0, count - 1) + itemStep) % count + count) % count;
    GameObject* now = items[static_cast<std::size_t>(area)][static_cast<std::size_t>(item)];
    lastItem = now;
    // A text field takes the keyboard as the ring reaches it, as a tap on it does.
    if (IsField(now)) Press(*now);
}

void KeyboardFocus::Update() {
    // A level's ring for popups has nothing to do while none is open or closing, and walking the
    // screen's buttons every frame would cost a headless run more than the level itself.
    if (popupsOnly && !popupWasOpen && Popup::ActiveIn(engine()).empty()) return;
    const std::vector<std::vector<GameObject*>> items = Items();
    // Where the ring was: it follows the button the keys put it on when the list changes under it
    // (a page turns, a button hides), and a field that took the keyboard by Tab. Until the keys
    // move it on a screen it stays on the first button, whatever the layout's first frames show.
    GameObject* follow = lastItem.Get();
    // The field is remembered too: Tab past the last field goes on from it, not from the field
    // the ring reached first.
    if (KeyboardTarget* field = engine().KeyboardFocus()) {
        follow = &field->gameObject();
        lastItem = follow;
    }
    for (std::size_t a = 0; a < items.size(); ++a) {
        for (std::size_t i = 0; i < items[a].size(); ++i) {
            if (items[a][i] == follow) {
                area = static_cast<int>(a);
                item = static_cast<int>(i);
            }
        }
    }
    const bool popupOpen = !Popup::ActiveIn(engine()).empty();
    if (popupOpen != popupWasOpen) {
        // A popup starts at its first button; the screen comes back where the ring left it.
        popupWasOpen = popupOpen;
        area = 0;
        item = 0;
        startOffered = false;
        if (popupOpen) {
            screenItem = lastItem;
            lastItem = nullptr;
            // A field behind the popup lets the keyboard go, as a tap on the popup's backdrop
            // would make it: else the keys meant for the popup's buttons type into it (Enter in
            // a login's password opens a popup and would send the login again).
            if (KeyboardTarget* field = engine().KeyboardFocus()) {
                const auto popups = Popup::ActiveIn(engine());
                const bool inPopup = std::any_of(popups.begin(), popups.end(),
                                                 [&](Popup* p) { return Under(&field->gameObject(), &p->gameObject()); });
                if (!inPopup) engine().SetKeyboardFocus(nullptr);
            }
        } else {
            lastItem = screenItem;
        }
    }

    // A ring that starts on a text field (a login's user name) gives it the keyboard, as reaching
    // it by Tab does: otherwise the typing would go nowhere, and Tab would pass the field by.
    if (!startOffered && IsShown() && !items.empty()) {
        startOffered = true;
        GameObject* first = FocusedItem();
        if (!lastItem && !engine().KeyboardFocus() && IsField(first)) {
            lastItem = first;
            Press(*first);
            return;
        }
    }

    if (const int left = engine().TabLeftFields(); left != 0 && IsShown()) {
        Move(left, 0);
        return;
    }
    if (Input::IsKeyboardTaken()) return;
    if (popupsOnly && !popupOpen) return;
    const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    if (Input::GetKeyDown(Key::Tab) && !control) {
        if (!IsShown()) {
            MarkUsed(engine());
        } else {
            Move(shift ? -1 : 1, 0);
        }
        return;
    }
    if (!IsShown()) return;
    if (Input::GetKeyDown(Key::RightArrow) || Input::GetKeyDown(Key::DownArrow)) Move(0, 1);
    if (Input::GetKeyDown(Key::LeftArrow) || Input::GetKeyDown(Key::UpArrow)) Move(0, -1);
    if (Input::GetKeyDown(Key::Return)) {
        if (GameObject* now = FocusedItem()) Press(*now);
    }
    if (Input::GetKeyDown(Key::Escape) && popupOpen) {
        for (const auto& list : items) {
            for (GameObject* button : list) {
                if (button->name.find("Close") != std::string::npos || button->name.find("Done") != std::string::npos) {
                    Press(*button);
                    return;
                }
            }
        }
    }
}

void KeyboardFocus::LateUpdate() {
    if (ring) ring->SetActive(false);
    if (!IsShown()) return;
    if (popupsOnly && Popup::ActiveIn(engine()).empty()) return;
    GameObject* now = FocusedItem();
    GameObject* canvas = now ? RootCanvas(now) : nullptr;
    if (!canvas) return;
    if (!ring) ring = AddRing(*canvas, "Focus Ring");
    // Over everything the button's canvas draws, a popup's too.
    if (ring->Parent() != canvas) ring->SetParent(canvas, false);
    if (ring->SiblingIndex() != canvas->ChildCount() - 1) ring->SetSiblingIndex(canvas->ChildCount() - 1);
    DrawRing(*ring, BoundsOf(*now), 6);
}

KeyboardFocus& AddKeyboardFocus(Scene& scene, std::vector<std::vector<std::string>> areas) {
    GameObject* object = scene.CreateObject("Keyboard Ring");
    auto& focus = object->AddComponent<KeyboardFocus>();
    focus.areas = std::move(areas);
    return focus;
}

}  // namespace zimbly
