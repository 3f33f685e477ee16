// Any bytes as the teachers' pages' answer for a replay (what the web page hands the game from
// /teacher/replay/N): the reader either refuses with a reason or gives a level whose scene name
// is a plain file name and a program no longer than a box holds, which the program reader then
// takes as the replay's boxes would.
#include "engine/Log.h"
#include "scenes/ReplayScene.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (zimbly::Log::SetEcho(false), true);
    (void)quiet;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    auto attempt = zimbly::ReadReplayAttempt(answer);
    if (!attempt.ok()) {
        if (attempt.error().empty()) __builtin_trap();
        return 0;
    }
    const std::string& scene = attempt->level.LevelFilename;
    if (scene.empty() || scene.find('/') != std::string::npos || scene.find('\\') != std::string::npos || scene == ".." ||
        scene == ".") {
        __builtin_trap();
    }
    if (attempt->program.size() > 4096) __builtin_trap();
    return 0;
}
