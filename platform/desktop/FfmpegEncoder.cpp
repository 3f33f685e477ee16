#include "platform/desktop/FfmpegEncoder.h"

#include "engine/Assert.h"
#include "engine/FileSystem.h"
#include "platform/desktop/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace zimbly {

namespace {

// Larger than any screen a recording is made of; anything bigger is a mistake in the options.
constexpr int kMaxSide = 4096;
constexpr int kMaxFramesPerSecond = 120;
constexpr int kAudioBitRate = 64000;
// A key frame at least every this many seconds, so that seeking in the player decodes little.
constexpr int kKeyFrameSeconds = 2;
// The recording shares the machine with the game drawing its frames; beyond a few threads a
// 720p encode gains little.
constexpr int kEncoderThreads = 4;
// Constant quality of the fallback encoder (MPEG-4 Part 2's quantiser, 2 best to 31 worst): the
// finest step at which a 40 s recording of a level stays well within the tutorials' 2 MB.
constexpr int kMpeg4Quantiser = 10;

// Flushes the finished file and renames it into place, then flushes the folder: a power cut at any
// moment leaves the old video or the new one (as WriteFileAtomic does for whole-buffer writes).
Status CommitFile(const std::filesystem::path& part, const std::filesystem::path& file) {
    int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Failure("Cannot open " + part.string() + ": " + std::strerror(errno));
    int synced = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (synced != 0) return Status::Failure("Cannot flush " + part.string() + ": " + std::strerror(error));
    if (::rename(part.c_str(), file.c_str()) != 0) {
        return Status::Failure("Cannot replace " + file.string() + ": " + std::strerror(errno));
    }
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Some file systems cannot flush a folder; the file itself is on disk already.
        ::fsync(dir);
        ::close(dir);
    }
    return Success();
}

}  // namespace

struct FfmpegEncoder::Streams {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    bool fileOpen = false;

