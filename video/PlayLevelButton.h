#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "video/PlayTutorialVideo.h"

namespace zimbly {

// "Play the level" on the tutorial scene: the way on that the end of the tutorial takes, at any
// moment, so that a child who does not want to watch, or cannot, is never stuck in front of it.
// Shown only where the tutorial leads on to a level (a course is loaded).
class PlayLevelButton : public Component {
public:
    static constexpr const char* label = Translatable("Play the level");

    ObjectRef<PlayTutorialVideo> playTutorialVideo;

    // A tap: the click cue, and the course moves on as at the video's end.
    void OnPointerClick();

protected:
    void Start() override;
};

}  // namespace zimbly
