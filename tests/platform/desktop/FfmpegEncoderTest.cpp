/*
 * Encodes small synthetic videos through FfmpegEncoder and checks them by reading the finished
 * files back. Pictures come from FrameOf and go in with AddFrame, sound goes in with AddAudio, and
 * Finish turns the side file into the real one. Two readers then look at the result:
 * FfmpegVideoStream for decoded pictures, and ReadContents, which talks to libavformat and
 * libavcodec directly, for streams, key frames and samples. The fixture gives each test a folder
 * of its own. The last two tests cover videos that are abandoned, empty or refused at Create, and
 * check that nothing is left on disk.
 */
#include "platform/desktop/FfmpegEncoder.h"

#include "engine/FileSystem.h"
#include "platform/desktop/FfmpegVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

// Plain ints, so ExpectPixel can compare them with decoded bytes within a tolerance and the colour
// formulas can subtract without wrapping.
struct Rgb {
    int r, g, b;
};

// The top and the bottom half of every frame have colours of their own, so a decoded picture
// tells which frame is on show and which way up it was written.
Rgb TopColourOf(int frame) { return {200 - 4 * frame, 40 + 3 * frame, 60}; }
// Frame 44 gets {24, 172, 60} on top and {30, 90, 98} below, far from frame 0's {200, 40, 60} and
// {30, 90, 230}. The top red is 200 - 4 * frame, so it drops below zero from frame 51 on, where
// the cast to a byte in FrameOf would wrap: keep frame numbers at 50 or less.
Rgb BottomColourOf(int frame) { return {30, 90, 230 - 3 * frame}; }

// Builds tightly packed RGBA, four bytes a pixel with no padding between rows, top row first. With
// an odd height the extra row goes to the bottom half.
std::vector<std::uint8_t> FrameOf(int frame, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        Rgb c = y < height / 2 ? TopColourOf(frame) : BottomColourOf(frame);
        for (int x = 0; x < width; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            rgba[i] = static_cast<std::uint8_t>(c.r);
            rgba[i + 1] = static_cast<std::uint8_t>(c.g);
            rgba[i + 2] = static_cast<std::uint8_t>(c.b);
            rgba[i + 3] = 255;
        }
    }
    return rgba;
}

// Lossy coding and the trip through YUV shift colours a little, hence the tolerance of 8. That is
// too coarse to tell a frame from its neighbour, whose colours differ by 3 or 4, but ample to tell
// the first frame from the last.
void ExpectPixel(const VideoPicture& picture, int x, int y, Rgb want, const std::string& what) {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4;
    EXPECT_NEAR(picture.rgba[i], want.r, 8) << what;
    EXPECT_NEAR(picture.rgba[i + 1], want.g, 8) << what;
    EXPECT_NEAR(picture.rgba[i + 2], want.b, 8) << what;
}

// What libavformat and libavcodec read back from a written file.
struct FileContents {
    int videoStreams = 0;
    std::vector<std::int64_t> keyFrames;  // packet numbers of the video's key frames
    int audioStreams = 0;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int audioChannels = 0;
    int audioRate = 0;
    double audioSeconds = 0;  // the sound stream's length as the file states it
    std::vector<float> samples;  // the decoded sound track, encoder delay removed
};

// Reads the whole file once, counting video packets and decoding the sound. A file that can't be
// opened gives the default contents, with zero streams, so the callers' checks on stream counts or
// length fail rather than this helper.
FileContents ReadContents(const fs::path& file) {
    FileContents contents;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return contents;
    avformat_find_stream_info(format, nullptr);
    AVCodecContext* decoder = nullptr;
    int audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters& p = *format->streams[i]->codecpar;
        if (p.codec_type == AVMEDIA_TYPE_VIDEO) contents.videoStreams += 1;
        if (p.codec_type != AVMEDIA_TYPE_AUDIO) continue;
        contents.audioStreams += 1;
        contents.audioCodec = p.codec_id;
        contents.audioChannels = p.ch_layout.nb_channels;
        contents.audioRate = p.sample_rate;
        // The duration is in ticks of the stream's time base: with a base of 1/44100, 66150 ticks
        // make 1.5 seconds.
        contents.audioSeconds = static_cast<double>(format->streams[i]->duration) * av_q2d(format->streams[i]->time_base);
        audioIndex = static_cast<int>(i);
        const AVCodec* codec = avcodec_find_decoder(p.codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, &p);
        avcodec_open2(decoder, codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no frame or several, so this drains the decoder until it has nothing
    // more to give for now.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Planar floats: the one channel is the first plane.
            auto* data = reinterpret_cast<const float*>(frame->extended_data[0]);
            contents.samples.insert(contents.samples.end(), data, data + frame->nb_samples);
        }
    };
    // Counts video packets in the order they are stored. The number is noted before it is
    // increased, so the first packet is number 0.
    std::int64_t videoPackets = 0;
    while (av_read_frame(format, packet) >= 0) {
        AVMediaType type = format->streams[packet->stream_index]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) {
            if (packet->flags & AV_PKT_FLAG_KEY) contents.keyFrames.push_back(videoPackets);
            videoPackets += 1;
        } else if (packet->stream_index == audioIndex) {
            avcodec_send_packet(decoder, packet);
            receive();
        }
        // Each packet read holds a reference of its own, and it must be released before the packet
        // is filled again, whichever stream it came from.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, so it releases the frames it still
    // holds; without it the end of the track could be missing. A file without sound never made a
    // decoder.
    if (decoder) {
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return contents;
}

