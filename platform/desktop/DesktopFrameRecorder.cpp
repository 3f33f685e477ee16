#include "platform/desktop/DesktopFrameRecorder.h"

#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/FfmpegEncoder.h"
#include "platform/desktop/SoundRecorder.h"

namespace zimbly {

DesktopFrameRecorder::DesktopFrameRecorder(DesktopPlatform& platform, SoundRecorder& sound, int framesPerSecond)
    : platform(platform), sound(sound), frameSeconds(1.0 / framesPerSecond) {
    platform.KeepFramePixels(true);
}

Engine& DesktopFrameRecorder::RecordedEngine() { return platform.engine(); }

bool DesktopFrameRecorder::RunFrame() {
    if (!platform.RunFrame()) return false;
    sound.Advance(frameSeconds);
    return true;
}

const std::vector<std::uint8_t>& DesktopFrameRecorder::FramePixels() const { return platform.FramePixels(); }
int DesktopFrameRecorder::FrameWidth() const { return platform.FramebufferWidth(); }
int DesktopFrameRecorder::FrameHeight() const { return platform.FramebufferHeight(); }
std::vector<float> DesktopFrameRecorder::TakeSamples() { return sound.TakeSamples(); }
int DesktopFrameRecorder::SampleRate() const { return sound.SampleRate(); }

Result<std::unique_ptr<VideoEncoder>> DesktopFrameRecorder::CreateEncoder(const std::filesystem::path& file,
                                                                          const VideoEncoderOptions& options) {
    auto encoder = FfmpegEncoder::Create(file, options);
    if (!encoder) return Result<std::unique_ptr<VideoEncoder>>::Failure(encoder.error());
    return std::unique_ptr<VideoEncoder>(std::move(*encoder));
}

}  // namespace zimbly
