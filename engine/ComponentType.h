#pragma once

// Included by GameObject.h, once Component is complete; include that rather than this.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// What the engine knows of a component's class without asking the run-time type system on every
// look-up: a small number for each class that AddComponent constructs, the answers of earlier
// type tests by that number, and which of the per-frame hooks the class overrides.
namespace zimbly::component_type {

// 1 and up, in the order the classes are first used; 0 is "not known" (a type test then asks
// dynamic_cast).
std::uint32_t NextClassId();

template <typename T>
std::uint32_t ClassIdOf() {
    static const std::uint32_t id = NextClassId();
    return id;
}

// Classes numbered beyond this are tested by dynamic_cast every time.
inline constexpr std::uint32_t kCachedClasses = 2048;
enum : std::uint8_t { kUnknown = 0, kIs = 1, kIsNot = 2 };

// For a queried type T, what dynamic_cast said of each class number. Relaxed atomics: a race only
// asks dynamic_cast twice, and both threads store the same answer.
template <typename T>
std::atomic<std::uint8_t>* AnswersFor() {
    static std::atomic<std::uint8_t> answers[kCachedClasses];
    return answers;
}

// The component as a T (T itself, a class derived from it, or an interface it implements), or
// nullptr: what dynamic_cast<T*> gives, asked of dynamic_cast once per class.
template <typename T>
T* As(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        constexpr bool downcast = requires { static_cast<T*>(std::declval<Component*>()); };
        const std::uint32_t id = c->ClassId();
        if constexpr (downcast) {
            if (id == ClassIdOf<std::remove_cv_t<T>>()) return static_cast<T*>(c);
        }
        if (id == 0 || id >= kCachedClasses) return dynamic_cast<T*>(c);
        std::atomic<std::uint8_t>& answer = AnswersFor<std::remove_cv_t<T>>()[id];
        const std::uint8_t known = answer.load(std::memory_order_relaxed);
        if (known == kIsNot) return nullptr;
        if constexpr (downcast) {
            if (known == kIs) return static_cast<T*>(c);
        }
        T* cast = dynamic_cast<T*>(c);
        answer.store(cast ? kIs : kIsNot, std::memory_order_relaxed);
        return cast;
    }
}

// Which of Update, FixedUpdate and LateUpdate the class T declares anew (itself or a base between
// it and Component). A hook that cannot be named from a derived class (made private by an override)
// or is ambiguous counts as overridden, and so does every hook of a final class: when in doubt, the
// engine calls it.
template <typename T>
struct HookProbe : T {
    template <typename Hook>
    static constexpr bool Inherited(Hook) {
        return std::is_same_v<Hook, void (Component::*)()>;
    }
    static constexpr std::uint8_t Hooks() {
        std::uint8_t hooks = 0;
        if constexpr (requires { &HookProbe::Update; }) {
            if (!Inherited(&HookProbe::Update)) hooks |= Component::kUpdateHook;
        } else {
            hooks |= Component::kUpdateHook;
        }
        if constexpr (requires { &HookProbe::FixedUpdate; }) {
            if (!Inherited(&HookProbe::FixedUpdate)) hooks |= Component::kFixedUpdateHook;
        } else {
            hooks |= Component::kFixedUpdateHook;
        }
        if constexpr (requires { &HookProbe::LateUpdate; }) {
            if (!Inherited(&HookProbe::LateUpdate)) hooks |= Component::kLateUpdateHook;
        } else {
            hooks |= Component::kLateUpdateHook;
        }
        return hooks;
    }
};

template <typename T>
constexpr std::uint8_t HooksOf() {
    if constexpr (std::is_final_v<T>) {
        return Component::kEveryHook;
    } else {
        return HookProbe<T>::Hooks();
    }
}

}  // namespace zimbly::component_type
