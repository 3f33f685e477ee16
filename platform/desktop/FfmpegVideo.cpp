#include "platform/desktop/FfmpegVideo.h"

#include "engine/Log.h"
#include "platform/desktop/FfmpegError.h"
#include "platform/openal/OpenAlAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace zimbly {

namespace {

// The largest picture decoded; anything bigger is not a tutorial video but a damaged header.
constexpr int kMaxSide = 8192;
// The highest sound rate played; studio recordings go to 192 kHz.
constexpr int kMaxSampleRate = 384000;
// The sound is queued this far ahead of the picture: enough to bridge a slow frame, little enough
// that a pause or a seek is heard at once.
constexpr double kSoundLead = 0.2;
// Sound and picture further apart than this (after a stall of the game, say) start again together.
constexpr double kSoundDrift = 0.1;
// Read-ahead for the sound never holds more pictures' packets than this (a file whose sound lies
// far from its pictures plays the rest silently rather than fill the memory).
constexpr std::size_t kMaxQueuedPackets = 512;
// Decoded sound that the voice has not taken yet is kept up to this many seconds.
constexpr double kMaxDecodedSoundSeconds = 10;

// Picture versions are unique across streams, so a renderer that remembers the version it
// uploaded never mistakes a new stream's first frame for an old one's.
std::uint64_t NextPictureVersion() {
    static std::atomic<std::uint64_t> version{0};
    return ++version;
}

// The sample at `index` of `channel`, from -1 to 1, in any of the formats decoders give out.
float SampleOf(const AVFrame& frame, int channel, int index) {
    const int channels = frame.ch_layout.nb_channels;
    auto planar = [&](auto type) { return reinterpret_cast<const decltype(type)*>(frame.extended_data[channel])[index]; };
    auto packed = [&](auto type) {
        return reinterpret_cast<const decltype(type)*>(frame.extended_data[0])[index * channels + channel];
    };
    switch (frame.format) {
        case AV_SAMPLE_FMT_FLTP: return planar(float{});
        case AV_SAMPLE_FMT_FLT: return packed(float{});
        case AV_SAMPLE_FMT_DBLP: return static_cast<float>(planar(double{}));
        case AV_SAMPLE_FMT_DBL: return static_cast<float>(packed(double{}));
        case AV_SAMPLE_FMT_S16P: return static_cast<float>(planar(std::int16_t{})) / 32768.0f;
        case AV_SAMPLE_FMT_S16: return static_cast<float>(packed(std::int16_t{})) / 32768.0f;
        case AV_SAMPLE_FMT_S32P: return static_cast<float>(planar(std::int32_t{}) / 2147483648.0);
        case AV_SAMPLE_FMT_S32: return static_cast<float>(packed(std::int32_t{}) / 2147483648.0);
        default: return 0;
    }
}

bool IsReadableSampleFormat(int format) {
    switch (format) {
        case AV_SAMPLE_FMT_FLTP: case AV_SAMPLE_FMT_FLT: case AV_SAMPLE_FMT_DBLP: case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_S16P: case AV_SAMPLE_FMT_S16: case AV_SAMPLE_FMT_S32P: case AV_SAMPLE_FMT_S32:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The sound track on its way to the voice: decoded 16-bit samples, then queued pieces.
struct FfmpegVideoStream::Sound {
    std::unique_ptr<OpenAlStream> voice;
    int channels = 1;
    int rate = 44100;
    // Decoded and not queued yet: interleaved frames from the video's time `decodedFrom`.
    std::vector<std::int16_t> decoded;
    double decodedFrom = 0;
    // The video's time at which the queued sound ends.
    double queuedUntil = 0;

    std::size_t DecodedFrames() const { return decoded.size() / static_cast<std::size_t>(channels); }
    double DecodedUntil() const { return decodedFrom + static_cast<double>(DecodedFrames()) / rate; }
    void DropDecodedFrames(std::size_t frames) {
        frames = std::min(frames, DecodedFrames());
        decoded.erase(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(frames * static_cast<std::size_t>(channels)));
        decodedFrom += static_cast<double>(frames) / rate;
    }
};

struct FfmpegVideoStream::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // The frame on show; `incoming` receives the next, so that the end of the stream never
    // takes the last picture away.
    AVFrame* decoded = nullptr;
    AVFrame* incoming = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    AVRational timeBase{0, 1};
    AVRational frameRate{0, 1};
    std::int64_t startPts = 0;
    // The demuxer has no more packets and the decoder was told so.
    bool draining = false;
    // The demuxer has no more packets (until the next seek).
    bool endOfData = false;
    // The pictures' packets read ahead while looking for sound, in file order.
    std::deque<AVPacket*> videoPackets;
    int audioIndex = -1;
    AVCodecContext* audio = nullptr;
    AVFrame* audioFrame = nullptr;
    AVRational audioTimeBase{0, 1};
    // The video's time 0 (the first picture's), in seconds of the file's clock.
    double originSeconds = 0;

    void DropQueuedPackets() {
        for (AVPacket*& queued : videoPackets) av_packet_free(&queued);
        videoPackets.clear();
    }

    ~Decoder() {
        DropQueuedPackets();
        av_frame_free(&audioFrame);
        avcodec_free_context(&audio);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&incoming);
        av_frame_free(&decoded);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

FfmpegVideoStream::FfmpegVideoStream(std::string location, OpenAlAudio* sound)
    : location(std::move(location)), soundOutput(sound) {
    // Reasons reach the game's log through the return codes; libav's own chatter on stderr
    // (from its decoder threads too) would only confuse a reader of the game's output.
    av_log_set_level(AV_LOG_QUIET);
}

FfmpegVideoStream::~FfmpegVideoStream() = default;

void FfmpegVideoStream::Fail(const std::string& reason) {
    Log::Error("Video \"" + location + "\": " + reason);
    sound.reset();
    decoder.reset();
    prepared = false;
}

void FfmpegVideoStream::Prepare() {
    // A file that failed once is not opened again every frame the player asks.
    if (tried) return;
    tried = true;
    if (!Open()) return;
    if (DecodeNext() != Step::Frame) {
        Fail("no frame can be decoded");
        return;
    }
    ShowDecodedFrame();
    frame = 0;
    prepared = true;
}

bool FfmpegVideoStream::Open() {
    decoder = std::make_unique<Decoder>();
    Decoder& d = *decoder;
    // The location comes from level names: only a plain file is read, never a network address or
    // one of libavformat's composite protocols.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int status = avformat_open_input(&d.format, location.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        Fail("cannot be opened: " + FfmpegErrorText(status));
        return false;
    }
    if ((status = avformat_find_stream_info(d.format, nullptr)) < 0) {
        Fail("is not a readable video: " + FfmpegErrorText(status));
        return false;
    }
    const AVCodec* codec = nullptr;
    d.streamIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.streamIndex < 0 || !codec) {
        Fail("has no video stream that can be decoded");
        return false;
    }
    AVStream* stream = d.format->streams[d.streamIndex];
    d.codec = avcodec_alloc_context3(codec);
    d.decoded = av_frame_alloc();
    d.incoming = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.codec || !d.decoded || !d.incoming || !d.packet) {
        Fail("out of memory");
        return false;
    }
    if ((status = avcodec_parameters_to_context(d.codec, stream->codecpar)) < 0 ||
        (status = avcodec_open2(d.codec, codec, nullptr)) < 0) {
        Fail("its decoder does not start: " + FfmpegErrorText(status));
        return false;
    }
    if (d.codec->width <= 0 || d.codec->height <= 0 || d.codec->width > kMaxSide || d.codec->height > kMaxSide) {
        Fail("has no usable picture size");
        return false;
    }
    d.timeBase = stream->time_base;
    d.frameRate = av_guess_frame_rate(d.format, stream, nullptr);
    if (d.frameRate.num <= 0 || d.frameRate.den <= 0 || d.timeBase.num <= 0 || d.timeBase.den <= 0) {
        Fail("has no frame rate");
        return false;
    }
    framesPerSecond = av_q2d(d.frameRate);
    d.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        durationSeconds = static_cast<double>(stream->duration) * av_q2d(d.timeBase);
    } else if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0) {
        durationSeconds = static_cast<double>(d.format->duration) / AV_TIME_BASE;
    }
    if (stream->nb_frames > 0) {
        frameCount = static_cast<std::uint64_t>(stream->nb_frames);
    } else {
        frameCount = static_cast<std::uint64_t>(std::llround(durationSeconds * framesPerSecond));
    }
    if (frameCount == 0) {
        Fail("has no frames");
        return false;
    }
    if (durationSeconds <= 0) durationSeconds = static_cast<double>(frameCount) / framesPerSecond;
    d.originSeconds = static_cast<double>(d.startPts) * av_q2d(d.timeBase);
    if (soundOutput) OpenSound();
    return true;
}

