/*
 * Encodes short MP4 files and checks how a video stream opens, plays, loops, seeks, fails and
 * sounds. The stream tests pass time in through Advance, so the expected frame follows from the
 * seconds added up at 10 frames a second. In the silent videos the colour is computed from the
 * frame number, which shows which picture was really decoded, apart from what the stream's own
 * counter says. The videos are written once per suite into a temporary folder, and damaged copies
 * are cut from them there. One test runs the whole engine in a window and reads the colour back
 * from the screen.
 */
#include "platform/desktop/FfmpegVideo.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/FfmpegEncoder.h"
#include "platform/openal/OpenAlAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

// Twelve frames at ten a second last 1.2 seconds, with the last one on show from 1.1 on. The tests
// spell out times and frame numbers that rest on this, such as 1.15 or a seek to 11, so they must
// change along with it. ColourOf also sets a limit: frame 13 would need a red of 260, more than a
// byte holds.
constexpr int kFrames = 12;
constexpr int kFramesPerSecond = 10;
// Must be even, because the 4:2:0 colour planes are written at half this size in both directions.
constexpr int kSide = 64;

struct Rgb {
    int r, g, b;
};

// Every frame is one flat colour of its own, so a decoded pixel tells which frame is on show.
Rgb ColourOf(int frame) { return {20 * frame, 220 - 15 * frame, 100}; }

// Writes the test video with libavcodec's MPEG-4 Part 2 encoder: a key frame every 4 frames, so
// that seeking has to decode forward from a key frame. `fastStart` puts the index first, so that
// a copy cut short still opens and its frames break off.
void EncodeTestVideo(const fs::path& file, bool fastStart) {
    AVFormatContext* format = nullptr;
    // The ASSERT macros leave the function with a plain return, which is why this helper returns
    // void.
    ASSERT_GE(avformat_alloc_output_context2(&format, nullptr, "mp4", file.c_str()), 0);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    ASSERT_NE(codec, nullptr) << "this libavcodec has no MPEG-4 Part 2 encoder";
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = kSide;
    encoder->height = kSide;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so the frame number can serve directly as the timestamp below.
    encoder->time_base = {1, kFramesPerSecond};
    encoder->framerate = {kFramesPerSecond, 1};
    // Key frames fall on frames 0, 4 and 8; reaching frame 7, for example, means decoding 4, 5 and
    // 6 first.
    encoder->gop_size = 4;
    // Without B-frames the packets leave the encoder in the order the pictures are shown.
    encoder->max_b_frames = 0;
    // A fine fixed quantiser keeps the flat colours within a few steps of what was written.
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * 2;
    // MP4 keeps the codec's setup data in the file header rather than in the packets. The flag has
    // to be set before the encoder is opened, as that is when the data is produced.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ASSERT_GE(avcodec_open2(encoder, codec, nullptr), 0);
    avcodec_parameters_from_context(stream->codecpar, encoder);
    // Only a wish: the muxer may choose another time base when the header is written, so the
    // packets are rescaled later.
    stream->time_base = encoder->time_base;
    ASSERT_GE(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
    AVDictionary* options = nullptr;
    if (fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
    ASSERT_GE(avformat_write_header(format, &options), 0);
    // avformat_write_header leaves the options it did not use in the dictionary, which still
    // belongs to the caller.
    av_dict_free(&options);

    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = kSide;
    frame->height = kSide;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    AVPacket* packet = av_packet_alloc();
    // Writes out every packet the encoder has ready. It runs after each frame and once more after
    // the flush, since a frame sent in need not give a packet at once.
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // Without a duration the last frame would fall outside the file's stated length.
            packet->duration = 1;
            // Converts the duration as well as the timestamps, so the duration of one tick has to
            // be set before this call.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; i < kFrames; ++i) {
        // The encoder may still hold a reference to the buffer of the previous frame. This gives
        // the frame a buffer of its own in that case, so that filling it does not change a picture
        // already handed over.
        av_frame_make_writable(frame);
        // BT.601 with limited range, as the decoder's conversion reads it.
        Rgb c = ColourOf(i);
        // Frame 0 is (0, 220, 100), which gives y = 16 + 30778 / 255 = 137 after rounding, and in
        // the same way u = 108 and v = 40.
        auto y = static_cast<std::uint8_t>(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255));
        auto u = static_cast<std::uint8_t>(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255));
        auto v = static_cast<std::uint8_t>(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255));
        // Rows are linesize bytes apart, which can be more than the picture's width because of
        // padding, so each row is filled on its own.
        for (int row = 0; row < kSide; ++row) std::fill_n(frame->data[0] + row * frame->linesize[0], kSide, y);
        for (int row = 0; row < kSide / 2; ++row) {
            std::fill_n(frame->data[1] + row * frame->linesize[1], kSide / 2, u);
            std::fill_n(frame->data[2] + row * frame->linesize[2], kSide / 2, v);
        }
        frame->pts = i;
        ASSERT_GE(avcodec_send_frame(encoder, frame), 0);
        drain();
    }
    // A null frame tells the encoder that no more input comes, and the drain after it collects
    // what was held back. Both must happen before the trailer, which closes the list of frames.
    avcodec_send_frame(encoder, nullptr);
    drain();
    // Writes the index, and with faststart moves it to the front, so the file must still be open
    // here.
    av_write_trailer(format);
    avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
}

