#include "engine/video/VideoPlayer.h"

#include "engine/Log.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        video.lengthSeconds = 2;
        video.framesPerSecond = 30;
        platform.engine().Scenes().Register("Video", [](Scene& scene) { scene.CreateObject("Surface")->AddComponent<VideoPlayer>(); });
        platform.engine().LoadScene("Video");
        platform.Step();
        player = platform.engine().Find("Surface")->GetComponent<VideoPlayer>();
    }
    HeadlessVideo video;
    HeadlessPlatform platform;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, AnyFilePlaysForTheSetLengthWithTheClock) {
    player->SetURL("content/video/anything.mp4");
    player->Prepare();
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->FrameCount(), 60u);
    player->Play();
    platform.RunSeconds(1);
    EXPECT_NEAR(static_cast<double>(player->Frame()), 30, 1);
    platform.RunSeconds(1.5f);
    EXPECT_EQ(player->Frame(), 59);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(video.Opened(), (std::vector<std::string>{"content/video/anything.mp4"}));

    player->SetFrame(10);
    EXPECT_EQ(player->Frame(), 10);
    player->isLooping = true;
    player->Play();
    platform.RunSeconds(2);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_NEAR(static_cast<double>(player->Frame()), 10, 2);  // round once, and on
}

TEST_F(VideoPlayerTest, AVideoAskedToPlayEarlyPlaysOnceItIsPrepared) {
    video.prepareSeconds = 0.5f;
    player->SetURL("late.mp4");
    player->Play();
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->FrameCount(), 0u);
    platform.RunSeconds(0.4f);
    EXPECT_EQ(player->Frame(), 0);
    platform.RunSeconds(0.6f);
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_GT(player->Frame(), 5);
}

TEST_F(VideoPlayerTest, AMissingFileOrBackendNeverPrepares) {
    video.missingFiles = {"gone.mp4"};
    player->SetURL("content/video/gone.mp4");
    player->Play();
    platform.RunSeconds(1);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->FrameCount(), 0u);
    EXPECT_EQ(player->Frame(), 0);

    VideoBackend* installed = VideoBackend::Install(nullptr);
    LogCapture log;
    player->SetURL("other.mp4");
    player->Play();
    platform.Step();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(log.Contains("there is no video backend to play other.mp4"));
    VideoBackend::Install(installed);
}

// A backend whose streams count how often the player tells them it stopped moving them on,
// which is when a video's own sound must wait.
class PauseCountingVideo : public VideoBackend {
public:
    PauseCountingVideo() { previous = VideoBackend::Install(this); }
    ~PauseCountingVideo() override { VideoBackend::Install(previous); }

    std::unique_ptr<VideoStream> Open(const std::string&) override { return std::make_unique<Stream>(pauses); }
    int pauses = 0;

private:
    struct Stream : VideoStream {
        explicit Stream(int& pauses) : pauses(pauses) {}
        void Prepare() override {}
        bool IsPrepared() const override { return true; }
        std::uint64_t FrameCount() const override { return 100; }
        std::int64_t Frame() const override { return 0; }
        void Seek(std::int64_t) override {}
        bool Advance(double, bool) override { return true; }
        void Pause() override { ++pauses; }
        int& pauses;
    };
    VideoBackend* previous = nullptr;
};

TEST(VideoPlayerPauseTest, TheStreamHearsOfEveryPauseAndOfThePlayerBeingHidden) {
    PauseCountingVideo video;
    HeadlessPlatform platform;
    platform.engine().Scenes().Register("Video", [](Scene& scene) { scene.CreateObject("Surface")->AddComponent<VideoPlayer>(); });
    platform.engine().LoadScene("Video");
    platform.Step();
    GameObject* surface = platform.engine().Find("Surface");
    VideoPlayer& player = *surface->GetComponent<VideoPlayer>();
    player.SetURL("lesson.mp4");
    player.Play();
    platform.RunSeconds(0.5f);
    EXPECT_EQ(video.pauses, 0);
    player.Pause();
    EXPECT_EQ(video.pauses, 1);
    player.Play();
    platform.Step();
    surface->SetActive(false);
    EXPECT_EQ(video.pauses, 2);
}

}  // namespace
}  // namespace zimbly
