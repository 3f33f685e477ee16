/*
 * Picks the folder for saved data and turns plain file names into paths inside it. An override
 * held in the current engine's services comes first, and the environment is consulted only without
 * one. Nothing is cached, so each request resolves the folder again and recreates it if it has
 * gone.
 */
#include "engine/DataFolder.h"

#include "engine/EngineServices.h"
#include "engine/Log.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace zimbly {

namespace {

// Set for one engine's run (EngineServices): a test's folder ends with its engine.
struct DataFolderOverride {
    std::optional<std::filesystem::path> folder;
};

std::optional<std::filesystem::path>& Override() { return EngineServices::Current().Get<DataFolderOverride>().folder; }

// An empty variable counts as unset, so the caller's next choice gets its turn.
const char* NonEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DataFolder::FromEnvironment() {
    // Taken as it stands: unlike XDG_DATA_HOME, a relative value is accepted here.
    if (const char* dir = NonEmpty("ZIMBLY_DATA_DIR")) return dir;
    if (const char* xdg = NonEmpty("XDG_DATA_HOME")) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "zimbly";
    }
    if (const char* home = NonEmpty("HOME")) return std::filesystem::path(home) / ".local" / "share" / "zimbly";
    // No home at all (a bare service account): keep the data beside the program's working folder.
    return std::filesystem::current_path() / "zimbly-data";
}

std::filesystem::path DataFolder::Path() {
    std::filesystem::path folder = Override() ? *Override() : FromEnvironment();
    std::error_code error;
    // The error_code overloads report failure without throwing; create_directories overwrites what
    // the test left in `error`, so only a failed creation is logged.
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) Log::Error("Cannot create the data folder " + folder.string() + ": " + error.message());
    }
    return folder;
}

Result<std::filesystem::path> DataFolder::PathOf(std::string_view name) {
    auto refuse = [&](const char* why) {
        return Result<std::filesystem::path>::Failure("Not a data file name (" + std::string(why) + "): \"" +
                                                      std::string(name) + "\"");
    };
    if (name.empty() || name == "." || name == "..") return refuse("empty or a folder");
    for (char c : name) {
        if (c == '/' || c == '\\') return refuse("contains a folder separator");
        // Where char is signed, the UTF-8 byte 0xC3 is -61 and would pass for a control character
        // without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return refuse("contains a control character");
    }
    // Reached only by accepted names, so a refused one never creates the folder.
    return Path() / std::filesystem::path(std::string(name));
}

void DataFolder::SetOverride(std::filesystem::path folder) { Override() = std::move(folder); }

void DataFolder::ClearOverride() { Override().reset(); }

std::optional<std::filesystem::path> DataFolder::CurrentOverride() { return Override(); }

}  // namespace zimbly