// Root mean square over the samples from "from" up to but not including "to"; an empty range gives
// 0. There is no bounds check, so the caller must make sure that "to" is within the vector. A sine
// of amplitude 0.5 gives about 0.354.
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

class FfmpegEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side from writing into each other's
        // folder.
        folder = fs::temp_directory_path() /
                 ("zimbly-encoder-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    // GoogleTest calls this even after a failed ASSERT, so the folder goes away in that case too.
    void TearDown() override { fs::remove_all(folder); }

    // The suffix is added after the extension, "kept.mp4" becoming "kept.mp4.part". It has to
    // match the name the encoder uses, or the checks that no side file remains would pass without
    // testing anything.
    static fs::path PartOf(const fs::path& file) { return fs::path(file.string() + ".part"); }

    fs::path folder;
};

TEST_F(FfmpegEncoderTest, FramesAndSoundReadBackAsWritten) {
    // Frame rate and sample rate are left at the options' defaults, which the checks below expect
    // to be 30 and 44100, so 45 frames last 1.5 seconds.
    constexpr int kWidth = 320, kHeight = 180, kFrames = 45, kRate = 44100;
    const fs::path file = folder / "lesson-video.mp4";
    VideoEncoderOptions options;
    options.width = kWidth;
    options.height = kHeight;
    auto made = FfmpegEncoder::Create(file, options);
    ASSERT_TRUE(made) << made.error();
    FfmpegEncoder& encoder = **made;
    // Which encoder is expected depends on whether the linked libavcodec has libx264, so the test
    // holds with either build.
    EXPECT_EQ(encoder.VideoCodecName(), avcodec_find_encoder_by_name("libx264") ? "libx264" : "mpeg4");
    // A 440 Hz tone for the first second only, in uneven pieces: the rest of the track must come
    // out as silence, as long as the pictures.
    double phase = 0;
    for (int i = 0; i < kFrames; ++i) {
        // The temporary vector lives until the end of this statement, long enough for the call to
        // read its pixels.
        Status added = encoder.AddFrame(FrameOf(i, kWidth, kHeight).data());
        ASSERT_TRUE(added) << added.error();
        if (i >= 30) continue;
        // 44100 / 30 is 1470 samples for each picture, so the 30 frames with sound make exactly
        // one second.
        std::vector<float> tone(kRate / 30);
        for (float& sample : tone) {
            sample = static_cast<float>(0.5 * std::sin(phase));
            // The phase carries over from one frame to the next, so the tone runs on without a
            // jump where the pieces meet.
            phase += 2 * std::numbers::pi * 440 / kRate;
        }
        // A third of the samples: pieces of 490 and 980, neither of them a whole AAC frame of
        // 1024, so the encoder has to join sound across calls.
        std::size_t half = tone.size() / 3;
        ASSERT_TRUE(encoder.AddAudio(tone.data(), half));
        ASSERT_TRUE(encoder.AddAudio(tone.data() + half, tone.size() - half));
    }
    EXPECT_EQ(encoder.FramesWritten(), kFrames);
    EXPECT_FALSE(FileExists(file)) << "the file appears only once it is complete";
    Status finished = encoder.Finish();
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(PartOf(file)));

    FfmpegVideoStream video(file.string());
    video.Prepare();
    ASSERT_TRUE(video.IsPrepared());
    EXPECT_EQ(video.FrameCount(), static_cast<std::uint64_t>(kFrames)) << "the last frame is not dropped";
    EXPECT_NEAR(video.DurationSeconds(), 1.5, 0.005);
    EXPECT_NEAR(video.FramesPerSecond(), 30, 1e-9);
    // The first and the last frame, the two ends where a picture is most easily lost.
    for (int shown : {0, kFrames - 1}) {
        video.Seek(shown);
        ASSERT_EQ(video.Frame(), shown);
        const VideoPicture& picture = *video.Picture();
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        // Rows 45 and 135 are the middles of the two halves, well away from the edge at row 90,
        // where compression blends the colours.
        ExpectPixel(picture, kWidth / 2, kHeight / 4, TopColourOf(shown), "top of frame " + std::to_string(shown));
        ExpectPixel(picture, kWidth / 2, kHeight * 3 / 4, BottomColourOf(shown), "bottom of frame " + std::to_string(shown));
    }

    FileContents contents = ReadContents(file);
    EXPECT_EQ(contents.videoStreams, 1);
    ASSERT_EQ(contents.audioStreams, 1);
    EXPECT_EQ(contents.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(contents.audioChannels, 1);
    EXPECT_EQ(contents.audioRate, kRate);
    // 1.5 seconds are 66150 samples, about 64.6 AAC frames, so the stated length can't simply be a
    // count of whole frames.
    EXPECT_NEAR(contents.audioSeconds, 1.5, 0.001) << "sound and pictures end together";
    // A decoder hands out whole AAC frames of 1024 samples, the last one with its padding.
    EXPECT_NEAR(static_cast<double>(contents.samples.size()), 1.5 * kRate, 1024);
    // Rms below reads up to 1.4 seconds without checking, so a shorter track has to stop the test
    // here.
    ASSERT_GE(contents.samples.size(), static_cast<std::size_t>(1.4 * kRate));
    // Measured from 0.1 to 0.9 seconds, and the silence from 1.1 to 1.4, to keep clear of the
    // places where the tone starts and stops and the codec smears it.
    EXPECT_NEAR(Rms(contents.samples, kRate / 10, kRate * 9 / 10), 0.5 / std::sqrt(2.0), 0.05) << "the tone";
    EXPECT_LT(Rms(contents.samples, kRate * 11 / 10, static_cast<std::size_t>(1.4 * kRate)), 0.01) << "then silence";
}

