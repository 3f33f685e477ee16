#pragma once

#include "engine/Coroutine.h"

#include <functional>
#include <utility>

namespace zimbly {

// A routine is a function that runs across frames, written top to bottom:
//
//     Routine GameManager::ResizeAllContainers() {
//         co_await WaitSeconds(0.1f);
//         Helpers::ResizeAllContainers();
//     }
//     ...
//     StartRoutine(ResizeAllContainers());
//
// It belongs to the component that started it (Component::StartRoutine). StartRoutine runs it at
// once up to its first co_await; the engine resumes it in the frame stage its awaitable names (see
// Engine.h). Stopping it, deactivating its object, or destroying its component, object or scene
// destroys the routine's frame: nothing after the co_await it waits in ever runs.
//
// Write routines as member functions (or free functions) that take their parameters by value: a
// lambda's captures and reference parameters die before the routine's later frames run. Await only
// routines of the same component (or free functions): an awaited child lives as long as the routine
// that awaits it, not as long as the object whose member it is. To wait for another component, use
// WaitUntil on its state.
//
// GCC 12 destroys some temporaries of a co_await expression twice: a lambda that captures by
// value anything with a destructor (a string, a shared pointer) corrupts the heap when written
// inside the co_await. Name such a condition or child routine first, then await the name:
//   auto ready = [name] { return Loaded(name); };   co_await WaitUntil(ready);
// Lambdas that capture only references or `this` are safe in place.
//
// Awaitables:
//   co_await WaitSeconds(t);   // the routines stage of the first frame whose time >= now + t
//                              // (never the current frame: WaitSeconds(0) is the next frame)
//   co_await NextFrame();      // the routines stage of the next frame
//   co_await EndOfFrame();     // the end-of-frame stage of this frame (of the next one when
//                              // this frame's end-of-frame stage has begun or no frame runs)
//   co_await WaitUntil(f);     // the routines stage of the first later frame in which f() is true
//   co_await OtherRoutine();   // runs it as a child at once; continues as soon as it ends
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended routine waits for. Filled in by the awaitable, turned into an absolute
    // frame and time ("armed") by the scheduler as soon as the routine is back in its hands.
    struct Wait {
        enum class Kind { None, NextFrame, Seconds, EndOfFrame, Until, Child };
        Kind kind = Kind::None;
        float seconds = 0;
        std::function<bool()> until;
        bool armed = false;
        int resumeFrame = 0;
        double resumeTime = 0;
    };

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Wait wait;
        // The routine that awaits this one, and the one this one awaits: the chain from the routine
        // the scheduler owns down to the one actually suspended on an awaitable.
        promise_type* parent = nullptr;
        Handle child;
        // Set on the whole chain when any routine of it throws; the scheduler then ends the chain.
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    // Awaiting another routine: starts it at once as a child and owns its frame.
    class ChildAwaiter {
    public:
        explicit ChildAwaiter(Handle child) : child(child) {}
        ChildAwaiter(ChildAwaiter&& other) noexcept : child(std::exchange(other.child, {})) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}

    private:
        Handle child;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter(std::exchange(handle, {})); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle(handle) {}
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

namespace routine_detail {

// The common shape of the engine's awaitables: always suspend, record what to wait for.
struct WaitAwaitable {
    Routine::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) {
        routine.promise().wait = std::move(wait);
    }
    void await_resume() const noexcept {}
};

}  // namespace routine_detail

// Resumes in the routines stage of the first frame whose time is at least now + seconds.
inline routine_detail::WaitAwaitable WaitSeconds(float seconds) {
    Routine::Wait wait;
    wait.kind = Routine::Wait::Kind::Seconds;
    wait.seconds = seconds > 0 ? seconds : 0;
    return {std::move(wait)};
}

// Resumes in the routines stage of the next frame.
inline routine_detail::WaitAwaitable NextFrame() {
    Routine::Wait wait;
    wait.kind = Routine::Wait::Kind::NextFrame;
    return {std::move(wait)};
}

// Resumes in the end-of-frame stage, after drawing.
inline routine_detail::WaitAwaitable EndOfFrame() {
    Routine::Wait wait;
    wait.kind = Routine::Wait::Kind::EndOfFrame;
    return {std::move(wait)};
}

// Resumes in the routines stage of the first later frame in which `condition` returns true.
inline routine_detail::WaitAwaitable WaitUntil(std::function<bool()> condition) {
    Routine::Wait wait;
    wait.kind = Routine::Wait::Kind::Until;
    wait.until = std::move(condition);
    return {std::move(wait)};
}

// Names one started routine, for StopRoutine. Empty when StartRoutine refused to start it.
struct RoutineHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace zimbly
