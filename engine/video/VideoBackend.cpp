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
struct VideoFolderSetting {
    std::string path = "content/video";
};

std::string& VideoFolderPath() { return EngineServices::Current().Get<VideoFolderSetting>().path; }

}  // namespace

VideoBackend* VideoBackend::Current() { return InstalledBackend(); }

VideoBackend* VideoBackend::Install(VideoBackend* backend) { return std::exchange(InstalledBackend(), backend); }

const std::string& VideoFolder::Path() { return VideoFolderPath(); }

void VideoFolder::SetPath(std::string path) { VideoFolderPath() = std::move(path); }

}  // namespace zimbly
