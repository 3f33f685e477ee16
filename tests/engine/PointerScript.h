#pragma once

// Scripted pointer gestures for headless tests: the mouse (pointer -1) or one finger (0 and up),
// one frame per step, in interface units (the canvas space: origin at the screen's centre); the
// script turns them into the screen's pixels as a window would report them.
//
//     PointerScript mouse(platform);
//     mouse.Tap({200, 100});
//     PointerScript finger(platform, 0);
//     finger.Drag({200, 100}, {600, 300});

#include "engine/Input.h"
#include "engine/ui/UiList.h"
#include "platform/headless/HeadlessPlatform.h"

namespace zimbly::testing {

class PointerScript {
public:
    static constexpr int kMouse = -1;

    explicit PointerScript(HeadlessPlatform& platform, int pointerId = kMouse) : platform(platform), id(pointerId) {}

    bool IsMouse() const { return id < 0; }

    // Each of these pushes one input event and runs one frame.
    void MoveTo(Vector2 to) {
        at = to;
        if (IsMouse()) {
            Input().PushMousePosition(Pixels(to));
        } else if (down) {
            Input().PushTouch(id, TouchPhase::Moved, Pixels(to));
        }
        platform.Step();
    }
    void Press() {
        down = true;
        if (IsMouse()) {
            Input().PushMouseButton(0, true);
        } else {
            Input().PushTouch(id, TouchPhase::Began, Pixels(at));
        }
        platform.Step();
    }
    void Release() {
        down = false;
        if (IsMouse()) {
            Input().PushMouseButton(0, false);
        } else {
            Input().PushTouch(id, TouchPhase::Ended, Pixels(at));
        }
        platform.Step();
    }

    // Goes to `where`, presses and releases, a frame each.
    void Tap(Vector2 where) {
        if (IsMouse()) MoveTo(where);
        at = where;
        Press();
        Release();
    }
    // Presses at `from`, moves to `to` in `steps` frames, and (unless told otherwise) releases.
    void Drag(Vector2 from, Vector2 to, int steps = 6, bool release = true) {
        if (IsMouse()) MoveTo(from);
        at = from;
        Press();
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        if (release) Release();
    }

    Vector2 Position() const { return at; }

    // The screen pixel of an interface point.
    Vector2 Pixels(Vector2 point) const {
        const Engine& engine = platform.engine();
        return CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight()).ToScreen(point);
    }

private:
    InputState& Input() { return platform.engine().PlatformInput(); }

    HeadlessPlatform& platform;
    int id;
    Vector2 at;
    bool down = false;
};

}  // namespace zimbly::testing
