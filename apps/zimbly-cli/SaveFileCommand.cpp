// `zimbly-cli save-file show FILE [--json]`: a Sampler save file's records, read by the game's own
// reader, or precisely why the game cannot read it.
#include "apps/zimbly-cli/CliCommand.h"
#include "apps/zimbly-cli/LevelJson.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "game_state/SamplerSaveFile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

// Reads one save file, decodes it and prints its records as a table or as one JSON value.
// RunSaveFile checks the arguments, passes the bytes from ReadFile to DecodeSamplerSave and hands
// the decoded save to PrintText or PrintJson. Decoding has three outcomes that are kept apart: an
// error goes to stderr with ExitFailed, a file that holds no object is still a success, and a
// decoded save is printed.
constexpr const char* usage = "usage: save-file show FILE [--json]";

// An absent save prints as a bare null, so a script can tell it from a save whose progressList is
// an empty array.
void PrintJson(const std::optional<SamplerSave>& save) {
    JsonWriter json;
    if (!save) {
        json.Null();
    } else {
        json.BeginObject().Key("progressList").BeginArray();
        for (const auto& level : save->progressList) WriteLevelJson(json, *level);
        json.EndArray().Key("levelIndex").Int(save->levelIndex).EndObject();
    }
    std::printf("%s\n", json.Text().c_str());
}

void PrintText(const std::string& file, const SamplerSave& save) {
    std::printf("save file %s: %zu levels, levelIndex %d\n", file.c_str(), save.progressList.size(), save.levelIndex);
    // A save without levels ends after the summary line, with no table header above nothing.
    if (save.progressList.empty()) return;
    std::printf("  %3s  %7s  %-8s %5s  %5s  %7s  %8s  %-7s  %s\n", "pos", "LevelID", "title", "score", "moves",
                "objects", "seconds", "enabled", "program");
    for (std::size_t i = 0; i < save.progressList.size(); ++i) {
        const LevelProgress& level = *save.progressList[i];
        // Joined into one string first so that the column width applies to the pair: 3 of 5
        // objects becomes "3/5", padded to seven characters.
        const std::string objects = std::to_string(level.ObjectsCollected) + "/" + std::to_string(level.ObjectsTotal);
        std::printf("  %3zu  %7d  %-8s %5d  %5d  %7s  %8.2f  %-7s  %s\n", i, level.LevelID, level.LevelTitle.c_str(),
                    level.Score, level.MovesTaken, objects.c_str(), static_cast<double>(level.TimeTaken),
                    level.Enabled ? "yes" : "no", level.PlayerSolution.c_str());
    }
}

int RunSaveFile(const std::vector<std::string>& args) {
    std::optional<std::string> file;
    bool json = false;
    if (args.empty() || args[0] != "show") return UsageError(std::string("save-file: ") + usage);
    // The flag may stand before or after FILE. The first other word becomes the file, and a second
    // one is refused rather than silently replacing it.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (!file) {
            file = args[i];
        } else {
            return UsageError("save-file: unexpected argument '" + args[i] + "'; " + usage);
        }
    }
    if (!file) return UsageError(std::string("save-file: name the save file; ") + usage);

    Result<std::string> bytes = ReadFile(*file, samplerSaveMaxBytes);
    if (!bytes.ok()) {
        std::fprintf(stderr, "zimbly-cli: cannot read %s: %s\n", file->c_str(), bytes.error().c_str());
        return ExitFailed;
    }
    Result<std::optional<SamplerSave>> save = DecodeSamplerSave(*bytes);
    if (!save.ok()) {
        std::fprintf(stderr, "zimbly-cli: %s is not a save file the game can read: %s\n", file->c_str(),
                     save.error().c_str());
        return ExitFailed;
    }
    // Two layers are unwrapped from here on: *save is the optional, which PrintJson accepts empty,
    // while **save is the record itself and is valid only once has_value() has been checked.
    if (json) {
        PrintJson(*save);
    } else if (!save->has_value()) {
        std::printf("save file %s holds no object: the game starts its course with no results\n", file->c_str());
    } else {
        PrintText(*file, **save);
    }
    return ExitOk;
}

const CliCommand saveFileCommand("save-file",
                                 "save-file show FILE [--json]   print a Sampler save file's records, or why it cannot be read",
                                 RunSaveFile);

}  // namespace

}  // namespace zimbly::cli
