// Writes pictures of a recorded video as PNG files, to look at what a tutorial shows without a
// player: video-frames FILE.mp4 OUT_PREFIX SECONDS... writes OUT_PREFIX-<seconds>.png for each
// time (a negative time counts from the end). Prints the video's length and frame count.
#include "platform/desktop/FfmpegVideo.h"
#include "platform/gles/PngFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: video-frames FILE.mp4 OUT_PREFIX SECONDS...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        zimbly::FfmpegVideoStream stream(argv[1]);
        stream.Prepare();
        if (!stream.IsPrepared()) {
            std::fprintf(stderr, "video-frames: cannot read %s\n", argv[1]);
            return 1;
        }
        if (i == 3) std::printf("%s: %.2f s, %llu frames\n", argv[1], stream.DurationSeconds(),
                                static_cast<unsigned long long>(stream.FrameCount()));
        double at = std::atof(argv[i]);
        if (at < 0) at += stream.DurationSeconds();
        stream.Seek(static_cast<std::int64_t>(at * stream.FramesPerSecond()));
        const zimbly::VideoPicture* picture = stream.Picture();
        if (!picture) return 1;
        const std::string out = std::string(argv[2]) + "-" + argv[i] + ".png";
        if (zimbly::Status written = zimbly::WritePng(out, picture->width, picture->height, picture->rgba); !written) {
            std::fprintf(stderr, "video-frames: %s\n", written.error().c_str());
            return 1;
        }
    }
    return 0;
}
