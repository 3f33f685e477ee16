#include "engine/video/VideoBackend.h"

#include "engine/EngineServices.h"

#include <utility>

namespace zimbly {

namespace {

VideoBackend*& InstalledBackend() {
    static VideoBackend* backend = nullptr;
    return backend;
}

// Set for one engine's run (EngineServices); the backend above is the platform's, for the process.
struct StreamingAssetsFolder {
    std::string path = "StreamingAssets";
};

std::string& StreamingAssetsPath() { return EngineServices::Current().Get<StreamingAssetsFolder>().path; }

}  // namespace

VideoBackend* VideoBackend::Current() { return InstalledBackend(); }

VideoBackend* VideoBackend::Install(VideoBackend* backend) { return std::exchange(InstalledBackend(), backend); }

const std::string& StreamingAssets::Path() { return StreamingAssetsPath(); }

void StreamingAssets::SetPath(std::string path) { StreamingAssetsPath() = std::move(path); }

}  // namespace zimbly
