// Feeds arbitrary bytes to the save-file reader. Whatever decodes must also survive a second
// trip: writing it and reading it back gives the same bytes again. The same holds one level
// down, for any graph the generic reader accepts. And brought to school as home stars, the plan
// agrees with the reader.
#include "engine/Log.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "game_state/HomeStars.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "game_state/SamplerSaveFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Null places in a list are logged; the fuzzer's output is for its own findings.
    static const bool quiet = (zimbly::Log::SetEcho(false), true);
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto graph = zimbly::nrbf::ReadNrbf(bytes);
    if (graph.ok()) {
        std::string once = zimbly::nrbf::WriteNrbf(*graph);
        auto again = zimbly::nrbf::ReadNrbf(once);
        if (!again.ok() || zimbly::nrbf::WriteNrbf(*again) != once) __builtin_trap();
    }

    // The same bytes brought to school as home stars: refused exactly when the reader refuses
    // them, and every result planned is a whole one of a level the course has.
    static const zimbly::LevelList course = [] {
        zimbly::LevelList levels;
        zimbly::ProcessLevelData(zimbly::SamplerLevelData::courseEasy, levels);
        return levels;
    }();
    auto plan = zimbly::HomeStars::Plan(bytes, course, "Linux", "1");

    auto decoded = zimbly::DecodeSamplerSave(bytes);
    if (plan.ok() != (decoded.ok() && decoded->has_value())) __builtin_trap();
    if (plan.ok()) {
        for (const auto& upload : plan->uploads) {
            if (upload.values.size() != 10 || upload.score < 100 || upload.score > 300) __builtin_trap();
            if (std::find(course.begin(), course.end(), upload.level) == course.end()) __builtin_trap();
        }
    }
    if (!decoded.ok()) {
        if (decoded.error().empty()) __builtin_trap();
        return 0;
    }
    if (!decoded->has_value()) return 0;
    std::string once = zimbly::EncodeSamplerSave(**decoded);
    auto again = zimbly::DecodeSamplerSave(once);
    if (!again.ok() || !again->has_value() || zimbly::EncodeSamplerSave(**again) != once) __builtin_trap();
    return 0;
}
