#pragma once

#include "engine/video/VideoBackend.h"

namespace zimbly {

// The tutorial videos in the browser: each stream is an HTML video element (never in the page,
// never downloaded before the game prepares it), which plays by itself in real time; each new
// frame the browser shows is copied into the stream's picture, which the renderer draws like the
// desktop's. The browser has no frame numbers: frames are counted at kFramesPerSecond, the rate
// the game's videos are recorded at. Installs itself while it lives.
class WebVideo : public VideoBackend {
public:
    static constexpr double kFramesPerSecond = 30;

    WebVideo();
    ~WebVideo() override;
    WebVideo(const WebVideo&) = delete;
    WebVideo& operator=(const WebVideo&) = delete;

    // `location` is a file of the video folder; the page serves it as video/ + its name.
    std::unique_ptr<VideoStream> Open(const std::string& location) override;

private:
    VideoBackend* previous = nullptr;
};

}  // namespace zimbly