    ~Streams() {
        sws_freeContext(converter);
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (format) {
            if (fileOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

FfmpegEncoder::FfmpegEncoder(std::filesystem::path file, const VideoEncoderOptions& options)
    : file(std::move(file)), options(options) {
    partFile = this->file;
    partFile += ".part";
}

FfmpegEncoder::~FfmpegEncoder() {
    bool complete = finished && failure.empty();
    streams.reset();
    if (!complete) (void)DeleteFile(partFile);
}

Result<std::unique_ptr<FfmpegEncoder>> FfmpegEncoder::Create(const std::filesystem::path& file,
                                                              const VideoEncoderOptions& options) {
    using Made = Result<std::unique_ptr<FfmpegEncoder>>;
    const std::string name = "Video " + file.string() + ": ";
    // 4:2:0 pictures halve both sides, so an odd side has no exact colour plane.
    if (options.width <= 0 || options.height <= 0 || options.width > kMaxSide || options.height > kMaxSide ||
        options.width % 2 != 0 || options.height % 2 != 0) {
        return Made::Failure(name + "the picture size " + std::to_string(options.width) + " x " +
                             std::to_string(options.height) + " is not an even size up to " + std::to_string(kMaxSide));
    }
    if (options.framesPerSecond <= 0 || options.framesPerSecond > kMaxFramesPerSecond) {
        return Made::Failure(name + "the frame rate " + std::to_string(options.framesPerSecond) + " is not 1 to " +
                             std::to_string(kMaxFramesPerSecond));
    }
    if (options.audioSampleRate < 0 || options.videoBitRate < 0) {
        return Made::Failure(name + "the sample rate and the bit rate cannot be negative");
    }
    std::unique_ptr<FfmpegEncoder> encoder(new FfmpegEncoder(file, options));
    Status opened = encoder->Open();
    if (!opened) return Made::Failure(name + opened.error());
    return encoder;
}

Status FfmpegEncoder::Open() {
    // libav's own messages would only clutter the game's output; reasons come back as codes.
    av_log_set_level(AV_LOG_QUIET);
    streams = std::make_unique<Streams>();
    Streams& s = *streams;
    int status = avformat_alloc_output_context2(&s.format, nullptr, "mp4", partFile.c_str());
    if (status < 0 || !s.format) return Status::Failure("no MP4 writer in this libavformat: " + FfmpegErrorText(status));

    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return Status::Failure("this libavcodec has neither an H.264 nor an MPEG-4 Part 2 encoder");
    bool h264 = codec->id == AV_CODEC_ID_H264;
    s.video = avcodec_alloc_context3(codec);
    s.packet = av_packet_alloc();
    s.picture = av_frame_alloc();
    if (!s.video || !s.packet || !s.picture) return Status::Failure("out of memory");
    AVCodecContext& v = *s.video;
    v.width = options.width;
    v.height = options.height;
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    v.time_base = {1, options.framesPerSecond};
    v.framerate = {options.framesPerSecond, 1};
    v.gop_size = kKeyFrameSeconds * options.framesPerSecond;
    v.thread_count = kEncoderThreads;
    // The pictures are converted with BT.601 in limited range; saying so lets every player (the
    // desktop's and a browser's) turn them back into the same colours.
    v.color_range = AVCOL_RANGE_MPEG;
    v.colorspace = AVCOL_SPC_SMPTE170M;
    v.color_primaries = AVCOL_PRI_SMPTE170M;
    v.color_trc = AVCOL_TRC_SMPTE170M;
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (h264) {
        // Flat colours and sharp edges: "animation" spends the bits where such pictures need them.
        av_dict_set(&videoOptions, "preset", "slow", 0);
        av_dict_set(&videoOptions, "tune", "animation", 0);
        if (options.videoBitRate == 0) av_dict_set(&videoOptions, "crf", "28", 0);
    } else if (options.videoBitRate == 0) {
        v.flags |= AV_CODEC_FLAG_QSCALE;
        v.global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
        // Decisions by rate and distortion cost some encoding time and save a good third of the
        // size on game pictures at the same quantiser.
        av_dict_set(&videoOptions, "mbd", "rd", 0);
        av_dict_set(&videoOptions, "trellis", "1", 0);
        av_dict_set(&videoOptions, "flags", "+mv4", 0);
    }
    if (options.videoBitRate > 0) v.bit_rate = options.videoBitRate;
    status = avcodec_open2(s.video, codec, &videoOptions);
    av_dict_free(&videoOptions);
    if (status < 0) return Status::Failure(std::string("the ") + codec->name + " encoder does not start: " + FfmpegErrorText(status));
    s.videoStream = avformat_new_stream(s.format, nullptr);
    if (!s.videoStream) return Status::Failure("out of memory");
    if ((status = avcodec_parameters_from_context(s.videoStream->codecpar, s.video)) < 0) {
        return Status::Failure("the video stream cannot be described: " + FfmpegErrorText(status));
    }
    s.videoStream->time_base = v.time_base;
    s.videoStream->avg_frame_rate = v.framerate;
    s.picture->format = v.pix_fmt;
    s.picture->width = v.width;
    s.picture->height = v.height;
    if ((status = av_frame_get_buffer(s.picture, 0)) < 0) return Status::Failure("out of memory: " + FfmpegErrorText(status));
    s.converter = sws_getContext(v.width, v.height, AV_PIX_FMT_RGBA, v.width, v.height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.converter) return Status::Failure("the pictures cannot be converted to YUV 4:2:0");

    if (options.audioSampleRate > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return Status::Failure("this libavcodec has no AAC encoder");
        s.audio = avcodec_alloc_context3(aac);
        s.sound = av_frame_alloc();
        if (!s.audio || !s.sound) return Status::Failure("out of memory");
        AVCodecContext& a = *s.audio;
        a.sample_fmt = AV_SAMPLE_FMT_FLTP;
        a.sample_rate = options.audioSampleRate;
        a.bit_rate = kAudioBitRate;
        a.time_base = {1, options.audioSampleRate};
        av_channel_layout_default(&a.ch_layout, 1);
        if (s.format->oformat->flags & AVFMT_GLOBALHEADER) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((status = avcodec_open2(s.audio, aac, nullptr)) < 0) {
            return Status::Failure("the sound track cannot be encoded at " + std::to_string(options.audioSampleRate) +
                                   " Hz: " + FfmpegErrorText(status));
        }
        s.audioStream = avformat_new_stream(s.format, nullptr);
        if (!s.audioStream) return Status::Failure("out of memory");
        if ((status = avcodec_parameters_from_context(s.audioStream->codecpar, s.audio)) < 0) {
            return Status::Failure("the sound stream cannot be described: " + FfmpegErrorText(status));
        }
        s.audioStream->time_base = a.time_base;
        s.sound->format = a.sample_fmt;
        s.sound->sample_rate = a.sample_rate;
        s.sound->nb_samples = a.frame_size > 0 ? a.frame_size : 1024;
        av_channel_layout_copy(&s.sound->ch_layout, &a.ch_layout);
        if ((status = av_frame_get_buffer(s.sound, 0)) < 0) return Status::Failure("out of memory: " + FfmpegErrorText(status));
    }

    if ((status = avio_open(&s.format->pb, partFile.c_str(), AVIO_FLAG_WRITE)) < 0) {
        return Status::Failure("cannot write " + partFile.string() + ": " + FfmpegErrorText(status));
    }
    s.fileOpen = true;
    // The index goes to the front of the file, so that a player (or a browser over HTTP) can start
    // before it has read the whole file.
    AVDictionary* muxerOptions = nullptr;
    av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    status = avformat_write_header(s.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (status < 0) return Status::Failure("the file's header cannot be written: " + FfmpegErrorText(status));
    return Success();
}

Status FfmpegEncoder::Fail(Status failed) {
    if (failure.empty()) failure = "Video " + file.string() + ": " + failed.error();
    return Status::Failure(failure);
}

Status FfmpegEncoder::Usable() const {
    if (!failure.empty()) return Status::Failure(failure);
    if (finished) return Status::Failure("Video " + file.string() + ": already finished");
    return Success();
}

Status FfmpegEncoder::Drain(bool video) {
    Streams& s = *streams;
    AVCodecContext* codec = video ? s.video : s.audio;
    AVStream* stream = video ? s.videoStream : s.audioStream;
    for (;;) {
        int status = avcodec_receive_packet(codec, s.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return Success();
        if (status < 0) return Status::Failure("encoding stopped: " + FfmpegErrorText(status));
        // Without a duration the muxer has to guess how long the last picture shows; some
        // versions leave it out of the file's length.
        if (video) s.packet->duration = 1;
        av_packet_rescale_ts(s.packet, codec->time_base, stream->time_base);
        s.packet->stream_index = stream->index;
        status = av_interleaved_write_frame(s.format, s.packet);
        if (status < 0) return Status::Failure("cannot write " + partFile.string() + ": " + FfmpegErrorText(status));
    }
}

Status FfmpegEncoder::AddFrame(const std::uint8_t* rgba) {
    ZIMBLY_ASSERT(rgba && "pass width*height*4 bytes of RGBA to AddFrame");
    if (Status usable = Usable(); !usable) return usable;
    Streams& s = *streams;
    int status = av_frame_make_writable(s.picture);
    if (status < 0) return Fail(Status::Failure("out of memory: " + FfmpegErrorText(status)));
    const std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
    const int strides[4] = {options.width * 4, 0, 0, 0};
    sws_scale(s.converter, planes, strides, 0, options.height, s.picture->data, s.picture->linesize);
    s.picture->pts = framesWritten;
    // A fixed quantiser is read from each picture, not from the encoder's settings.
    if (s.video->flags & AV_CODEC_FLAG_QSCALE) s.picture->quality = s.video->global_quality;
    if ((status = avcodec_send_frame(s.video, s.picture)) < 0) {
        return Fail(Status::Failure("the picture is not taken: " + FfmpegErrorText(status)));
    }
    framesWritten += 1;
    if (Status drained = Drain(true); !drained) return Fail(drained);
    if (s.audio) {
        if (Status encoded = EncodeAudioUpToPictures(); !encoded) return Fail(encoded);
    }
    return Success();
}

Status FfmpegEncoder::EncodeAudioFrame(std::size_t count) {
    Streams& s = *streams;
    int status = av_frame_make_writable(s.sound);
    if (status < 0) return Status::Failure("out of memory: " + FfmpegErrorText(status));
    auto* out = reinterpret_cast<float*>(s.sound->data[0]);
    auto frameSize = static_cast<std::size_t>(s.sound->nb_samples);
    std::copy_n(pendingSamples.begin(), count, out);
    if (count < frameSize && (s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
        // The track's last frame: an encoder that can say so keeps the track exactly as long as
        // the pictures (the padding it adds itself is marked as such in the file).
        s.sound->nb_samples = static_cast<int>(count);
        frameSize = count;
    } else {
        // Otherwise the last frame is padded with silence to the encoder's frame size.
        std::fill(out + count, out + frameSize, 0.0f);
    }
    pendingSamples.erase(pendingSamples.begin(), pendingSamples.begin() + static_cast<std::ptrdiff_t>(count));
    s.sound->pts = samplesEncoded;
    if ((status = avcodec_send_frame(s.audio, s.sound)) < 0) {
        return Status::Failure("the sound is not taken: " + FfmpegErrorText(status));
    }
    samplesEncoded += static_cast<std::int64_t>(frameSize);
    return Drain(false);
}

Status FfmpegEncoder::AddAudio(const float* samples, std::size_t count) {
    if (Status usable = Usable(); !usable) return usable;
    if (!streams->audio) return Status::Failure("Video " + file.string() + ": made without a sound track");
    if (count == 0) return Success();
    ZIMBLY_ASSERT(samples && "pass `count` samples to AddAudio");
    pendingSamples.reserve(pendingSamples.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        // A sample out of range is clipped here rather than left to overflow the encoder's maths.
        float sample = samples[i];
        pendingSamples.push_back(std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f);
    }
    if (Status encoded = EncodeAudioUpToPictures(); !encoded) return Fail(encoded);
    return Success();
}

std::int64_t FfmpegEncoder::SamplesForFrames(std::int64_t frames) const {
    return av_rescale(frames, options.audioSampleRate, options.framesPerSecond);
}

Status FfmpegEncoder::EncodeAudioUpToPictures() {
    // Sound given ahead of the pictures waits for them, so that it can be cut where they end.
    auto frameSize = static_cast<std::int64_t>(streams->sound->nb_samples);
    while (static_cast<std::int64_t>(pendingSamples.size()) >= frameSize &&
           samplesEncoded + frameSize <= SamplesForFrames(framesWritten)) {
        if (Status encoded = EncodeAudioFrame(static_cast<std::size_t>(frameSize)); !encoded) return encoded;
    }
    return Success();
}

Status FfmpegEncoder::Finish() {
    if (Status usable = Usable(); !usable) return usable;
    if (framesWritten == 0) return Fail(Status::Failure("no frame was added"));
    Streams& s = *streams;
    if (s.audio) {
        // Sound and picture end together: a track that stopped early is filled up with silence,
        // sound beyond the last picture is left out.
        std::int64_t left = SamplesForFrames(framesWritten) - samplesEncoded;
        pendingSamples.resize(static_cast<std::size_t>(std::max<std::int64_t>(left, 0)), 0.0f);
        auto frameSize = static_cast<std::size_t>(s.sound->nb_samples);
        while (!pendingSamples.empty()) {
            if (Status encoded = EncodeAudioFrame(std::min(frameSize, pendingSamples.size())); !encoded) return Fail(encoded);
        }
        avcodec_send_frame(s.audio, nullptr);
        if (Status drained = Drain(false); !drained) return Fail(drained);
    }
    avcodec_send_frame(s.video, nullptr);
    if (Status drained = Drain(true); !drained) return Fail(drained);
    int status = av_write_trailer(s.format);
    if (status < 0) return Fail(Status::Failure("the file's index cannot be written: " + FfmpegErrorText(status)));
    s.fileOpen = false;
    if ((status = avio_closep(&s.format->pb)) < 0) {
        return Fail(Status::Failure("cannot write " + partFile.string() + ": " + FfmpegErrorText(status)));
    }
    if (Status committed = CommitFile(partFile, file); !committed) return Fail(committed);
    finished = true;
    return Success();
}

std::string FfmpegEncoder::VideoCodecName() const {
    return streams && streams->video ? streams->video->codec->name : "";
}

std::int64_t FfmpegEncoder::FramesWritten() const { return framesWritten; }

}  // namespace zimbly