TEST_F(FfmpegEncoderTest, TheSoundTrackEndsWithThePicturesHoweverMuchSoundWasGiven) {
    VideoEncoderOptions options;
    options.width = 64;
    options.height = 48;
    options.framesPerSecond = 10;
    options.audioSampleRate = 22050;
    const std::vector<std::uint8_t> still = FrameOf(1, 64, 48);
    // 15 frames at 10 a second last 1.5 seconds, so the sound is in turn absent, too short, an
    // exact fit and a second too long. The track must be filled up with silence or cut to match.
    for (double givenSeconds : {0.0, 0.5, 1.5, 2.5}) {
        const fs::path file = folder / ("sound-" + std::to_string(givenSeconds) + ".mp4");
        auto made = FfmpegEncoder::Create(file, options);
        ASSERT_TRUE(made) << made.error();
        // All the sound first, then the pictures: the encoder holds what runs ahead of them.
        std::vector<float> sound(static_cast<std::size_t>(givenSeconds * 22050), 0.3f);
        ASSERT_TRUE((*made)->AddAudio(sound.data(), sound.size()));
        for (int i = 0; i < 15; ++i) ASSERT_TRUE((*made)->AddFrame(still.data()));
        ASSERT_TRUE((*made)->Finish());
        FileContents contents = ReadContents(file);
        EXPECT_NEAR(contents.audioSeconds, 1.5, 0.001) << givenSeconds << " s of sound given";
    }
}

TEST_F(FfmpegEncoderTest, AVideoWithoutSoundKeepsItsRateAndAKeyFrameEveryTwoSeconds) {
    const fs::path file = folder / "quiet.mp4";
    VideoEncoderOptions options;
    options.width = 64;
    options.height = 48;
    options.framesPerSecond = 10;
    // A sample rate of 0 asks for a video without a sound track; a negative one is an error, as
    // the last test shows.
    options.audioSampleRate = 0;
    auto made = FfmpegEncoder::Create(file, options);
    ASSERT_TRUE(made) << made.error();
    FfmpegEncoder& encoder = **made;
    const std::vector<std::uint8_t> still = FrameOf(0, 64, 48);
    // 65 is no multiple of 20, so the video ends partway through a key frame interval.
    for (int i = 0; i < 65; ++i) ASSERT_TRUE(encoder.AddFrame(still.data()));
    float sample = 0;
    EXPECT_FALSE(encoder.AddAudio(&sample, 1)) << "there is no sound track to add to";
    ASSERT_TRUE(encoder.Finish());
    EXPECT_FALSE(encoder.AddFrame(still.data())) << "a finished video takes no more frames";
    EXPECT_FALSE(encoder.Finish());

    FfmpegVideoStream video(file.string());
    video.Prepare();
    EXPECT_EQ(video.FrameCount(), 65u);
    EXPECT_NEAR(video.DurationSeconds(), 6.5, 0.01);
    FileContents contents = ReadContents(file);
    EXPECT_EQ(contents.audioStreams, 0);
    // A still picture would need a single key frame; seeking needs one at least every 20 frames.
    ASSERT_FALSE(contents.keyFrames.empty());
    EXPECT_EQ(contents.keyFrames.front(), 0);
    // The end of the video stands in as a last key frame, so the stretch after the real last one
    // is checked too. Key frames at 0, 20, 40 and 60 give gaps of 20, 20, 20 and 5; a lone one at
    // 0 would give 65 and fail.
    contents.keyFrames.push_back(65);
    for (std::size_t i = 1; i < contents.keyFrames.size(); ++i) {
        EXPECT_LE(contents.keyFrames[i] - contents.keyFrames[i - 1], 20) << "after key frame " << contents.keyFrames[i - 1];
    }
}

