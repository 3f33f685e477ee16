#pragma once

#include "engine/EngineServices.h"

#include <map>
#include <string>
#include <string_view>

namespace zimbly {

// How many runs have failed on each level (by scene name) since the child last finished it, in
// this game: kept when the level is loaded again (the reload button), never saved. After
// hintAfter of them the hint button appears.
struct FailedRuns {
    static constexpr int hintAfter = 3;

    std::map<std::string, int, std::less<>> byLevel;

    int Of(std::string_view level) const {
        auto found = byLevel.find(level);
        return found == byLevel.end() ? 0 : found->second;
    }
    void Add(std::string_view level) { ++byLevel[std::string(level)]; }
    void Clear(std::string_view level) { byLevel.erase(std::string(level)); }

    static FailedRuns& Current() { return EngineServices::Current().Get<FailedRuns>(); }
};

}  // namespace zimbly
