#pragma once

#include "engine/video/FrameRecorder.h"

namespace zimbly {

class DesktopPlatform;
class SoundRecorder;

// The desktop window as a FrameRecorder: a platform made with a fixed frame time
// (DesktopOptions::Offscreen, fixedFrameSeconds = 1 / framesPerSecond) whose audio backend is
// `sound`; each frame's pixels are kept, the sound's clock moves on by one frame per frame, and
// videos are written by FfmpegEncoder. Both must outlive the recorder.
class DesktopFrameRecorder : public FrameRecorder {
public:
    DesktopFrameRecorder(DesktopPlatform& platform, SoundRecorder& sound, int framesPerSecond);

    Engine& RecordedEngine() override;
    bool RunFrame() override;
    const std::vector<std::uint8_t>& FramePixels() const override;
    int FrameWidth() const override;
    int FrameHeight() const override;
    std::vector<float> TakeSamples() override;
    int SampleRate() const override;
    Result<std::unique_ptr<VideoEncoder>> CreateEncoder(const std::filesystem::path& file,
                                                        const VideoEncoderOptions& options) override;

private:
    DesktopPlatform& platform;
    SoundRecorder& sound;
    double frameSeconds;
};

}  // namespace zimbly
