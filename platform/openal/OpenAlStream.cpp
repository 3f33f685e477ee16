/*
 * Feeds one OpenAL source from a queue of short-lived buffers. Queue creates a buffer for each
 * piece and records it with its length in queued, which mirrors the source's own queue in the same
 * order; Reclaim and Stop remove entries from both sides together.
 */
#include "platform/openal/OpenAlStream.h"

#include <al.h>

#include <algorithm>

namespace zimbly {

std::unique_ptr<OpenAlStream> OpenAlStream::Create() {
    std::unique_ptr<OpenAlStream> stream(new OpenAlStream());
    // Clears any error left by an earlier call, so the check below judges only alGenSources.
    alGetError();
    alGenSources(1, &stream->source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    return stream;
}

OpenAlStream::~OpenAlStream() {
    Stop();
    alDeleteSources(1, &source);
}

void OpenAlStream::Reclaim() {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL hands back the oldest buffer first, which is the front of queued.
    for (; processed > 0 && !queued.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        alDeleteBuffers(1, &buffer);
        queued.pop_front();
    }
}

void OpenAlStream::Queue(const std::int16_t* samples, std::size_t frames, int channels, int rate) {
    if (frames == 0 || rate <= 0 || (channels != 1 && channels != 2)) return;
    Reclaim();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t)), rate);
    alSourceQueueBuffers(source, 1, &buffer);
    // Covers generating, filling and queueing at once. A refused piece is not recorded, so
    // QueuedSeconds does not count sound that will not be heard.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    queued.push_back({buffer, static_cast<double>(frames) / rate});
}

double OpenAlStream::QueuedSeconds() {
    Reclaim();
    if (queued.empty()) return 0;
    double seconds = 0;
    for (const Piece& piece : queued) seconds += piece.seconds;
    // The part of the piece being heard that is already past.
    ALfloat offset = 0;
    // The offset counts from the start of the source's queue, so finished pieces must be reclaimed
    // first. Two pieces of 0.1 s with 0.03 s heard leave 0.17 s.
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    return std::max(0.0, seconds - static_cast<double>(offset));
}

void OpenAlStream::Play() {
    // alSourcePlay on a source that is already playing would start it over from the beginning of
    // its queue.
    if (!IsPlaying() && !queued.empty()) alSourcePlay(source);
}

void OpenAlStream::Pause() {
    if (IsPlaying()) alSourcePause(source);
}

void OpenAlStream::Stop() {
    alSourceStop(source);
    // A stopped source has heard every buffer: all of them come back.
    alSourcei(source, AL_BUFFER, 0);
    for (const Piece& piece : queued) alDeleteBuffers(1, &piece.buffer);
    queued.clear();
}

bool OpenAlStream::IsPlaying() const {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace zimbly
