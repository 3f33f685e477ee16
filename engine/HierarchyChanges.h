#pragma once

#include <atomic>
#include <cstdint>

namespace zimbly {

// A count of the changes that can alter what a look-up by name finds: an object created,
// destroyed or freed, moved in the hierarchy or among its siblings, or one whose activeInHierarchy
// changed. Renaming is not counted (engine/ObjectByName.h). Shared by all engines (it only ever
// causes extra look-ups); never goes back.
namespace hierarchy_changes {
inline std::atomic<std::uint64_t> count{1};
inline void Note() { count.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t Now() { return count.load(std::memory_order_relaxed); }
}  // namespace hierarchy_changes

}  // namespace zimbly
