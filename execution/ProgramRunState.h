#pragma once

#include "engine/EngineServices.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace zimbly {

class CommandBox;
class GameObject;

// Told of every command a box issues, with its value, just before it runs (tools trace runs with
// it). Unset in the game.
using CommandListener = std::function<void(const CommandBox& box, const GameObject& command, int value)>;

// What every box of one game shares: the box last started or resumed, the counters c and d, and
// the listener. One per engine (EngineServices), so a new game starts with c and d at 0 and no
// listener, whatever the engine before it left.
struct ProgramRunState {
    std::uint64_t lastActiveCommandBoxId = 0;
    int varC = 0;
    int varD = 0;
    CommandListener commandListener;
    // The level scene's own follower of the run (the cat's reactions), told as the listener is,
    // and the identity of the component that set it: a scene's follower goes with its scene, but
    // not the one of the scene loaded after it, which starts before the old one is destroyed.
    CommandListener runWatcher;
    std::uint64_t runWatcherOwner = 0;

    static ProgramRunState& Current() { return EngineServices::Current().Get<ProgramRunState>(); }
};

// One field of the current engine's ProgramRunState, read and written like the variable it
// stands for: CommandBox keeps its shared fields as these, so `CommandBox::varC = 3` and
// `varC < value` read and write the game's own counter.
template <typename T>
class ProgramRunField {
public:
    constexpr explicit ProgramRunField(T ProgramRunState::*member) : member(member) {}

    T& Value() const { return ProgramRunState::Current().*member; }
    operator T&() const { return Value(); }
    const ProgramRunField& operator=(T value) const {
        Value() = std::move(value);
        return *this;
    }
    const ProgramRunField& operator+=(T value) const {
        Value() += value;
        return *this;
    }

private:
    T ProgramRunState::*member;
};

// The listener field, callable in place.
class ProgramRunListener {
public:
    const ProgramRunListener& operator=(CommandListener listener) const {
        ProgramRunState::Current().commandListener = std::move(listener);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(ProgramRunState::Current().commandListener); }
    void operator()(const CommandBox& box, const GameObject& command, int value) const {
        ProgramRunState::Current().commandListener(box, command, value);
    }
};

}  // namespace zimbly
