#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <string>
#include <vector>

namespace zimbly {

class Engine;
class GameObject;
class Scene;
struct CanvasRect;

// A screen played with the keyboard alone. The screen lists its areas (each the names of the
// objects whose buttons and text fields it holds); the buttons found nowhere else make one more
// area at the end. Tab and Shift+Tab move a ring from area to area, the arrow keys from button to
// button inside one, in reading order; Enter presses the button under the ring and Escape the
// close button of an open popup (named "Close" or "Done"; a dialog that takes Escape itself as
// its "No" keeps it). A button is whatever takes a tap (a click handler, or a text
// field) where the pointer would reach it: at its centre the topmost hit is it or a part of it.
// So a popup's backdrop leaves only the popup's buttons, and a hidden or covered button is never
// visited. Enter presses through the pointer's own path (PointerInputModule::TapAt), so a key
// does exactly what the same tap does. A text field under the ring takes the keyboard; Tab past
// the last field goes on to the next button (Engine::ShareTabWithFocusRing).
//
// Until Tab is first pressed in the game no ring shows and the keys act on nothing here; once
// used, the ring shows from the start of every later screen.
class KeyboardFocus : public Component {
public:
    // Each area: the names of the objects (Engine::Find) under which its buttons lie.
    std::vector<std::vector<std::string>> areas;
    // The screen's own keys belong to another player (the level's editor): the ring serves
    // popups only, and another screen-wide area is never made.
    bool popupsOnly = false;

    bool IsShown() const;
    // The area the ring is in and the button under it (nullptr with nothing to press).
    int FocusedArea() const { return area; }
    GameObject* FocusedItem() const;
    // The buttons of each area now, in the order the ring visits them (the empty areas left out).
    std::vector<std::vector<GameObject*>> Items() const;

    // Whether Tab has been used in this game (also by the level's editor).
    static bool Used(Engine& engine);
    static void MarkUsed(Engine& engine);

    // The ring's look, shared by every screen: a dark band outside a bright one, so that one of
    // them stands out on a light sky, a dark one, a white box and a coloured button.
    static constexpr Color kRingDark = Color::FromBytes(20, 24, 70);
    static constexpr Color kRingBright = Color::FromBytes(255, 214, 0);
    static constexpr float kBand = 4;
    // A ring of eight bars under `parent`, hidden until drawn; the bars take no pointer.
    static GameObject* AddRing(GameObject& parent, const char* name);
    // Places the ring `reach` units outside `around` (the parent's space) and shows it.
    static void DrawRing(GameObject& ring, const CanvasRect& around, float reach);
    // A tap by the keyboard's pointer at the centre of `object`; false without a pointer module.
    static bool Press(GameObject& object);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Move(int areaStep, int itemStep);
    void Activate(GameObject* item);

    int area = 0;
    int item = 0;
    bool popupWasOpen = false;
    // Whether the ring's first place on the screen (or in a popup) was offered the keyboard.
    bool startOffered = false;
    ObjectRef<GameObject> lastItem;
    // Where the ring stood on the screen while a popup has it.
    ObjectRef<GameObject> screenItem;
    ObjectRef<GameObject> ring;
};

// The screen's focus ring, on its own object of `scene`, visiting `areas` first.
KeyboardFocus& AddKeyboardFocus(Scene& scene, std::vector<std::vector<std::string>> areas = {});

}  // namespace zimbly