void FfmpegVideoStream::OpenSound() {
    Decoder& d = *decoder;
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, d.streamIndex, &codec, 0);
    // A video without a sound track simply plays silently.
    if (index < 0) return;
    AVStream* stream = d.format->streams[index];
    auto silent = [&](const std::string& why) {
        Log::Warning("Video \"" + location + "\": " + why + "; it plays without sound");
        avcodec_free_context(&d.audio);
    };
    if (!codec) return silent("its sound cannot be decoded");
    d.audio = avcodec_alloc_context3(codec);
    d.audioFrame = av_frame_alloc();
    if (!d.audio || !d.audioFrame) return silent("out of memory");
    int status = avcodec_parameters_to_context(d.audio, stream->codecpar);
    if (status >= 0) status = avcodec_open2(d.audio, codec, nullptr);
    if (status < 0) return silent("its sound decoder does not start: " + FfmpegErrorText(status));
    // A rate beyond any real recording is a damaged header; its silences would not fit in memory.
    if (d.audio->sample_rate <= 0 || d.audio->sample_rate > kMaxSampleRate || d.audio->ch_layout.nb_channels <= 0 ||
        !IsReadableSampleFormat(d.audio->sample_fmt)) {
        return silent("its sound has a form this player does not read");
    }
    std::unique_ptr<OpenAlStream> voice = soundOutput->CreateStream();
    if (!voice) return silent("no voice is free for its sound");
    d.audioIndex = index;
    d.audioTimeBase = stream->time_base;
    sound = std::make_unique<Sound>();
    sound->voice = std::move(voice);
    sound->channels = std::min(d.audio->ch_layout.nb_channels, 2);
    sound->rate = d.audio->sample_rate;
}

