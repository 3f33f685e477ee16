#pragma once

#include "engine/Result.h"
#include "engine/video/VideoEncoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace zimbly {

class Engine;

// A platform filming its own frames: each frame runs on a fixed clock, and its picture and the
// sound played during it are kept for a video (the tutorials). The desktop window's hidden mode
// with a sound recorder is one (platform/desktop/DesktopFrameRecorder.h).
class FrameRecorder {
public:
    virtual ~FrameRecorder() = default;
    virtual Engine& RecordedEngine() = 0;
    // Runs the next frame; false when the platform cannot go on (its window closed).
    virtual bool RunFrame() = 0;
    // The picture of the last frame: FrameWidth() x FrameHeight() RGBA, rows from the top.
    virtual const std::vector<std::uint8_t>& FramePixels() const = 0;
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
    // The sound of the frames since the last take, each sample handed out once: mono, -1..1, at
    // SampleRate().
    virtual std::vector<float> TakeSamples() = 0;
    virtual int SampleRate() const = 0;
    // Opens `file` to write a video into.
    virtual Result<std::unique_ptr<VideoEncoder>> CreateEncoder(const std::filesystem::path& file,
                                                                const VideoEncoderOptions& options) = 0;
};

}  // namespace zimbly
