#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zimbly {

// The decoded picture of the frame on show: RGBA rows from the top. `version` changes whenever
// the pixels do, so a renderer uploads each frame once.
struct VideoPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
};

// One video opened by the platform: prepared in the background, then moved on by the player
// while it plays. Frames are counted from 0; the frame count is 0 until the video is prepared.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    // Starts getting the video ready; it may become prepared at once or later.
    virtual void Prepare() = 0;
    virtual bool IsPrepared() const = 0;
    virtual std::uint64_t FrameCount() const = 0;
    // The frame on show.
    virtual std::int64_t Frame() const = 0;
    // Shows `frame` next (clamped to the video).
    virtual void Seek(std::int64_t frame) = 0;
    // Moves the video on by `seconds` of playing time; a looping video starts again after its
    // last frame. Returns false once a video that does not loop has shown its last frame.
    virtual bool Advance(double seconds, bool looping) = 0;
    // The player has stopped moving the video on (paused or hidden): whatever plays by itself,
    // such as the video's sound, waits for the next Advance.
    virtual void Pause() {}
    // The picture of the frame on show, or nullptr for a backend that decodes no pixels (the
    // headless one) or a video with no frame decoded yet.
    virtual const VideoPicture* Picture() const { return nullptr; }
};

// The platform's video decoder. The platform installs one for the whole process (the desktop
// decodes files, the headless backend makes believe); without one, no video can be prepared.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    // The video at `location` (a path in the video folder). A file that cannot be
    // opened gives a stream that never becomes prepared, so the player waits as for a stall.
    virtual std::unique_ptr<VideoStream> Open(const std::string& location) = 0;

    static VideoBackend* Current();
    // Installs `backend` (nullptr: none) and returns the one it replaces.
    static VideoBackend* Install(VideoBackend* backend);
};

// The folder of the videos shipped with the application, read as they are: the game's
// content/video/, found from the working folder unless the application says where it is for the
// current engine's run.
class VideoFolder {
public:
    static const std::string& Path();
    static void SetPath(std::string path);
};

}  // namespace zimbly