bool FfmpegVideoStream::ReadPacket() {
    Decoder& d = *decoder;
    if (d.endOfData) return false;
    int status = av_read_frame(d.format, d.packet);
    if (status < 0) {
        // The end of the file, or data that breaks off: the decoders give out what they hold.
        if (status != AVERROR_EOF) Log::Warning("Video \"" + location + "\": the data breaks off: " + FfmpegErrorText(status));
        d.endOfData = true;
        return false;
    }
    if (d.packet->stream_index == d.streamIndex) {
        AVPacket* queued = av_packet_alloc();
        if (queued) {
            av_packet_move_ref(queued, d.packet);
            d.videoPackets.push_back(queued);
        }
    } else if (sound && d.packet->stream_index == d.audioIndex) {
        DecodeSound();
    }
    av_packet_unref(d.packet);
    return true;
}

void FfmpegVideoStream::DecodeSound() {
    Decoder& d = *decoder;
    Sound& s = *sound;
    // A damaged sound packet is a moment of silence, not the end of the video.
    if (avcodec_send_packet(d.audio, d.packet) < 0) return;
    while (avcodec_receive_frame(d.audio, d.audioFrame) == 0) {
        const AVFrame& frame = *d.audioFrame;
        std::int64_t pts = frame.best_effort_timestamp;
        if (s.decoded.empty() && pts != AV_NOPTS_VALUE) {
            s.decodedFrom = static_cast<double>(pts) * av_q2d(d.audioTimeBase) - d.originSeconds;
        }
        if (frame.ch_layout.nb_channels >= s.channels && frame.format == d.audio->sample_fmt) {
            for (int i = 0; i < frame.nb_samples; ++i) {
                for (int channel = 0; channel < s.channels; ++channel) {
                    float sample = SampleOf(frame, channel, i);
                    sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
                    s.decoded.push_back(static_cast<std::int16_t>(std::lround(sample * 32767)));
                }
            }
        }
        av_frame_unref(d.audioFrame);
    }
    double excess = static_cast<double>(s.DecodedFrames()) / s.rate - kMaxDecodedSoundSeconds;
    if (excess > 0) s.DropDecodedFrames(static_cast<std::size_t>(excess * s.rate) + 1);
}

