/*
 * Turns clips of float samples into 16-bit OpenAL buffers and plays them on a fixed pool of
 * sources. Create opens the device, makes a context current and fills the pool; Play then picks a
 * voice, swaps its buffer and stamps it from the plays counter, which orders voices by age. A
 * finished voice keeps its buffer until Play reuses the voice or the destructor runs.
 */
#include "platform/openal/OpenAlAudio.h"

#include "engine/Log.h"
#include "engine/Mathf.h"

#include <al.h>
#include <alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zimbly {

std::unique_ptr<OpenAlAudio> OpenAlAudio::Create() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Info("Audio: no sound device; the game runs silently");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        Log::Info("Audio: the sound device does not open; the game runs silently");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    audio->device = device;
    audio->context = context;
    // Getting fewer than voiceCount sources is acceptable: the loop stops at the first refusal and
    // keeps those it has.
    for (int i = 0; i < voiceCount; ++i) {
        Voice voice;
        alGenSources(1, &voice.source);
        if (alGetError() != AL_NO_ERROR) break;
        audio->voices.push_back(voice);
    }
    // Returning here destroys audio, and its destructor closes the context and device it already
    // holds.
    if (audio->voices.empty()) {
        Log::Info("Audio: no voices available; the game runs silently");
        return nullptr;
    }
    return audio;
}

// The order matters: sources and buffers need the context, so they go first; the context is
// detached before it is destroyed, and the device closes last.
OpenAlAudio::~OpenAlAudio() {
    for (Voice& voice : voices) {
        alSourceStop(voice.source);
        Release(voice);
        alDeleteSources(1, &voice.source);
    }
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(static_cast<ALCcontext*>(context));
    if (device) alcCloseDevice(static_cast<ALCdevice*>(device));
}

void OpenAlAudio::Release(Voice& voice) {
    if (!voice.buffer) return;
    alSourcei(voice.source, AL_BUFFER, 0);
    alDeleteBuffers(1, &voice.buffer);
    voice.buffer = 0;
}

std::unique_ptr<OpenAlStream> OpenAlAudio::CreateStream() {
    // The stream generates its source in whichever context is current, so this one has to be.
    alcMakeContextCurrent(static_cast<ALCcontext*>(context));
    return OpenAlStream::Create();
}

std::vector<float> OpenAlAudio::PlayingVolumes() const {
    std::vector<const Voice*> playing;
    for (const Voice& voice : voices) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) playing.push_back(&voice);
    }
    std::sort(playing.begin(), playing.end(), [](const Voice* a, const Voice* b) { return a->startedAt < b->startedAt; });
    std::vector<float> volumes;
    for (const Voice* voice : playing) {
        ALfloat gain = 0;
        alGetSourcef(voice->source, AL_GAIN, &gain);
        volumes.push_back(gain);
    }
    return volumes;
}

void OpenAlAudio::Play(const AudioClip& clip, float volume) {
    if (clip.samples.empty() || clip.sampleRate <= 0) return;
    // A free voice, else the one that started first.
    Voice* chosen = nullptr;
    for (Voice& voice : voices) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            chosen = &voice;
            break;
        }
        // Reached only while every voice so far is playing: of stamps 17, 2 and 3 the voice with 2
        // is kept, unless a later voice turns out to be idle.
        if (!chosen || voice.startedAt < chosen->startedAt) chosen = &voice;
    }
    // OpenAL refuses to change the buffer of a playing source or to delete a buffer still
    // attached, hence stop, detach, delete.
    alSourceStop(chosen->source);
    Release(*chosen);

    std::vector<std::int16_t> pcm(clip.samples.size());
    std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), [](float s) {
        // NaN and infinity become silence. Scaling by 32767 keeps both ends within 16 bits: 1
        // gives 32767, -1 gives -32767 and 0.5 gives 16384.
        return static_cast<std::int16_t>(std::lround(Mathf::Clamp(std::isfinite(s) ? s : 0.0f, -1, 1) * 32767));
    });
    alGenBuffers(1, &chosen->buffer);
    alBufferData(chosen->buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 clip.sampleRate);
    alSourcei(chosen->source, AL_BUFFER, static_cast<ALint>(chosen->buffer));
    alSourcef(chosen->source, AL_GAIN, Mathf::Clamp01(volume));
    alSourcePlay(chosen->source);
    chosen->startedAt = ++plays;
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
        Log::Warning("Audio: clip \"" + clip.name + "\" does not play (OpenAL error " + std::to_string(error) + ")");
    }
}

}  // namespace zimbly