TEST_F(FfmpegEncoderTest, AVideoLeftUnfinishedLeavesNoFileAndTheOldOneStands) {
    const fs::path file = folder / "kept.mp4";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the encoder starts.
    std::ofstream(file) << "the video of last time";
    VideoEncoderOptions options;
    options.width = 64;
    options.height = 48;
    const std::vector<std::uint8_t> still = FrameOf(3, 64, 48);
    {
        // The encoder is destroyed at the end of this block without a call to Finish, and that has
        // to remove the side file and leave the old video untouched.
        auto made = FfmpegEncoder::Create(file, options);
        ASSERT_TRUE(made) << made.error();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE((*made)->AddFrame(still.data()));
        EXPECT_TRUE(FileExists(PartOf(file))) << "the frames go to the side file";
    }
    EXPECT_FALSE(FileExists(PartOf(file)));
    EXPECT_EQ(*ReadFile(file), "the video of last time");

    const fs::path empty = folder / "empty.mp4";
    {
        auto made = FfmpegEncoder::Create(empty, options);
        ASSERT_TRUE(made) << made.error();
        // Without a frame Finish must fail, and its message must name the file so that a user can
        // tell which video it was.
        Status finished = (*made)->Finish();
        EXPECT_FALSE(finished) << "a video needs at least one frame";
        EXPECT_NE(finished.error().find("empty.mp4"), std::string::npos) << finished.error();
        EXPECT_FALSE((*made)->AddFrame(still.data())) << "a failed video stays failed";
    }
    EXPECT_FALSE(FileExists(empty));
    EXPECT_FALSE(FileExists(PartOf(empty)));
}

TEST_F(FfmpegEncoderTest, BadSizesRatesAndFoldersFailWithAReason) {
    std::ofstream(folder / "a-file") << "not a folder";
    struct Case {
        std::string what;
        fs::path file;
        VideoEncoderOptions options;
        std::string reason;
    };
    // Starts from the default options and changes one field, so each case has a single thing
    // wrong. That is why an odd width is reported as 321 x 720: the height is still the default.
    auto with = [](auto change) {
        VideoEncoderOptions options;
        change(options);
        return options;
    };
    const std::vector<Case> cases = {
        {"odd width", folder / "v.mp4", with([](auto& o) { o.width = 321; }), "picture size 321 x 720"},
        {"odd height", folder / "v.mp4", with([](auto& o) { o.height = 181; }), "picture size 1280 x 181"},
        {"no height", folder / "v.mp4", with([](auto& o) { o.height = 0; }), "picture size"},
        {"huge", folder / "v.mp4", with([](auto& o) { o.width = 100000; }), "picture size"},
        {"no frame rate", folder / "v.mp4", with([](auto& o) { o.framesPerSecond = 0; }), "frame rate 0"},
        {"negative rate", folder / "v.mp4", with([](auto& o) { o.audioSampleRate = -1; }), "negative"},
        {"sample rate AAC lacks", folder / "v.mp4", with([](auto& o) { o.audioSampleRate = 12345; }), "12345 Hz"},
        {"missing folder", folder / "no-such-folder" / "v.mp4", {}, "cannot write"},
        {"folder is a file", folder / "a-file" / "v.mp4", {}, "cannot write"},
    };
    for (const Case& c : cases) {
        auto made = FfmpegEncoder::Create(c.file, c.options);
        // Stops the test if an encoder was made after all, since there would be no error to read
        // below.
        ASSERT_FALSE(made) << c.what;
        EXPECT_NE(made.error().find(c.file.string()), std::string::npos) << c.what << ": " << made.error();
        EXPECT_NE(made.error().find(c.reason), std::string::npos) << c.what << ": " << made.error();
        EXPECT_FALSE(FileExists(c.file)) << c.what;
        // A refused Create must not leave a side file behind, even where the refusal comes from
        // the options and not from the folder.
        EXPECT_FALSE(FileExists(PartOf(c.file))) << c.what;
    }
}

}  // namespace
}  // namespace zimbly
