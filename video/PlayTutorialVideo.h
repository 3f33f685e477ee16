#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/video/VideoPlayer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zimbly {

// The video surface of the tutorial scene: plays the active level's tutorial (or, without a
// login, the looping introduction), shows the loading circle while the picture stands still, and
// moves the course on to the next level when the tutorial reaches its end.
class PlayTutorialVideo : public Component {
public:
    ObjectRef<VideoPlayer> videoPlayer;
    ObjectRef<GameObject> circleLoader;
    std::int64_t lastPlayedFrame = 0;
    // Seconds the picture may stand still before the loading circle shows.
    float bufferTime = 2;
    std::string loadingScene = "LoadingGame";

    static constexpr std::string_view loopVideo = "intro-loop-video.mp4";

    // The file for a level's scene name: lower-cased, then "-video.mp4".
    static std::string VideoFileFor(std::string_view levelFilename);
    // Where a file of the video folder is.
    static std::string VideoLocation(std::string_view fileName);

    void PlayVideo();
    // What the tutorial's end does, once: the course moves on to the level after the tutorial
    // and the loading scene opens it. Nothing without a login (the introduction has no level
    // after it). Whether it did.
    bool MoveCourseOn();

protected:
    void Update() override;

private:
    Routine PrepareAndPlay(std::string location, bool looping);
    bool hasFinished = false;
};

}  // namespace zimbly
