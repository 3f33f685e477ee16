#pragma once

#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zimbly {

class FrameRecorder;

struct TutorialRecording {
    std::filesystem::path video;
    // Whether to keep a thumbnail picture of the run.
    bool thumbnail = false;
    int framesPerSecond = 30;
    // A recording still going after this long has gone wrong (the director has limits of its own).
    float maxSeconds = 60;
};

struct RecordedTutorial {
    static constexpr int thumbnailWidth = 480, thumbnailHeight = 270;

    int frames = 0;
    double seconds = 0;
    std::string videoCodec;
    // thumbnailWidth x thumbnailHeight RGBA, rows from the top; empty when none was asked for.
    std::vector<std::uint8_t> thumbnail;
};

// Films the level scene the recorder's engine has been told to load: a TutorialDirector added to
// it enters the official program and runs it; every frame (run by the recorder at a fixed
// 1/framesPerSecond) and its sound go to the video, which is put in place only when the director
// finishes. The thumbnail is a picture of the cat stepping onto the finish, a moment before the
// run completes and the result covers the board; it comes back only with a finished video.
Result<RecordedTutorial> RecordTutorial(FrameRecorder& recorder, const TutorialRecording& recording);

}  // namespace zimbly
