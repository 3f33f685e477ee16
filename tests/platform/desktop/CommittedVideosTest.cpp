// The tutorial videos the game ships, opened by the desktop's own decoder: each one is whole,
// short and the size the player expects, and a copy that was damaged on its way to a classroom
// is reported instead of crashing the game.
#include "platform/desktop/FfmpegVideo.h"

#include "engine/Log.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

const fs::path kVideos = fs::path(ZIMBLY_SOURCE_DIR) / "content" / "video";

std::vector<fs::path> CommittedVideos() {
    std::vector<fs::path> videos;
    if (!fs::is_directory(kVideos)) return videos;
    for (const auto& entry : fs::directory_iterator(kVideos)) {
        if (entry.path().extension() == ".mp4") videos.push_back(entry.path());
    }
    std::sort(videos.begin(), videos.end());
    return videos;
}

std::string Messages(const LogCapture& log) {
    std::string text;
    for (const Log::Entry& entry : log.Entries()) text += entry.message + "\n";
    return text;
}

// The length in seconds of the file's sound track, or a negative number when it has none.
double SoundSeconds(const fs::path& file) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return -1;
    double seconds = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->duration > 0) {
                seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            }
        }
    }
    avformat_close_input(&format);
    return seconds;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommittedVideosTest, EachVideoOpensWithItsLengthFrameCountAndPictureSize) {
    std::vector<fs::path> videos = CommittedVideos();
    ASSERT_FALSE(videos.empty()) << "no videos in " << kVideos;
    for (const fs::path& file : videos) {
        SCOPED_TRACE(file.filename().string());
        LogCapture log;
        FfmpegVideoStream video(file.string());
        video.Prepare();
        ASSERT_TRUE(video.IsPrepared()) << Messages(log);
        EXPECT_NEAR(video.FramesPerSecond(), 30, 0.01);
        EXPECT_GT(video.DurationSeconds(), 5);
        EXPECT_LT(video.DurationSeconds(), 40);
        EXPECT_LT(fs::file_size(file), 2'000'000u);
        EXPECT_NEAR(static_cast<double>(video.FrameCount()), video.DurationSeconds() * 30, 2);
        ASSERT_NE(video.Picture(), nullptr);
        EXPECT_EQ(video.Picture()->width, 1280);
        EXPECT_EQ(video.Picture()->height, 720);

        // The game's sounds come with the pictures, and end with them.
        EXPECT_NEAR(SoundSeconds(file), video.DurationSeconds(), 0.05) << "a sound track as long as the video";

        // The last frames decode: the player moves the course on at frame count - 2.
        const auto last = static_cast<std::int64_t>(video.FrameCount()) - 1;
        video.Seek(last - 1);
        EXPECT_EQ(video.Frame(), last - 1);
        EXPECT_FALSE(log.Contains("could not")) << Messages(log);
    }
}

TEST(CommittedVideosTest, ACutShortOrGarbledCopyIsReportedAndNeverCrashes) {
    std::vector<fs::path> videos = CommittedVideos();
    ASSERT_FALSE(videos.empty());
    const std::string whole = ReadAll(videos.front());
    const fs::path folder = fs::temp_directory_path() / ("zimbly-damaged-videos-" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::string garbled = whole;
    for (std::size_t i = garbled.size() / 3; i < garbled.size(); i += 97) garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
    struct Case {
        const char* name;
        std::string bytes;
        bool mayOpen;  // the index sits at the front, so a copy with it still opens
    };
    const std::vector<Case> cases = {
        {"header only", whole.substr(0, 600), false},
        {"half", whole.substr(0, whole.size() / 2), true},
        {"garbled", garbled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "damaged-video.mp4";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        LogCapture log;
        FfmpegVideoStream video(file.string());
        video.Prepare();
        if (!video.IsPrepared()) {
            EXPECT_TRUE(log.Contains("damaged-video.mp4")) << "named in the log: " << Messages(log);
            continue;
        }
        ASSERT_TRUE(c.mayOpen) << "a copy without its frames should not open";
        // Played to its end (or to where its data breaks off) and sought about: never a crash.
        int steps = 0;
        while (video.Advance(0.5, false) && steps < 200) ++steps;
        EXPECT_LT(steps, 200) << "the damaged video ends";
        video.Seek(static_cast<std::int64_t>(video.FrameCount()) - 1);
        video.Seek(0);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zimbly
