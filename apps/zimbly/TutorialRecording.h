#pragma once

#include "engine/Result.h"

#include <filesystem>
#include <string>

namespace zimbly {

class DesktopPlatform;
class SoundRecorder;

struct TutorialRecording {
    std::filesystem::path video;
    // Empty: no thumbnail.
    std::filesystem::path thumbnail;
    int framesPerSecond = 30;
    // A recording still going after this long has gone wrong (the director has limits of its own).
    float maxSeconds = 60;
};

struct RecordedTutorial {
    int frames = 0;
    double seconds = 0;
    std::string videoCodec;
};

// Films the level scene the platform has been told to load: a TutorialDirector added to it
// enters the official program and runs it; every frame (drawn at a fixed 1/framesPerSecond) and
// the sound mixed by `sound` (the platform's audio backend) go to the video, which is put in
// place only when the director finishes. The thumbnail is a 480 x 270 picture of the cat stepping
// onto the finish, a moment before the run completes and the result covers the board.
Result<RecordedTutorial> RecordTutorial(DesktopPlatform& platform, SoundRecorder& sound, const TutorialRecording& recording);

}  // namespace zimbly
