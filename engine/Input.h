#pragma once

#include "engine/Vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// Keys the game and its tools read. Escape doubles as the platform's back key.
enum class Key : std::uint8_t {
    None,
    Escape, Space, Return, Backspace, Tab, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, Home, End,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    // The keys that carry + and - on a US keyboard (=, -) and on the number pad.
    Plus, Minus,
    Count
};

// The mouse movement axes: pixels moved since the last frame (x to the right, y upwards).
enum class Axis { MouseX, MouseY };

// Where a finger on a touch screen is in its life: the frame it touches down (Began), moves or
// rests, and the frame it lifts (Ended) or the system takes it away (Canceled).
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen for one frame. Finger ids are the platform's: 0 for the first finger
// down, the next free number for each further one.
struct Touch {
    int fingerId = 0;
    // Pixels from the bottom-left corner of the screen, y upwards, like the mouse.
    Vector2 position;
    // Pixels moved since the last frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// What a text field reads, in the order it came: text typed (UTF-8, as the platform's text
// events give it, so a keyboard layout or an input method decides the characters) and the keys
// pressed, each press once and again for every repeat the platform reports while it is held.
struct TextEvent {
    enum class Kind { Characters, Key };
    Kind kind = Kind::Characters;
    std::string characters;
    Key key = Key::None;
    bool repeat = false;
};

// The state of keys and mouse for one frame, plus the events the platform has delivered since.
// The platform backend pushes events at any time; stage 2 of the frame (BeginFrame) turns them
// into this frame's state, so a key pressed and released between two frames still reads as
// "went down" and "went up" in the next one.
class InputState {
public:
    // Platform side.
    void PushKey(Key key, bool pressed);
    // Buttons 0 (primary), 1 (secondary), 2 (middle); others are ignored.
    void PushMouseButton(int button, bool pressed);
    // Pixels from the bottom-left corner of the screen, y upwards.
    void PushMousePosition(Vector2 position);
    // The mouse wheel turned: notches, positive away from the user (up), as the platform counts
    // them (a touchpad gives fractions).
    void PushScroll(float notches);
    // Text typed (UTF-8), for input fields.
    void PushText(std::string_view utf8);
    // The platform's key repeat of a held key (for text fields: a held backspace keeps deleting);
    // it changes no key state.
    void PushKeyRepeat(Key key);
    // A finger touching down (Began), moving (Moved) or lifting (Ended, Canceled). Stationary is
    // the frame's own verdict and is ignored here.
    void PushTouch(int fingerId, TouchPhase phase, Vector2 position);

    // Frame side: makes the pushed events current (stage 2 of the frame).
    void BeginFrame();

    bool GetKey(Key key) const { return keys[Index(key)].held; }
    bool GetKeyDown(Key key) const { return keys[Index(key)].down; }
    bool GetKeyUp(Key key) const { return keys[Index(key)].up; }
    bool GetMouseButton(int button) const { return ValidButton(button) && buttons[button].held; }
    bool GetMouseButtonDown(int button) const { return ValidButton(button) && buttons[button].down; }
    bool GetMouseButtonUp(int button) const { return ValidButton(button) && buttons[button].up; }
    Vector2 MousePosition() const { return mousePosition; }
    // Whether the platform has reported a mouse at all (a position or a button, by this frame):
    // a machine without one, or the headless platform before a test moves it, has no pointer.
    bool HasMouse() const { return mouseReported; }
    float GetAxis(Axis axis) const { return axis == Axis::MouseX ? mouseDelta.x : mouseDelta.y; }
    // Wheel notches turned since the last frame, positive upwards.
    float MouseScrollDelta() const { return scrollDelta; }
    bool AnyKeyDown() const { return anyKeyDown; }
    // Text typed since the last frame.
    const std::string& InputString() const { return inputString; }
    // Text typed and keys pressed or repeated since the last frame, in order.
    const std::vector<TextEvent>& TextEvents() const { return textEvents; }

    // While a text field has the keyboard, the keys are its own: the engine sets this in the
    // keyboard stage of the frame. A key held then stays the field's until it is released (its
    // release included), so a key that ends the typing (Escape) does not reach the game too.
    void SetKeyboardTaken(bool taken);
    bool KeyboardTaken() const { return keyboardTaken; }
    // Whether the game's key reads (Input::GetKey and the others) leave this key out.
    bool KeyHiddenFromGame(Key key) const { return keyboardTaken || hiddenFromGame[Index(key)]; }
    // The fingers on the screen this frame, in the order they touched down. A finger that lifted
    // is listed once more, in the frame of its Ended or Canceled phase. A touch that begins and
    // ends between two frames is seen as Began in one frame and Ended in the next, so that no tap
    // is lost and every frame has one phase per finger.
    int TouchCount() const { return static_cast<int>(touches.size()); }
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches; }

private:
    struct Button {
        bool held = false, down = false, up = false;
    };
    struct Event {
        enum class Kind { Key, MouseButton } kind;
        int code;
        bool pressed;
    };
    static std::size_t Index(Key key) {
        auto i = static_cast<std::size_t>(key);
        return i < static_cast<std::size_t>(Key::Count) ? i : 0;
    }
    static bool ValidButton(int button) { return button >= 0 && button < 3; }
    static void Apply(Button& button, bool pressed);

    std::array<Button, static_cast<std::size_t>(Key::Count)> keys{};
    std::array<Button, 3> buttons{};
    Vector2 mousePosition, lastFrameMousePosition, pendingMousePosition, mouseDelta;
    bool mouseReported = false, mouseReportPending = false;
    float scrollDelta = 0, pendingScroll = 0;
    bool anyKeyDown = false;
    std::string inputString, pendingText;
    std::vector<Event> events;
    std::vector<TextEvent> textEvents, pendingTextEvents;
    bool keyboardTaken = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> hiddenFromGame{};
    struct TouchEvent {
        int fingerId;
        TouchPhase phase;
        Vector2 position;
    };
    void ApplyTouchEvents();
    std::vector<Touch> touches;
    std::vector<TouchEvent> touchEvents;
};

// The input of the engine running the current frame, as the game reads it. While a text field
// has the keyboard (IsKeyboardTaken), the keys read as neither held, down nor up here.
class Input {
public:
    // Whether a text field is taking the keyboard: typed keys are for it, not for the game.
    static bool IsKeyboardTaken();
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static float GetAxis(Axis axis);
    static float mouseScrollDelta();
    static bool anyKeyDown();
    static const std::string& inputString();
    static int touchCount();
    // The touch at `index` (0 to touchCount() - 1); asserts on any other index.
    static const Touch& GetTouch(int index);
};

}  // namespace zimbly
