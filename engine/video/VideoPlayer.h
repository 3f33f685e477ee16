#pragma once

#include "engine/Component.h"
#include "engine/video/VideoBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zimbly {

// Plays a video file onto its object (the video surface), through the platform's video backend:
// set the location, prepare, play and pause, read and set the frame. Playing starts as soon as
// the video is prepared; a video asked to play before that plays once it is.
class VideoPlayer : public Component {
public:
    // The file's location; changing it closes the video opened before.
    void SetURL(std::string location);
    const std::string& URL() const { return url; }
    bool isLooping = false;

    void Prepare();
    bool IsPrepared() const;
    void Play();
    void Pause();
    bool IsPlaying() const { return playing; }
    // The frame on show, 0 before the video is prepared; setting it seeks.
    std::int64_t Frame() const;
    void SetFrame(std::int64_t frame);
    // 0 until the video is prepared.
    std::uint64_t FrameCount() const;
    // The decoded picture on show (nullptr when there is none): the interface draws it over the
    // object's Image.
    const VideoPicture* Picture() const { return IsPrepared() ? stream->Picture() : nullptr; }

protected:
    // Moves a playing video on by the frame time.
    void Update() override;
    // A hidden player's video waits, its sound too.
    void OnDisable() override;

private:
    std::string url;
    std::unique_ptr<VideoStream> stream;
    bool playing = false;
};

}  // namespace zimbly
