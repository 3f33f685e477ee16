#include "engine/Input.h"

#include "engine/Assert.h"
#include "engine/Engine.h"

#include <algorithm>

namespace zimbly {

void InputState::PushKey(Key key, bool pressed) {
    if (key == Key::None || Index(key) == 0) return;
    events.push_back({Event::Kind::Key, static_cast<int>(key), pressed});
    if (pressed) pendingTextEvents.push_back({TextEvent::Kind::Key, {}, key, false});
}

void InputState::PushKeyRepeat(Key key) {
    if (key == Key::None || Index(key) == 0) return;
    pendingTextEvents.push_back({TextEvent::Kind::Key, {}, key, true});
}

void InputState::PushMouseButton(int button, bool pressed) {
    if (!ValidButton(button)) return;
    mouseReportPending = true;
    events.push_back({Event::Kind::MouseButton, button, pressed});
}

void InputState::PushMousePosition(Vector2 position) {
    pendingMousePosition = position;
    mouseReportPending = true;
}

void InputState::PushScroll(float notches) {
    // A wheel turns under a mouse, so the pointer stages must look where it is.
    pendingScroll += notches;
    mouseReportPending = true;
}

void InputState::PushText(std::string_view utf8) {
    if (utf8.empty()) return;
    pendingText.append(utf8);
    if (!pendingTextEvents.empty() && pendingTextEvents.back().kind == TextEvent::Kind::Characters) {
        pendingTextEvents.back().characters.append(utf8);
    } else {
        pendingTextEvents.push_back({TextEvent::Kind::Characters, std::string(utf8), Key::None, false});
    }
}

void InputState::SetKeyboardTaken(bool taken) {
    keyboardTaken = taken;
    if (!taken) return;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].held || keys[i].down || keys[i].up) hiddenFromGame[i] = true;
    }
}

void InputState::PushTouch(int fingerId, TouchPhase phase, Vector2 position) {
    if (phase == TouchPhase::Stationary) return;
    touchEvents.push_back({fingerId, phase, position});
}

const Touch& InputState::GetTouch(int index) const {
    ZIMBLY_ASSERT(index >= 0 && index < TouchCount() && "GetTouch takes an index from 0 to TouchCount() - 1");
    return touches[static_cast<std::size_t>(index)];
}

void InputState::ApplyTouchEvents() {
    // Fingers that lifted last frame are gone; the others rest until an event says otherwise.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // A finger gets at most one beginning or end per frame: its events after that wait for the
    // next frame, in order, so that a quick tap still shows both edges.
    std::vector<int> fingersWithEdge;
    std::vector<TouchEvent> later;
    for (const TouchEvent& e : touchEvents) {
        const bool waits = std::find(fingersWithEdge.begin(), fingersWithEdge.end(), e.fingerId) != fingersWithEdge.end();
        if (waits) {
            later.push_back(e);
            continue;
        }
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (it == touches.end()) {
            // A lift of a finger never seen down is dropped; a move of one is taken as its beginning.
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) continue;
            touches.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
            fingersWithEdge.push_back(e.fingerId);
            continue;
        }
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) {
            it->phase = e.phase;
            fingersWithEdge.push_back(e.fingerId);
        } else if (it->phase == TouchPhase::Stationary) {
            // A second Began of a finger that is down is only a move.
            it->phase = TouchPhase::Moved;
        }
    }
    touchEvents = std::move(later);
}

void InputState::Apply(Button& button, bool pressed) {
    if (pressed && !button.held) button.down = true;
    if (!pressed && button.held) button.up = true;
    button.held = pressed;
}

void InputState::BeginFrame() {
    for (auto& k : keys) k.down = k.up = false;
    for (auto& b : buttons) b.down = b.up = false;
    for (const Event& e : events) {
        Button& target = e.kind == Event::Kind::Key ? keys[static_cast<std::size_t>(e.code)] : buttons[e.code];
        Apply(target, e.pressed);
    }
    events.clear();
    // A key hidden from the game while a field had the keyboard shows again once it has been
    // released and its release frame is over.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (hiddenFromGame[i] && !keys[i].held && !keys[i].up) hiddenFromGame[i] = false;
    }
    anyKeyDown = false;
    for (const auto& k : keys) anyKeyDown = anyKeyDown || k.down;
    for (const auto& b : buttons) anyKeyDown = anyKeyDown || b.down;
    mousePosition = pendingMousePosition;
    mouseReported = mouseReported || mouseReportPending;
    mouseDelta = mousePosition - lastFrameMousePosition;
    lastFrameMousePosition = mousePosition;
    scrollDelta = pendingScroll;
    pendingScroll = 0;
    inputString = std::move(pendingText);
    pendingText.clear();
    textEvents = std::move(pendingTextEvents);
    pendingTextEvents.clear();
    ApplyTouchEvents();
}

namespace {

const InputState& CurrentInput() { return Engine::Current().GetInput(); }

}  // namespace

bool Input::IsKeyboardTaken() { return CurrentInput().KeyboardTaken(); }
bool Input::GetKey(Key key) { return !CurrentInput().KeyHiddenFromGame(key) && CurrentInput().GetKey(key); }
bool Input::GetKeyDown(Key key) { return !CurrentInput().KeyHiddenFromGame(key) && CurrentInput().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return !CurrentInput().KeyHiddenFromGame(key) && CurrentInput().GetKeyUp(key); }
bool Input::GetMouseButton(int button) { return Engine::Current().GetInput().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return Engine::Current().GetInput().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return Engine::Current().GetInput().GetMouseButtonUp(button); }
Vector2 Input::mousePosition() { return Engine::Current().GetInput().MousePosition(); }
float Input::GetAxis(Axis axis) { return Engine::Current().GetInput().GetAxis(axis); }
float Input::mouseScrollDelta() { return Engine::Current().GetInput().MouseScrollDelta(); }
bool Input::anyKeyDown() {
    // Typing is not the "press any key" a screen waits for; the pointer's buttons still count.
    const InputState& input = CurrentInput();
    if (!input.KeyboardTaken()) return input.AnyKeyDown();
    for (int button = 0; button < 3; ++button) {
        if (input.GetMouseButtonDown(button)) return true;
    }
    return false;
}
const std::string& Input::inputString() { return Engine::Current().GetInput().InputString(); }
int Input::touchCount() { return Engine::Current().GetInput().TouchCount(); }
const Touch& Input::GetTouch(int index) { return Engine::Current().GetInput().GetTouch(index); }

}  // namespace zimbly
