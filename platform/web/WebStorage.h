#pragma once

#include "engine/Result.h"

#include <filesystem>
#include <functional>

namespace zimbly {

// The data folder (save files, settings) on the browser's IndexedDB, so that it survives a
// reload and a closed tab. The page's files live in memory: MountDataFolder reads the folder back
// from IndexedDB before the game starts, and every WriteFileAtomic, once its file is in place,
// starts a copy of the folder into IndexedDB (one at a time; a write during a copy is copied by
// the next one). A copy that fails is a save that did not last: its outcome goes to
// LastingWrites (engine/FileSystem.h), where the game shows it as a failed save, and the log
// says so. The page can ask how the copies went: Module.zimblyStorage.
class WebStorage {
public:
    static constexpr const char* kFolder = "/data";

    // Mounts kFolder on IndexedDB, points the data folder there ($ZIMBLY_DATA_DIR) and fills it
    // from what the browser keeps; `ready` runs once that is done, with the failure if it failed
    // (the game then runs on a folder that lasts only as long as the page).
    static void MountDataFolder(std::function<void(Status loaded)> ready);
};

}  // namespace zimbly
