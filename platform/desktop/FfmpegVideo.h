#pragma once

#include "engine/video/VideoBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zimbly {

class OpenAlAudio;

// One video file decoded with libavformat/libavcodec into RGBA pictures. Prepare opens the file
// and decodes its first frame at once; a file that cannot be opened or decoded is logged and the
// stream never becomes prepared (the player then waits as for a stall). The player's clock moves
// it on: Advance decodes up to the frame due at the time played, Seek jumps to any frame.
// With `sound` (nullptr: silent) the file's sound track plays on a streaming voice of its own,
// kept a little ahead of the pictures and following them: it waits while the player pauses,
// jumps with a seek and starts again from the picture's time whenever the two drift apart.
class FfmpegVideoStream : public VideoStream {
public:
    explicit FfmpegVideoStream(std::string location, OpenAlAudio* sound = nullptr);
    ~FfmpegVideoStream() override;
    FfmpegVideoStream(const FfmpegVideoStream&) = delete;
    FfmpegVideoStream& operator=(const FfmpegVideoStream&) = delete;

    void Prepare() override;
    bool IsPrepared() const override { return prepared; }
    std::uint64_t FrameCount() const override { return prepared ? frameCount : 0; }
    std::int64_t Frame() const override { return frame; }
    void Seek(std::int64_t target) override;
    bool Advance(double seconds, bool looping) override;
    void Pause() override;
    const VideoPicture* Picture() const override { return prepared ? &picture : nullptr; }

    // 0 until prepared.
    double DurationSeconds() const { return prepared ? durationSeconds : 0; }
    double FramesPerSecond() const { return prepared ? framesPerSecond : 0; }
    // The sound track is playing through a voice (a sound device, a track that decodes).
    bool HasSound() const { return sound != nullptr; }
    bool SoundPlaying() const;
    // The time in the video (seconds) of the sound being heard now; 0 without sound.
    double SoundPosition() const;

private:
    struct Decoder;
    struct Sound;
    enum class Step { Frame, End, Error };

    bool Open();
    void OpenSound();
    // Reads the file's next packet: a picture's waits in a queue for DecodeNext, a sound's is
    // decoded at once. False at the end of the data.
    bool ReadPacket();
    void DecodeSound();
    // Queues the sound from the picture's time to a little ahead of it.
    void FeedSound();
    // Drops the sound decoded and queued, to start again at `seconds`.
    void RestartSound(double seconds);
    Step DecodeNext();
    void ShowDecodedFrame();
    void Fail(const std::string& reason);

    std::string location;
    OpenAlAudio* soundOutput = nullptr;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Sound> sound;
    bool tried = false;
    bool prepared = false;
    // A non-looping video has shown its last frame (or its data broke off).
    bool ended = false;
    std::uint64_t frameCount = 0;
    double durationSeconds = 0;
    double framesPerSecond = 0;
    double played = 0;
    std::int64_t frame = 0;
    VideoPicture picture;
};

// The desktop's video backend: every location is a file path, opened with libavformat's file
// protocol only. Installs itself as the process's backend while it lives. Videos play their
// sound through `sound` (nullptr: silently), which must outlive every stream opened.
class FfmpegVideo : public VideoBackend {
public:
    explicit FfmpegVideo(OpenAlAudio* sound = nullptr);
    ~FfmpegVideo() override;
    FfmpegVideo(const FfmpegVideo&) = delete;
    FfmpegVideo& operator=(const FfmpegVideo&) = delete;

    std::unique_ptr<VideoStream> Open(const std::string& location) override;

private:
    OpenAlAudio* sound = nullptr;
    VideoBackend* previous = nullptr;
};

}  // namespace zimbly
