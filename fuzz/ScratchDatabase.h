#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zimbly::fuzz {

// A database file of its own on a memory-backed file system, empty at every call: the server's
// readers and its writer are separate connections, so an in-memory database would give each its
// own empty one. The folder is named by the process and goes with it; folders that a crashed or
// killed target left behind are cleared by the next one.
inline std::string ScratchDatabase() {
    static const std::string folder = [] {
        std::error_code ignored;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("zimbly-fuzz-", 0) != 0) continue;
            const std::string pid = name.substr(12);
            if (pid.find_first_not_of("0123456789") == std::string::npos && !std::filesystem::exists("/proc/" + pid)) {
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
        static const std::filesystem::path made = base / ("zimbly-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made, ignored);
        std::atexit([] {
            std::error_code ignoredAtExit;
            std::filesystem::remove_all(made, ignoredAtExit);
        });
        return made.string();
    }();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::remove(folder + "/school.db" + suffix, ignored);
    }
    return folder + "/school.db";
}

}  // namespace zimbly::fuzz
