#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace zimbly {

// One streaming OpenAL voice: 16-bit samples queued piece by piece play one after the other
// without a gap as long as the queue never runs dry. It needs the OpenAL context of OpenAlAudio
// (OpenAlAudio::CreateStream makes one); it must go before that context does.
class OpenAlStream {
public:
    // Empty when OpenAL gives no source.
    static std::unique_ptr<OpenAlStream> Create();
    ~OpenAlStream();
    OpenAlStream(const OpenAlStream&) = delete;
    OpenAlStream& operator=(const OpenAlStream&) = delete;

    // Appends `frames` frames of interleaved samples (1 or 2 channels) at `rate` per second.
    void Queue(const std::int16_t* samples, std::size_t frames, int channels, int rate);
    // Seconds queued and not heard yet.
    double QueuedSeconds();
    // Starts or continues playing what is queued; a voice that ran dry starts again.
    void Play();
    void Pause();
    // Drops everything queued.
    void Stop();
    // Playing (not paused, not run dry).
    bool IsPlaying() const;

private:
    struct Piece {
        unsigned buffer;
        double seconds;
    };

    OpenAlStream() = default;
    // Takes back the buffers that have been heard.
    void Reclaim();

    unsigned source = 0;
    std::deque<Piece> queued;
};

}  // namespace zimbly
