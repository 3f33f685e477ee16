/*
 * Draws a speech bubble near a point in the world and a ring round a block on the canvas. Show and
 * Hide store the state and then call Place for the bubble and PlaceMark for the ring; while the
 * bubble shows, LateUpdate calls both again so that they follow the camera and the layout. Place
 * works in canvas units with y upwards: it picks a spot above or below the point, moves it away
 * from the run controls, and aims the tail last, from the final position.
 */
#include "scoring/CatBubble.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"

#include <algorithm>
#include <array>

namespace zimbly {

namespace {

// These sizes are in canvas units, not in screen pixels.
constexpr float kEdge = 10;          // kept from the screen's edges and the controls
constexpr float kMinWidth = 180;
constexpr float kPadding = 56;       // left and right of the words together
constexpr float kLetterWidth = 0.56f;  // of the font size: the rounded font's average letter
constexpr Vector2 kTailSize{34, 30};
constexpr float kMarkMargin = 6;


template <typename T>
T* On(GameObject& object, std::string_view child) {
    GameObject* found = object.Find(child);
    return found ? found->GetComponent<T>() : nullptr;
}

}  // namespace

void CatBubble::Awake() {
    // A mark that was set beforehand is kept; otherwise it is looked up by name. Hide then turns
    // off whatever parts the scene left enabled.
    if (!mark) mark = engine().Find("Bubble Mark");
    Hide();
}

void CatBubble::Show(std::string_view text, Vector3 at, const GameObject* marked) {
    shown = true;
    words = std::string(text);
    // Kept in world space, so that Place can project it again after the camera has moved.
    point = at;
    block = const_cast<GameObject*>(marked);
    if (Text* label = On<Text>(gameObject(), "Text")) label->text = words;
    Place();
    PlaceMark();
}

void CatBubble::Hide() {
    shown = false;
    words.clear();
    block = nullptr;
    Place();
    PlaceMark();
}

void CatBubble::LateUpdate() {
    if (!shown) return;
    // The cat's point stays, but the camera may move and the block may be laid out anew.
    Place();
    PlaceMark();
}

CanvasRect CatBubble::ControlsBounds() {
    CanvasRect all{0, 0, 0, 0};
    bool any = false;
    // Grows one rectangle round the controls that are found now and skips the others. With none
    // found the result is all zeros, which Place recognises by its width.
    for (ObjectByName& named : controls) {
        GameObject* control = named.Get(engine());
        const RectTransform* rect = control ? control->GetComponent<RectTransform>() : nullptr;
        if (!rect) continue;
        const CanvasRect b = rect->CanvasBounds();
        all = any ? CanvasRect{std::min(all.left, b.left), std::max(all.right, b.right), std::min(all.bottom, b.bottom),
                               std::max(all.top, b.top)}
                  : b;
        any = true;
    }
    return all;
}

void CatBubble::Place() {
    Image* panel = GetComponent<Image>();
    Text* label = On<Text>(gameObject(), "Text");
    Image* tail = On<Image>(gameObject(), "Tail");
    // Done before the early return below, so that Hide also switches the parts off when there is
    // no camera.
    for (Component* part : std::array<Component*, 3>{panel, label, tail}) {
        if (part) part->SetEnabled(shown);
    }
    RectTransform* rect = GetComponent<RectTransform>();
    const Camera* camera = Camera::main();
    if (!shown || !rect || !camera) return;

    const int sw = engine().ScreenWidth(), sh = engine().ScreenHeight();
    const CanvasSpace space = CanvasSpace::ForScreen(sw, sh);
    const Vector3 onScreen = camera->WorldToScreenPoint(point, sw, sh);
    const Vector2 at = space.ToCanvas({onScreen.x, onScreen.y});
    const Vector2 low = space.ToCanvas({0, 0});
    const Vector2 high = space.ToCanvas({static_cast<float>(sw), static_cast<float>(sh)});

    // An estimate from the letter count: 20 letters give 20 * 30 * 0.56 + 56 = 392. Up to 7
    // letters the minimum of 180 applies.
    const float width = std::max(kMinWidth, static_cast<float>(words.size()) * fontSize * kLetterWidth + kPadding);
    auto box = [&](Vector2 c) { return CanvasRect{c.x - width / 2, c.x + width / 2, c.y - height / 2, c.y + height / 2}; };
    auto keepOnScreen = [&](Vector2 c) {
        // std::clamp is undefined when its upper bound is below its lower one, which would happen
        // with a bubble wider than the screen. The max prevents that, and such a bubble keeps its
        // left edge in view.
        c.x = std::clamp(c.x, low.x + width / 2 + kEdge, std::max(low.x + width / 2 + kEdge, high.x - width / 2 - kEdge));
        c.y = std::clamp(c.y, low.y + height / 2 + kEdge, std::max(low.y + height / 2 + kEdge, high.y - height / 2 - kEdge));
        return c;
    };

    // Above the cat; under it when the top of the screen is too near.
    Vector2 centre{at.x, at.y + above};
    // The bubble's top is 110 + 32 = 142 above the point, so it goes underneath when the point is
    // less than 152 from the top of the screen. Its centre is then 66 below the point.
    bool below = centre.y + height / 2 > high.y - kEdge;
    if (below) centre.y = at.y - above * 0.6f;
    centre = keepOnScreen(centre);

    // Never over the run controls: beside them to the left, else under them.
    CanvasRect controls = ControlsBounds();
    controls = {controls.left - kEdge, controls.right + kEdge, controls.bottom - kEdge, controls.top + kEdge};
    // The rectangle was just widened by kEdge on both sides, so empty bounds are exactly 2 * kEdge
    // wide and are ignored here.
    if (controls.Width() > 2 * kEdge && box(centre).Overlaps(controls)) {
        Vector2 left{controls.left - width / 2, centre.y};
        // The left place is taken only if the whole bubble fits there; its height on the screen
        // was already limited above.
        if (left.x - width / 2 >= low.x + kEdge) {
            centre = left;
        } else {
            centre.y = controls.bottom - height / 2;
            below = true;
            centre = keepOnScreen(centre);
        }
    }
    rect->SetSizeDelta({width, height});
    rect->SetAnchoredPosition(centre);
    if (auto* labelRect = label ? label->gameObject().GetComponent<RectTransform>() : nullptr) labelRect->SetSizeDelta({width, height});

    if (auto* tailRect = tail ? tail->gameObject().GetComponent<RectTransform>() : nullptr) {
        // The tail points from the bubble's edge towards the cat, within the bubble's round corners.
        const float x = std::clamp(at.x - centre.x, -width / 2 + 30, width / 2 - 30);
        // Read from the final centre, since the steps above may have moved the bubble to the other
        // side of the point.
        const bool pointsUp = at.y > centre.y;
        tailRect->SetSizeDelta(kTailSize);
        // The tail's centre is 32 + 15 - 2 = 45 from the bubble's centre, so it overlaps the edge
        // by 2 and leaves no gap. The scale of -1 below flips the picture when it points up.
        tailRect->SetAnchoredPosition({x, pointsUp ? height / 2 + kTailSize.y / 2 - 2 : -height / 2 - kTailSize.y / 2 + 2});
        tail->gameObject().transform.SetLocalScale({1, pointsUp ? -1.0f : 1.0f, 1});
    }
}

void CatBubble::PlaceMark() {
    GameObject* object = mark.Get();
    if (!object) return;
    Outline* ring = object->GetComponent<Outline>();
    const GameObject* marked = block.Get();
    // The block may have been removed while the bubble shows; without a target the ring goes off
    // and the bubble stays.
    const RectTransform* target = marked && !marked->IsDestroyed() ? marked->GetComponent<RectTransform>() : nullptr;
    // A hint lit on the screen is what the child looks at now: one ring at a time.
    const GameObject* hint = hintMark.Get(engine());
    const Outline* hintRing = hint ? hint->GetComponent<Outline>() : nullptr;
    const bool hinting = hintRing && hintRing->Enabled();
    if (ring) ring->SetEnabled(shown && target && !hinting);
    RectTransform* rect = object->GetComponent<RectTransform>();
    // A lit hint is not a reason to stop here: the hidden ring is still moved along, so it is in
    // the right place when the hint goes out.
    if (!shown || !target || !rect) return;
    const CanvasRect bounds = target->CanvasBounds();
    // The margin counts on both sides: a block of 100 by 40 gets a ring of 112 by 52 round the
    // same centre.
    rect->SetSizeDelta({bounds.Width() + 2 * kMarkMargin, bounds.Height() + 2 * kMarkMargin});
    rect->SetAnchoredPosition(bounds.Centre());
}

}  // namespace zimbly