// Compares the pixel in the middle of the current picture with the colour of `frame`. Neighbouring
// frames differ by 20 in red and 15 in green, so a tolerance of 6 absorbs the coding loss without
// taking one frame for the next.
void ExpectColourOf(const FfmpegVideoStream& video, int frame) {
    const VideoPicture* picture = video.Picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, kSide);
    ASSERT_EQ(picture->height, kSide);
    // Four bytes a pixel with no gap between rows: (32 * 64 + 32) * 4 = byte 8320.
    std::size_t centre = (static_cast<std::size_t>(kSide / 2) * kSide + kSide / 2) * 4;
    Rgb want = ColourOf(frame);
    EXPECT_NEAR(picture->rgba[centre], want.r, 6) << "frame " << frame;
    EXPECT_NEAR(picture->rgba[centre + 1], want.g, 6) << "frame " << frame;
    EXPECT_NEAR(picture->rgba[centre + 2], want.b, 6) << "frame " << frame;
    EXPECT_EQ(picture->rgba[centre + 3], 255);
}

// Holds the two silent videos, which have the same pictures and differ in where the index lies: at
// the end in tutorial.mp4, at the front in faststart.mp4. That decides what a cut copy still
// offers.
class FfmpegVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("zimbly-video-" + std::to_string(getpid()));
        fs::create_directories(folder);
        EncodeTestVideo(folder / "tutorial.mp4", false);
        EncodeTestVideo(folder / "faststart.mp4", true);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    // A copy of `source` cut to `fraction` of its bytes.
    static fs::path Truncated(const std::string& source, double fraction, const std::string& name) {
        std::ifstream in(folder / source, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    }

    static std::unique_ptr<FfmpegVideoStream> Prepared(const fs::path& file) {
        auto video = std::make_unique<FfmpegVideoStream>(file.string());
        video->Prepare();
        return video;
    }

    static inline fs::path folder;
};

// Checks the state on both sides of Prepare, which also has to decode the first picture: frame 0
// is on show before any Advance.
TEST_F(FfmpegVideoTest, AVideoOpensWithItsFrameCountDurationAndFirstPicture) {
    FfmpegVideoStream video((folder / "tutorial.mp4").string());
    EXPECT_EQ(video.FrameCount(), 0u) << "nothing is known before Prepare";
    EXPECT_EQ(video.Picture(), nullptr);
    video.Prepare();
    ASSERT_TRUE(video.IsPrepared());
    EXPECT_EQ(video.FrameCount(), static_cast<std::uint64_t>(kFrames));
    EXPECT_NEAR(video.DurationSeconds(), 1.2, 0.01);
    EXPECT_NEAR(video.FramesPerSecond(), kFramesPerSecond, 1e-9);
    EXPECT_EQ(video.Frame(), 0);
    ExpectColourOf(video, 0);
}

