/*
 * Keeps one save file per course on disk for the active player's progress. LoadGame comes first,
 * as it sets the courseName that SaveGame builds its path from; DeleteSaveGame takes its course as
 * an argument and leaves courseName alone. SaveGame and LoadGame log a failure and also return it,
 * while deletion only logs.
 */
#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerSaveFile.h"

namespace zimbly {

std::filesystem::path GameManager::SaveFilePath(const std::string& course) {
    return DataFolder::Path() / ("sampler-" + course + ".save");
}

Status GameManager::SaveGame() {
    if (courseName.empty()) {
        Log::Error("SaveGame: no course has been loaded, so there is no save file to write");
        return Status::Failure("no course loaded");
    }
    SamplerSave save;
    save.progressList = LevelProgressList();
    save.levelIndex = LevelIndex();
    const std::filesystem::path path = SaveFilePath(courseName);
    Status written = WriteFileAtomic(path, EncodeSamplerSave(save));
    if (!written.ok()) {
        Log::Error("Could not save the game to " + path.string() + ": " + written.error());
        return written;
    }
    Log::Info("Game Saved");
    return written;
}

Result<std::optional<SamplerSave>> GameManager::LoadGame(const std::string& course) {
    // Set before the file is looked for, so a course without a save file can still be saved later.
    courseName = course;
    const std::filesystem::path path = SaveFilePath(course);
    if (!FileExists(path)) {
        Log::Info("No game saved!");
        // This is a success holding an empty optional, which lets the caller tell a missing file
        // from one that failed to read.
        return std::optional<SamplerSave>();
    }
    Log::Info("Found saved game");
    Result<std::string> bytes = ReadFile(path, samplerSaveMaxBytes);
    if (!bytes.ok()) {
        Log::Error("Could not read the saved game " + path.string() + ": " + bytes.error());
        return Result<std::optional<SamplerSave>>::Failure(bytes.error());
    }
    Result<std::optional<SamplerSave>> save = DecodeSamplerSave(*bytes);
    if (!save.ok()) {
        Log::Error("The saved game " + path.string() + " is damaged: " + save.error());
        return save;
    }
    Log::Info("Game Loaded");
    return save;
}

void GameManager::DeleteSaveGame(const std::string& course) {
    const std::filesystem::path path = SaveFilePath(course);
    Log::Info("File to delete... " + path.string());
    // A missing file already is the wanted outcome, so it is not logged as an error.
    if (!FileExists(path)) return;
    Status deleted = DeleteFile(path);
    if (deleted.ok()) {
        Log::Info("Deleted: " + path.string());
    } else {
        Log::Error("Could not delete " + path.string() + ": " + deleted.error());
    }
}

}  // namespace zimbly
