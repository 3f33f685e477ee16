#include "platform/web/WebStorage.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

// Module.zimblyStorage counts the copies into IndexedDB (for the page and its tests) and keeps
// the last failure. Each copy's outcome goes to LastingWrites, where the game sees it as its save's.
EM_JS(void, ZimblyMountIndexedDb, (const char* folder), {
    var path = UTF8ToString(folder);
    var state = Module.zimblyStorage = {mounted: false, saves: 0, failures: 0, lastError: "", busy: false, again: false};
    function done(err) {
        state.mounted = !err;
        var text = err ? ('the saved games in this browser could not be read: ' + (err.message || err)) : "";
        Module.ccall('ZimblyWebStorageMounted', null, ['string'], [text]);
    }
    try {
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
        FS.syncfs(true, done);
    } catch (err) {
        done(err);
    }
});

// One copy at a time: IndexedDB copies that overlap do the work twice and may finish out of order.
// A copy holds every write made before it began: it ends the tickets up to `ticket`.
EM_JS(void, ZimblySyncIndexedDb, (double ticket), {
    var state = Module.zimblyStorage;
    if (!state || !state.mounted) return;
    if (state.busy) { state.again = true; return; }
    state.busy = true;
    FS.syncfs(false, function(err) {
        state.busy = false;
        var text = "";
        if (err) {
            state.failures += 1;
            text = state.lastError = String(err.message || err);
            console.error('Storage: the save could not be kept in this browser: ' + state.lastError);
        } else {
            state.saves += 1;
        }
        Module.ccall('ZimblyWebStorageSynced', null, ['number', 'string'], [ticket, text]);
        if (state.again) { state.again = false; _ZimblyWebStorageSyncAgain(); }
    });
});

EM_JS(int, ZimblyIndexedDbMounted, (), { return Module.zimblyStorage && Module.zimblyStorage.mounted ? 1 : 0; });

namespace zimbly {

namespace {

std::function<void(Status)>& Ready() {
    static std::function<void(Status)> ready;
    return ready;
}

}  // namespace

void WebStorage::MountDataFolder(std::function<void(Status loaded)> ready) {
    setenv("ZIMBLY_DATA_DIR", kFolder, 1);
    Ready() = std::move(ready);
    SetFileWriteHook([](const std::filesystem::path& written) -> Status {
        if (written.parent_path() != kFolder) return Success();
        if (!ZimblyIndexedDbMounted()) {
            return Status::Failure("the browser's storage is not open, so " + written.filename().string() +
                                   " lasts only until the page is closed");
        }
        ZimblySyncIndexedDb(static_cast<double>(LastingWrites::Begin()));
        return Success();
    });
    ZimblyMountIndexedDb(kFolder);
}

}  // namespace zimbly

extern "C" {

EMSCRIPTEN_KEEPALIVE void ZimblyWebStorageMounted(const char* failure) {
    const std::string text = failure ? failure : "";
    if (!text.empty()) zimbly::Log::Error("Storage: " + text);
    auto ready = std::move(zimbly::Ready());
    if (ready) ready(text.empty() ? zimbly::Success() : zimbly::Status::Failure(text));
}

EMSCRIPTEN_KEEPALIVE void ZimblyWebStorageSyncAgain() {
    ZimblySyncIndexedDb(static_cast<double>(zimbly::LastingWrites::Latest()));
}

// A failed copy is a save that did not last: its writers show it as a failed save.
EMSCRIPTEN_KEEPALIVE void ZimblyWebStorageSynced(double ticket, const char* failure) {
    const std::string text = failure ? failure : "";
    if (!text.empty()) zimbly::Log::Error("Storage: the save could not be kept in this browser: " + text);
    zimbly::LastingWrites::Finish(static_cast<std::uint64_t>(ticket),
                                  text.empty() ? zimbly::Success()
                                               : zimbly::Status::Failure("the browser did not keep the save: " + text));
}

}