TEST_F(FfmpegVideoTest, PlayingMovesOnInStepWithTheClockAndStopsAtTheLastFrame) {
    auto video = Prepared(folder / "tutorial.mp4");
    ASSERT_TRUE(video->IsPrepared());
    // The version stands for the picture's content, so an unchanged value shows that no new
    // picture was put up.
    std::uint64_t version = video->Picture()->version;
    EXPECT_TRUE(video->Advance(0.05, false));
    EXPECT_EQ(video->Frame(), 0) << "half a frame's time shows the same frame";
    EXPECT_EQ(video->Picture()->version, version) << "and decodes nothing new";
    // The two steps add up to 0.11 seconds, just past the start of frame 1 at 0.1. Had the first
    // half step been lost, frame 0 would still be showing.
    EXPECT_TRUE(video->Advance(0.06, false));
    EXPECT_EQ(video->Frame(), 1);
    ExpectColourOf(*video, 1);
    EXPECT_NE(video->Picture()->version, version);
    // 0.11 + 0.5 = 0.61 seconds, which lies in frame 6.
    EXPECT_TRUE(video->Advance(0.5, false));
    EXPECT_EQ(video->Frame(), 6) << "a long frame skips the frames in between";
    ExpectColourOf(*video, 6);
    EXPECT_FALSE(video->Advance(5, false));
    EXPECT_EQ(video->Frame(), kFrames - 1);
    ExpectColourOf(*video, kFrames - 1);
    EXPECT_FALSE(video->Advance(0.1, false)) << "a finished video stays finished";
}

TEST_F(FfmpegVideoTest, ALoopingVideoStartsAgainAfterItsLastFrame) {
    auto video = Prepared(folder / "tutorial.mp4");
    // 1.15 seconds lies inside the last frame, which runs from 1.1 to 1.2, so the wrap comes only
    // with the next step.
    EXPECT_TRUE(video->Advance(1.15, true));
    EXPECT_EQ(video->Frame(), kFrames - 1);
    EXPECT_TRUE(video->Advance(0.1, true));
    // 1.25 seconds is 0.05 past the end. The check allows frame 0 or 1, so it does not fix how the
    // time left over is carried into the next round.
    EXPECT_LT(video->Frame(), 2);
    // Four more seconds take the video through its end three times or more, and no step may report
    // that it has finished.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(video->Advance(0.1, true));
    EXPECT_LT(video->Frame(), kFrames);
}

TEST_F(FfmpegVideoTest, SeekingShowsTheFrameAskedForClampedToTheVideo) {
    auto video = Prepared(folder / "tutorial.mp4");
    struct Case {
        std::int64_t target, shown;
    };
    // Forward past key frames, back to the start, between key frames, and beyond both ends.
    for (Case c : {Case{7, 7}, Case{0, 0}, Case{5, 5}, Case{11, 11}, Case{3, 3}, Case{100, 11}, Case{-5, 0}}) {
        // The cases share one stream, so each seek starts from where the one before it ended.
        video->Seek(c.target);
        EXPECT_EQ(video->Frame(), c.shown) << "seek to " << c.target;
        ExpectColourOf(*video, static_cast<int>(c.shown));
    }
    video->Seek(4);
    EXPECT_TRUE(video->Advance(0.1, false));
    EXPECT_EQ(video->Frame(), 5) << "playing goes on from the frame sought";
    // Frame 11 starts at 1.1 seconds, so 0.2 more passes the end at 1.2 and finishes the video.
    video->Seek(11);
    EXPECT_FALSE(video->Advance(0.2, false));
    video->Seek(2);
    EXPECT_TRUE(video->Advance(0.1, false)) << "seeking back makes a finished video play again";
}

