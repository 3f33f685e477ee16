#include "engine/video/VideoPlayer.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace zimbly {

void VideoPlayer::SetURL(std::string location) {
    if (location == url) return;
    url = std::move(location);
    stream.reset();
    playing = false;
}

void VideoPlayer::Prepare() {
    if (stream) return;
    VideoBackend* backend = VideoBackend::Current();
    if (!backend) {
        Log::Error("VideoPlayer on \"" + gameObject().name + "\": there is no video backend to play " + url);
        return;
    }
    stream = backend->Open(url);
    if (stream) stream->Prepare();
}

bool VideoPlayer::IsPrepared() const { return stream && stream->IsPrepared(); }

void VideoPlayer::Play() {
    Prepare();
    playing = stream != nullptr;
}

void VideoPlayer::Pause() {
    playing = false;
    if (stream) stream->Pause();
}

void VideoPlayer::OnDisable() {
    if (stream) stream->Pause();
}

std::int64_t VideoPlayer::Frame() const { return IsPrepared() ? stream->Frame() : 0; }

void VideoPlayer::SetFrame(std::int64_t frame) {
    if (IsPrepared()) stream->Seek(frame);
}

std::uint64_t VideoPlayer::FrameCount() const { return IsPrepared() ? stream->FrameCount() : 0; }

void VideoPlayer::Update() {
    if (!playing || !IsPrepared()) return;
    if (!stream->Advance(Time::deltaTime(), isLooping)) playing = false;
}

}  // namespace zimbly