void FfmpegVideoStream::RestartSound(double seconds) {
    if (!sound) return;
    sound->voice->Stop();
    sound->queuedUntil = seconds;
}

void FfmpegVideoStream::FeedSound() {
    Sound& s = *sound;
    Decoder& d = *decoder;
    const double queued = s.voice->QueuedSeconds();
    // A voice that ran dry (the game stalled) or drifted from the picture starts again with it.
    const bool ranDry = queued <= 0 && !s.voice->IsPlaying();
    if (ranDry || std::fabs((s.queuedUntil - queued) - played) > kSoundDrift) RestartSound(played);
    std::vector<std::int16_t> silence;
    while (s.queuedUntil < played + kSoundLead) {
        const double wanted = played + kSoundLead - s.queuedUntil;
        // What lies before the queued end has been heard or was skipped.
        if (s.decodedFrom < s.queuedUntil) {
            s.DropDecodedFrames(static_cast<std::size_t>(std::llround((s.queuedUntil - s.decodedFrom) * s.rate)));
        }
        if (s.decoded.empty() || s.DecodedUntil() < s.queuedUntil + wanted) {
            if (d.videoPackets.size() < kMaxQueuedPackets && ReadPacket()) continue;
            if (s.decoded.empty()) break;
        }
        if (s.decodedFrom > s.queuedUntil + 1.0 / s.rate) {
            // A gap in the track: silence up to its next sound.
            double gap = std::min(s.decodedFrom - s.queuedUntil, wanted);
            auto frames = static_cast<std::size_t>(std::ceil(gap * s.rate));
            silence.assign(frames * static_cast<std::size_t>(s.channels), 0);
            s.voice->Queue(silence.data(), frames, s.channels, s.rate);
            s.queuedUntil += static_cast<double>(frames) / s.rate;
            continue;
        }
        auto frames = std::min(s.DecodedFrames(), static_cast<std::size_t>(std::ceil(wanted * s.rate)));
        if (frames == 0) break;
        s.voice->Queue(s.decoded.data(), frames, s.channels, s.rate);
        s.DropDecodedFrames(frames);
        s.queuedUntil += static_cast<double>(frames) / s.rate;
    }
    s.voice->Play();
}

bool FfmpegVideoStream::SoundPlaying() const { return sound && sound->voice->IsPlaying(); }

double FfmpegVideoStream::SoundPosition() const {
    return sound ? sound->queuedUntil - sound->voice->QueuedSeconds() : 0;
}

void FfmpegVideoStream::Pause() {
    if (sound) sound->voice->Pause();
}

FfmpegVideoStream::Step FfmpegVideoStream::DecodeNext() {
    if (!decoder) return Step::Error;
    Decoder& d = *decoder;
    for (;;) {
        int status = avcodec_receive_frame(d.codec, d.incoming);
        if (status == 0) {
            av_frame_unref(d.decoded);
            av_frame_move_ref(d.decoded, d.incoming);
            std::int64_t pts = d.decoded->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) {
                frame += 1;
            } else {
                double seconds = static_cast<double>(pts - d.startPts) * av_q2d(d.timeBase);
                frame = std::max<std::int64_t>(std::llround(seconds * framesPerSecond), 0);
            }
            return Step::Frame;
        }
        if (status == AVERROR_EOF) return Step::End;
        if (status != AVERROR(EAGAIN)) {
            Log::Error("Video \"" + location + "\": decoding stopped: " + FfmpegErrorText(status));
            return Step::Error;
        }
        if (d.draining) return Step::End;
        if (d.videoPackets.empty()) {
            if (!ReadPacket()) {
                d.draining = true;
                avcodec_send_packet(d.codec, nullptr);
            }
            continue;
        }
        AVPacket* next = d.videoPackets.front();
        d.videoPackets.pop_front();
        status = avcodec_send_packet(d.codec, next);
        av_packet_free(&next);
        // A damaged packet is skipped; the decoder picks up again at the next good one.
        if (status < 0 && status != AVERROR(EAGAIN)) {
            Log::Warning("Video \"" + location + "\": a damaged packet is skipped: " + FfmpegErrorText(status));
        }
    }
}