TEST_F(FfmpegVideoTest, AFileThatCannotBeReadIsReportedAndNeverPrepared) {
    std::ofstream(folder / "garbage.mp4", std::ios::binary) << std::string(4096, '\x5a') << "not a video at all";
    std::ofstream(folder / "empty.mp4", std::ios::binary).flush();
    // Covers a file that is not there, one with no video in it, one with no bytes, one whose index
    // at the end is cut off, and one of which only the first fiftieth is left.
    const std::vector<fs::path> files = {folder / "missing.mp4", folder / "garbage.mp4", folder / "empty.mp4",
                                         Truncated("tutorial.mp4", 0.5, "truncated.mp4"),
                                         Truncated("faststart.mp4", 0.02, "header-only.mp4")};
    for (const fs::path& file : files) {
        LogCapture log;
        FfmpegVideoStream video(file.string());
        video.Prepare();
        // The second call checks that a failure is remembered and not logged again.
        video.Prepare();
        EXPECT_FALSE(video.IsPrepared()) << file;
        EXPECT_EQ(log.Count(file.string()), 1) << file << ": reported once, however often it is prepared";
        EXPECT_EQ(video.FrameCount(), 0u);
        EXPECT_EQ(video.Picture(), nullptr);
        // A stream that failed to open must still accept these calls: even with looping on,
        // Advance reports that nothing plays, and Seek leaves the frame at 0.
        EXPECT_FALSE(video.Advance(1, true));
        video.Seek(3);
        EXPECT_EQ(video.Frame(), 0);
    }
}

TEST_F(FfmpegVideoTest, AVideoWhoseFramesBreakOffPlaysWhatItHasAndEnds) {
    LogCapture log;
    auto video = Prepared(Truncated("faststart.mp4", 0.6, "cut.mp4"));
    ASSERT_TRUE(video->IsPrepared()) << "the index comes first, so the file opens";
    // The count comes from the index, which still lists all twelve frames although the data of the
    // last ones is gone.
    EXPECT_EQ(video->FrameCount(), static_cast<std::uint64_t>(kFrames));
    bool playing = true;
    // Thirty steps make 3 seconds, well over the 1.2 of the whole video. The bound lets the test
    // fail instead of hanging if the stream never ends.
    for (int i = 0; i < 30 && playing; ++i) playing = video->Advance(0.1, false);
    EXPECT_FALSE(playing);
    EXPECT_LT(video->Frame(), kFrames - 1) << "the last frames are not there to show";
    ASSERT_NE(video->Picture(), nullptr) << "the last frame decoded stays on show";
    // The first seek aims at a frame whose data is missing; the second shows that this does not
    // keep the stream from going back to what it has.
    video->Seek(kFrames - 1);
    video->Seek(0);
    ExpectColourOf(*video, 0);
}

TEST_F(FfmpegVideoTest, OnlyPlainFilesAreOpened) {
    LogCapture log;
    // FFmpeg itself would take "concat:a|b" as a request to join two files. Both files exist here,
    // so the refusal is not due to a missing video.
    auto video = Prepared("concat:" + (folder / "tutorial.mp4").string() + "|" + (folder / "tutorial.mp4").string());
    EXPECT_FALSE(video->IsPrepared());
    EXPECT_TRUE(log.Contains("cannot be opened"));
}

TEST_F(FfmpegVideoTest, TheBackendInstallsItselfWhileItLives) {
    // Compared with the earlier backend rather than with null, as one may already be installed
    // when the test starts.
    VideoBackend* before = VideoBackend::Current();
    {
        FfmpegVideo backend;
        EXPECT_EQ(VideoBackend::Current(), &backend);
        auto stream = backend.Open((folder / "tutorial.mp4").string());
        stream->Prepare();
        EXPECT_EQ(stream->FrameCount(), static_cast<std::uint64_t>(kFrames));
    }
    EXPECT_EQ(VideoBackend::Current(), before);
}

