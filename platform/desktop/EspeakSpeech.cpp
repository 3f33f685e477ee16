/*
 * Turns text into speech samples with espeak-ng, either played through an audio stream or gathered
 * in memory for a WAV file. For playing, Speak leaves one pending text under the mutex, the worker
 * in Run takes it and synthesises it outside the lock, and each piece of samples comes back
 * through OnSamples to a sink that queues it on the stream. Synthesize and WriteWave use the same
 * callback path on the caller's own thread, with no worker or stream. Both ways first go through
 * StartEspeak.
 */
#include "platform/desktop/EspeakSpeech.h"

#include "engine/FileSystem.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "platform/openal/OpenAlAudio.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <functional>
#include <cstring>

namespace zimbly {

namespace {

// espeak-ng keeps one voice per process; its callback has no user pointer but the one each
// Synth call passes, which carries a Sink.
struct Sink {
    std::function<bool(const std::int16_t*, int)> take;
};

int OnSamples(short* wav, int count, espeak_EVENT* events) {
    auto* sink = events ? static_cast<Sink*>(events->user_data) : nullptr;
    if (!sink || !wav || count <= 0) return 0;
    // Returning 1 asks espeak-ng to stop this text.
    return sink->take(wav, count) ? 0 : 1;
}

// A failed start is remembered as well: call_once counts a plain return as done, so later calls
// return false without trying again.
std::once_flag started;
bool available = false;

// Initialises espeak-ng once; false when it has no voice data.
bool StartEspeak() {
    std::call_once(started, [] {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        if (status != ENS_OK) {
            char message[256] = {};
            espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
            Log::Info(std::string("No voice: espeak-ng found no voice data (") + message + ")");
            espeak_ng_ClearErrorContext(&context);
            return;
        }
        // Synchronous output runs the callback inside the synthesis call, so the samples reach the
        // sink instead of being played by espeak-ng.
        if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK ||
            espeak_ng_SetVoiceByName("en") != ENS_OK) {
            Log::Info("No voice: espeak-ng has no English voice");
            return;
        }
        espeak_ng_SetParameter(espeakRATE, EspeakSpeech::wordsPerMinute, 0);
        espeak_SetSynthCallback(OnSamples);
        available = true;
    });
    return available;
}

// Synthesises `text`, handing each piece of samples to `take` until it returns false.
void SynthesizeInto(std::string_view text, Sink& sink) {
    // A string_view need not end in a zero byte; the copy does, and the size passed below counts
    // that byte.
    std::string terminated(text);
    espeak_Synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &sink);
    // The sink lives on the caller's stack, so synthesis has to be over before this returns.
    espeak_Synchronize();
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// The stream is set before the worker starts, so Run can test it without a lock. The thread's raw
// pointer stays valid because the destructor joins it.
std::unique_ptr<EspeakSpeech> EspeakSpeech::Create(OpenAlAudio* audio) {
    if (!StartEspeak()) return nullptr;
    std::unique_ptr<EspeakSpeech> speech(new EspeakSpeech());
    if (audio) {
        speech->stream = audio->CreateStream();
        if (!speech->stream) return nullptr;
    }
    speech->worker = std::thread([raw = speech.get()] { raw->Run(); });
    return speech;
}

EspeakSpeech::~EspeakSpeech() {
    {
        std::lock_guard lock(mutex);
        quitting = true;
        // Makes the sink refuse its next piece, so the join below need not wait for a long text to
        // be read out.
        ++generation;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    if (stream) stream->Stop();
    stream.reset();
}

void EspeakSpeech::Speak(std::string_view text) {
    {
        std::lock_guard lock(mutex);
        ++generation;
        pending = std::string(text);
        pendingLanguage = std::string(Languages::Current());
        // Stopped under the mutex that the sink also holds while queueing, so no piece of the old
        // text can slip in after the stop.
        if (stream) stream->Stop();
    }
    wake.notify_all();
}

void EspeakSpeech::Stop() {
    std::lock_guard lock(mutex);
    ++generation;
    pending.reset();
    if (stream) stream->Stop();
}

bool EspeakSpeech::IsSpeaking() const {
    std::lock_guard lock(mutex);
    return pending.has_value() || synthesizing || (stream && stream->IsPlaying());
}

void EspeakSpeech::Run() {
    while (true) {
        std::string text, language;
        std::uint64_t mine = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return quitting || pending.has_value(); });
            if (quitting) return;
            text = std::move(*pending);
            pending.reset();
            language = pendingLanguage;
            mine = generation;
            // Set under the same lock that empties pending, so IsSpeaking sees no gap between the
            // two.
            synthesizing = true;
        }
        if (language != voice) {
            // A language without its voice data reads in English rather than not at all.
            if (espeak_ng_SetVoiceByName(language.c_str()) != ENS_OK) espeak_ng_SetVoiceByName("en");
            espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
            // Kept even after the fall back to English, so the missing voice is not looked up
            // again for each text.
            voice = language;
        }
        const int rate = espeak_ng_GetSampleRate();
        Sink sink{[&](const std::int16_t* samples, int count) {
            std::lock_guard lock(mutex);
            if (generation != mine) return false;
            if (!stream) return true;
            stream->Queue(samples, static_cast<std::size_t>(count), 1, rate);
            stream->Play();
            return true;
        }};
        SynthesizeInto(text, sink);
        std::lock_guard lock(mutex);
        synthesizing = false;
    }
}

std::optional<EspeakSpeech::Samples> EspeakSpeech::Synthesize(std::string_view text) {
    if (!StartEspeak()) return std::nullopt;
    Samples samples;
    samples.rate = espeak_ng_GetSampleRate();
    Sink sink{[&](const std::int16_t* wav, int count) {
        samples.mono.insert(samples.mono.end(), wav, wav + count);
        return true;
    }};
    SynthesizeInto(text, sink);
    return samples;
}

bool EspeakSpeech::WriteWave(std::string_view text, const std::filesystem::path& file) {
    std::optional<Samples> samples = Synthesize(text);
    if (!samples) return false;
    // Two bytes a sample: 22050 samples give 44100 data bytes and a RIFF size of 44136. The 36
    // covers "WAVE" (4), the format chunk (24) and the data chunk's header (8).
    const auto dataBytes = static_cast<std::uint32_t>(samples->mono.size() * 2);
    std::string out = "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, static_cast<std::uint32_t>(samples->rate), 4);
    PutLe(out, static_cast<std::uint32_t>(samples->rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples->mono) PutLe(out, static_cast<std::uint16_t>(s), 2);
    Status written = WriteFileAtomic(file, out);
    if (!written) {
        Log::Warning("The spoken text could not be written to " + file.string() + ": " + written.error());
        return false;
    }
    return true;
}

}  // namespace zimbly
