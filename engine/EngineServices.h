#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zimbly {

// What one engine keeps for the code that runs in it, beyond its scenes: the HTTP exchanges in
// flight, the data and content folders set for this run, and the run-time state of the layers above
// (the game keeps its program run's counters here). Each unit declares its own state type and asks
// for it with Get<T>(); one T per engine, made on first use and destroyed with the engine, so a new
// engine starts with none of it and a test never sees what the test before it left.
//
//     struct ProgramRunState { int varC = 0; };   // in the unit that owns it
//     EngineServices::Current().Get<ProgramRunState>().varC = 3;
//
// All of it is for the game thread only, like the engine itself.
class EngineServices {
public:
    EngineServices() = default;
    ~EngineServices() { Clear(); }
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    // The services of Engine::CurrentOrNull(); with no engine alive, the process's own, which is
    // what engine-less code (tools, tests of a single unit) reads and writes.
    static EngineServices& Current();

    // This engine's T, default-constructed on first use.
    template <typename T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        auto slot = std::make_unique<Slot<T>>();
        T& value = slot->value;
        // Pushed only once T is made: T's constructor may itself ask for other state.
        slots.push_back({std::type_index(typeid(T)), std::move(slot)});
        return value;
    }
    // This engine's T if it has been made, else nullptr.
    template <typename T>
    T* Find() {
        for (auto& entry : slots) {
            if (entry.type == std::type_index(typeid(T))) return &static_cast<Slot<T>&>(*entry.slot).value;
        }
        return nullptr;
    }

    // Destroys every piece of state, the last made first.
    void Clear() {
        while (!slots.empty()) {
            std::unique_ptr<SlotBase> last = std::move(slots.back().slot);
            slots.pop_back();
            last.reset();
        }
    }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <typename T>
    struct Slot final : SlotBase {
        T value{};
    };
    struct Entry {
        std::type_index type;
        std::unique_ptr<SlotBase> slot;
    };

    std::vector<Entry> slots;
};

}  // namespace zimbly
