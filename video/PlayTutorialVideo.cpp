#include "video/PlayTutorialVideo.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/video/VideoBackend.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

#include <cctype>

namespace zimbly {

std::string PlayTutorialVideo::VideoFileFor(std::string_view levelFilename) {
    std::string file(levelFilename);
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return file + "-video.mp4";
}

std::string PlayTutorialVideo::VideoLocation(std::string_view fileName) {
    return VideoFolder::Path() + "/" + std::string(fileName);
}

void PlayTutorialVideo::PlayVideo() {
    std::string file(loopVideo);
    if (GameManager* manager = Helpers::LoggedInGameManager()) {
        if (auto level = manager->GetActiveLevelProgress()) {
            file = VideoFileFor(level->LevelFilename);
        } else {
            Log::Error("PlayTutorialVideo: there is no active level to play the tutorial of; playing the introduction");
        }
    }
    // The introduction plays on until the child leaves; a tutorial must reach its end, where it
    // moves the course on.
    StartRoutine(PrepareAndPlay(VideoLocation(file), file == loopVideo));
}

Routine PlayTutorialVideo::PrepareAndPlay(std::string location, bool looping) {
    if (!videoPlayer) co_return;
    videoPlayer->isLooping = looping;
    videoPlayer->SetURL(location);
    videoPlayer->Prepare();
    if (!videoPlayer->IsPrepared()) co_await WaitSeconds(1);
    // Started whether or not it is ready: the loading circle covers a video that is late.
    if (videoPlayer) videoPlayer->Play();
}

void PlayTutorialVideo::Update() {
    if (!videoPlayer) return;
    VideoPlayer& player = *videoPlayer;
    if (player.IsPlaying()) {
        const std::int64_t frame = player.Frame();
        if (frame != lastPlayedFrame) {
            bufferTime = 2;
            if (circleLoader) circleLoader->SetActive(false);
        } else if (bufferTime > 0) {
            bufferTime -= Time::deltaTime();
        } else if (circleLoader) {
            circleLoader->SetActive(true);
        }
        lastPlayedFrame = frame;
    }
    const auto count = static_cast<std::int64_t>(player.FrameCount());
    if (hasFinished || count == 0 || player.Frame() < count - 2) return;
    MoveCourseOn();
}

bool PlayTutorialVideo::MoveCourseOn() {
    GameManager* manager = Helpers::LoggedInGameManager();
    if (hasFinished || !manager) return false;
    // Once: the last frames stay on show while the next scene loads, and a loading scene that
    // cannot be found must not move the course on every frame.
    hasFinished = true;
    manager->SetLevelIndexPrevious(manager->LevelIndex());
    manager->SetLevelIndex(manager->LevelIndex() + 1);
    engine().LoadScene(loadingScene);
    return true;
}

}  // namespace zimbly
