#pragma once

#include "engine/Result.h"
#include "engine/video/VideoEncoder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zimbly {

// Writes a video file (MP4: H.264 or MPEG-4 Part 2 pictures, AAC mono sound) from RGBA frames and
// float samples, for the tutorial videos the game records of itself. Everything goes to FILE.part
// first; only Finish puts the complete file in place, so a video that is cut short (an error, a
// crash, an encoder destroyed early) never replaces a good one or lies about as a broken file.
// The sound track lasts exactly as long as the pictures: Finish fills it up with silence or cuts
// off what was given beyond the last frame.
//
//     auto encoder = FfmpegEncoder::Create("lesson-video.mp4", {});
//     for (...) { encoder->AddFrame(pixels); encoder->AddAudio(samples.data(), samples.size()); }
//     Status done = encoder->Finish();
class FfmpegEncoder : public VideoEncoder {
public:
    // Opens `file` (an .mp4) for writing; H.264 (libx264) when this libavcodec has it, else
    // MPEG-4 Part 2. Fails with a readable reason (no encoder, cannot write, bad size).
    static Result<std::unique_ptr<FfmpegEncoder>> Create(const std::filesystem::path& file, const VideoEncoderOptions& options);
    ~FfmpegEncoder() override;   // without Finish: the file is removed (never leave a broken video)
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    // One frame: width*height*4 bytes of RGBA, rows from the TOP.
    Status AddFrame(const std::uint8_t* rgba) override;
    // Mono samples, -1..1, at audioSampleRate, appended to the sound track (any count per call).
    Status AddAudio(const float* samples, std::size_t count) override;
    // Flushes the encoders and writes the file's index; the file is complete only after this.
    Status Finish() override;
    std::string VideoCodecName() const override;
    std::int64_t FramesWritten() const;

private:
    struct Streams;

    FfmpegEncoder(std::filesystem::path file, const VideoEncoderOptions& options);
    Status Open();
    Status EncodeAudioFrame(std::size_t count);
    Status EncodeAudioUpToPictures();
    // The length of the sound track that goes with `frames` pictures.
    std::int64_t SamplesForFrames(std::int64_t frames) const;
    Status Drain(bool video);
    Status Fail(Status failure);
    Status Usable() const;

    std::filesystem::path file;
    std::filesystem::path partFile;
    VideoEncoderOptions options;
    std::unique_ptr<Streams> streams;
    std::int64_t framesWritten = 0;
    std::int64_t samplesEncoded = 0;
    // Samples waiting for a whole encoder frame, or for the pictures to catch up with them.
    std::vector<float> pendingSamples;
    bool finished = false;
    // After the first error every call fails with it: the file cannot be trusted any more.
    std::string failure;
};

}  // namespace zimbly
