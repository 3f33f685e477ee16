#pragma once

#include "engine/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zimbly {

struct VideoEncoderOptions {
    int width = 1280, height = 720, framesPerSecond = 30;
    int audioSampleRate = 44100;   // 0: no sound track
    // Quality over size: the tutorials must stay under 2 MB for 40 s.
    int videoBitRate = 0;          // 0: the encoder's constant-quality default for flat game pictures
};

// A video file being written from RGBA frames and mono samples, for the videos the game records
// of itself; a platform backend's (platform/desktop/FfmpegEncoder). The file is complete, and in
// place, only once Finish has succeeded.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // One frame: width*height*4 bytes of RGBA, rows from the TOP.
    virtual Status AddFrame(const std::uint8_t* rgba) = 0;
    // Mono samples, -1..1, at audioSampleRate, appended to the sound track (any count per call).
    virtual Status AddAudio(const float* samples, std::size_t count) = 0;
    virtual Status Finish() = 0;
    virtual std::string VideoCodecName() const = 0;
};

}  // namespace zimbly