void FfmpegVideoStream::ShowDecodedFrame() {
    Decoder& d = *decoder;
    const AVFrame& source = *d.decoded;
    if (source.width <= 0 || source.height <= 0 || source.width > kMaxSide || source.height > kMaxSide) return;
    d.scaler = sws_getCachedContext(d.scaler, source.width, source.height, static_cast<AVPixelFormat>(source.format),
                                    source.width, source.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        Log::Error("Video \"" + location + "\": its pictures cannot be converted to RGBA");
        return;
    }
    picture.width = source.width;
    picture.height = source.height;
    picture.rgba.resize(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 4);
    std::uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {source.width * 4, 0, 0, 0};
    sws_scale(d.scaler, source.data, source.linesize, 0, source.height, planes, strides);
    picture.version = NextPictureVersion();
}

void FfmpegVideoStream::Seek(std::int64_t target) {
    if (!prepared) return;
    target = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(frameCount) - 1);
    Decoder& d = *decoder;
    // Back to the key frame at or before the target, then decoded forward to it.
    std::int64_t timestamp = d.startPts + av_rescale_q(target, av_inv_q(d.frameRate), d.timeBase);
    int status = av_seek_frame(d.format, d.streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (status < 0) {
        Log::Warning("Video \"" + location + "\": cannot seek to frame " + std::to_string(target) + ": " + FfmpegErrorText(status));
        return;
    }
    avcodec_flush_buffers(d.codec);
    d.DropQueuedPackets();
    d.draining = false;
    d.endOfData = false;
    if (sound) {
        avcodec_flush_buffers(d.audio);
        sound->decoded.clear();
    }
    ended = false;
    bool decodedOne = false;
    while (DecodeNext() == Step::Frame) {
        decodedOne = true;
        if (frame >= target) break;
    }
    if (decodedOne) ShowDecodedFrame();
    frame = std::min(frame, static_cast<std::int64_t>(frameCount) - 1);
    played = static_cast<double>(target) / framesPerSecond;
    RestartSound(played);
}

bool FfmpegVideoStream::Advance(double seconds, bool looping) {
    if (!prepared) return false;
    if (ended && !looping) return false;
    played += std::max(seconds, 0.0);
    auto due = static_cast<std::int64_t>(std::floor(played * framesPerSecond + 1e-9));
    bool decodedOne = false;
    while (frame < due) {
        Step step = DecodeNext();
        if (step == Step::Frame) {
            decodedOne = true;
            continue;
        }
        if (step == Step::End && looping) {
            // Start again from the first frame with what is left of the time played.
            double left = std::max(0.0, played - static_cast<double>(frame + 1) / framesPerSecond);
            Seek(0);
            played = std::fmod(left, std::max(durationSeconds, 1.0 / framesPerSecond));
            if (sound) FeedSound();
            return true;
        }
        // The sound queued ahead plays out: it is the end of the track too.
        if (decodedOne) ShowDecodedFrame();
        ended = true;
        return false;
    }
    if (decodedOne) ShowDecodedFrame();
    if (sound) FeedSound();
    return true;
}

FfmpegVideo::FfmpegVideo(OpenAlAudio* sound) : sound(sound) {
    previous = VideoBackend::Install(this);
}

FfmpegVideo::~FfmpegVideo() {
    if (VideoBackend::Current() == this) VideoBackend::Install(previous);
}

std::unique_ptr<VideoStream> FfmpegVideo::Open(const std::string& location) {
    return std::make_unique<FfmpegVideoStream>(location, sound);
}

}  // namespace zimbly