TEST_F(FfmpegVideoTest, TheWindowDrawsThePlayingFrameOverTheVideoSurface) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    DesktopOptions options = DesktopOptions::Offscreen(320, 180);
    auto made = DesktopPlatform::Create(options);
    ASSERT_TRUE(made) << made.error();
    DesktopPlatform& platform = **made;
    Engine& engine = platform.engine();
    const std::string file = (folder / "tutorial.mp4").string();
    // The lambda takes a copy of the path, so it does not depend on this function's variables when
    // the scene is built.
    engine.LoadScene(engine.Scenes().Register("Video", [file](Scene& scene) {
        scene.CreateObject("Main Camera")->AddComponent<Camera>();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
        GameObject* surface = scene.CreateObject("Video Surface", canvas);
        surface->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
        surface->AddComponent<Image>();
        auto& player = surface->AddComponent<VideoPlayer>();
        player.SetURL(file);
        player.Play();
    }));
    // Runs one engine frame and returns the colour in the middle of the window. Every call
    // therefore also moves the video on. The index uses the framebuffer's real size, which can
    // differ from the 320 x 180 asked for.
    auto centre = [&] {
        platform.KeepFramePixels(true);
        EXPECT_TRUE(platform.RunFrame());
        std::vector<std::uint8_t> pixels = platform.renderer().ReadPixels(platform.FramebufferWidth(), platform.FramebufferHeight());
        std::size_t i = (static_cast<std::size_t>(platform.FramebufferHeight() / 2) * static_cast<std::size_t>(platform.FramebufferWidth()) +
                         static_cast<std::size_t>(platform.FramebufferWidth() / 2)) * 4;
        return Rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    Rgb first = centre();
    EXPECT_NEAR(first.r, ColourOf(0).r, 8);
    EXPECT_NEAR(first.g, ColourOf(0).g, 8);
    // With the frame run by each centre() call this makes 32 frames, or about 0.53 seconds. Frame
    // 5 is on show from 0.5 to 0.6, so a frame more or less does no harm.
    for (int i = 0; i < 30; ++i) platform.RunFrame();
    Rgb later = centre();
    // Half a second in at 60 frames a second: the video's frame 5.
    EXPECT_NEAR(later.r, ColourOf(5).r, 8);
    EXPECT_NEAR(later.g, ColourOf(5).g, 8);
}

