#include "engine/video/VideoBackend.h"

#include <utility>

namespace zimbly {

namespace {

VideoBackend*& InstalledBackend() {
    static VideoBackend* backend = nullptr;
    return backend;
}

std::string& VideoFolderPath() {
    static std::string path = "content/video";
    return path;
}

}  // namespace

VideoBackend* VideoBackend::Current() { return InstalledBackend(); }

VideoBackend* VideoBackend::Install(VideoBackend* backend) { return std::exchange(InstalledBackend(), backend); }

const std::string& VideoFolder::Path() { return VideoFolderPath(); }

void VideoFolder::SetPath(std::string path) { VideoFolderPath() = std::move(path); }

}  // namespace zimbly
