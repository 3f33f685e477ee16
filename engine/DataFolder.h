#pragma once

#include "engine/Result.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zimbly {

// The application's private persistent data folder: save files and settings live here.
// $ZIMBLY_DATA_DIR when set, else $XDG_DATA_HOME/zimbly, else ~/.local/share/zimbly. Empty or
// relative values of XDG_DATA_HOME are ignored, as the XDG rules say. Created on first use.
class DataFolder {
public:
    // The folder (created if missing; a failure is logged and the path returned anyway, so the
    // file operations report their own errors).
    static std::filesystem::path Path();
    // The file `name` directly inside the data folder. Refused (with the reason) when the name
    // could reach elsewhere or is not a plain file name: empty, ".", "..", containing "/", "\\"
    // or control characters. Use it for every file name built from data.
    static Result<std::filesystem::path> PathOf(std::string_view name);
    // Where Path() would point from the environment alone, without creating anything.
    static std::filesystem::path FromEnvironment();
    // Points the folder elsewhere for the current engine's run (tests:
    // HeadlessPlatform::UseTemporaryDataFolder); it ends with the engine. Without an engine it
    // holds for engine-less code only: an engine made later starts without it.
    static void SetOverride(std::filesystem::path folder);
    static void ClearOverride();
    // The override in force for the current engine, if any.
    static std::optional<std::filesystem::path> CurrentOverride();
};

}  // namespace zimbly