// Videos with a sound track, played on OpenAL Soft's null output: it mixes in real time without
// a sound card, so the voice plays and pauses as on a real device.
class FfmpegVideoSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("zimbly-video-sound-" + std::to_string(getpid()));
        fs::create_directories(folder);
        VideoEncoderOptions options;
        options.width = 64;
        options.height = 48;
        options.framesPerSecond = 10;
        auto encoder = FfmpegEncoder::Create(folder / "lesson.mp4", options);
        ASSERT_TRUE(encoder) << encoder.error();
        std::vector<std::uint8_t> rgba(64 * 48 * 4, 200);
        // 4410 samples at 44100 a second last 0.1 seconds, the time of one picture, so sound and
        // pictures both end at 3 seconds. The 440 Hz tone fits exactly 44 waves into the block, so
        // repeated blocks join without a jump.
        std::vector<float> tone(4410);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 44100));
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE((*encoder)->AddFrame(rgba.data()));
            ASSERT_TRUE((*encoder)->AddAudio(tone.data(), tone.size()));
        }
        ASSERT_TRUE((*encoder)->Finish());
        EncodeTestVideo(folder / "silent.mp4", false);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    void SetUp() override {
        // Has to be set before the device is created, because OpenAL Soft reads it when it starts
        // up.
        setenv("ALSOFT_DRIVERS", "null", 1);
        audio = OpenAlAudio::Create();
        // A skip here leaves out the test body, but TearDown still runs and then resets an empty
        // pointer, which is harmless.
        if (!audio) GTEST_SKIP() << "OpenAL has no null output here";
    }
    void TearDown() override {
        audio.reset();
        unsetenv("ALSOFT_DRIVERS");
    }

    static inline fs::path folder;
    // Owns the output; the streams get a plain pointer to it. They are locals of the test body and
    // so are gone before TearDown destroys it.
    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(FfmpegVideoSoundTest, TheSoundFollowsThePicturesThroughPlayPauseSeekAndStalls) {
    FfmpegVideoStream video((folder / "lesson.mp4").string(), audio.get());
    video.Prepare();
    ASSERT_TRUE(video.IsPrepared());
    ASSERT_TRUE(video.HasSound());
    EXPECT_EQ(video.FrameCount(), 30u);
    EXPECT_FALSE(video.SoundPlaying()) << "nothing sounds before the video plays";

    // The device mixes in real time, in short periods: positions are good to a tenth of a second.
    ASSERT_TRUE(video.Advance(0.3, false));
    EXPECT_TRUE(video.SoundPlaying());
    EXPECT_NEAR(video.SoundPosition(), 0.3, 0.1) << "the sound starts at the picture's time";
    // Pause stops the sound at once, and no separate call resumes it: the next Advance does.
    video.Pause();
    EXPECT_FALSE(video.SoundPlaying());
    ASSERT_TRUE(video.Advance(0.1, false));
    EXPECT_TRUE(video.SoundPlaying()) << "playing on continues the sound";

    video.Seek(20);
    EXPECT_EQ(video.Frame(), 20);
    EXPECT_FALSE(video.SoundPlaying()) << "a seek drops the sound queued for before it";
    // Frame 20 at ten a second is 2.0 seconds. Nothing is being mixed at this moment, so the
    // position can be checked far more tightly than during playback.
    EXPECT_NEAR(video.SoundPosition(), 2.0, 1e-6);
    ASSERT_TRUE(video.Advance(0.1, false));
    EXPECT_TRUE(video.SoundPlaying());
    EXPECT_NEAR(video.SoundPosition(), 2.1, 0.1);

    // A long frame (the game stalled): the sound jumps to where the pictures are.
    ASSERT_TRUE(video.Advance(0.5, false));
    EXPECT_NEAR(video.SoundPosition(), 2.6, 0.1);
    // The pictures stand at 2.6 seconds, so one more second passes the end at 3.0 and the last
    // frame, 29, stays.
    EXPECT_FALSE(video.Advance(1, false));
    EXPECT_EQ(video.Frame(), 29);
    video.Seek(0);
    ASSERT_TRUE(video.Advance(0.3, false));
    EXPECT_NEAR(video.SoundPosition(), 0.3, 0.1) << "a finished video plays its sound again from the start";
}

TEST_F(FfmpegVideoSoundTest, WithoutADeviceOrASoundTrackTheVideoPlaysSilently) {
    LogCapture log;
    // No audio output is passed here, although the file has a sound track; the next stream has the
    // output but a file without a track.
    FfmpegVideoStream noDevice((folder / "lesson.mp4").string());
    FfmpegVideoStream noTrack((folder / "silent.mp4").string(), audio.get());
    for (FfmpegVideoStream* video : {&noDevice, &noTrack}) {
        video->Prepare();
        ASSERT_TRUE(video->IsPrepared());
        EXPECT_FALSE(video->HasSound());
        // 0.25 seconds lies in frame 2 for both videos, so the pictures keep time without any
        // sound to follow.
        EXPECT_TRUE(video->Advance(0.25, false));
        EXPECT_FALSE(video->SoundPlaying());
        EXPECT_EQ(video->SoundPosition(), 0);
    }
    EXPECT_EQ(noDevice.Frame(), 2);
    EXPECT_EQ(noTrack.Frame(), 2);
    EXPECT_EQ(log.CountLevel(Log::Level::Warning), 0) << "a video without sound is no fault";
}

TEST_F(FfmpegVideoSoundTest, ABackendGivesItsStreamsTheSoundOutput) {
    FfmpegVideo backend(audio.get());
    auto stream = backend.Open((folder / "lesson.mp4").string());
    stream->Prepare();
    // Open returns the general stream type, so the cast is needed to ask about sound.
    auto* video = dynamic_cast<FfmpegVideoStream*>(stream.get());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->HasSound());
}

}  // namespace
}  // namespace zimbly
