#include "sound/SoundPlayer.h"

#include "engine/Engine.h"
#include "game_state/Loader.h"
#include "game_state/GameManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundClips.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zimbly {
namespace {

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RegisterLoaderTemplates(platform.engine());
        platform.engine().Scenes().Register("A", [](Scene& s) { s.CreateObject("Loader")->AddComponent<Loader>(); });
        platform.engine().Scenes().Register("B", [](Scene& s) {
            s.CreateObject("Loader")->AddComponent<Loader>();
            // This scene's own player must give way to the first one.
            GameObject* own = s.CreateObject("Own sound player");
            own->AddComponent<AudioSource>();
            own->AddComponent<SoundPlayer>();
        });
        platform.engine().LoadScene("A");
        platform.Step();
    }
    HeadlessPlatform platform;
};

TEST_F(SoundPlayerTest, CuesOverlapInOneFrame) {
    SoundPlayer::PlayCollectCoin();
    SoundPlayer::PlayCollectCoin();
    SoundPlayer::PlayTeleporter();
    const auto& plays = platform.audio().Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(platform.audio().Count("collectCoin"), 2);
    EXPECT_EQ(plays[2].clipName, "teleporter");
    EXPECT_FLOAT_EQ(plays[2].volume, 0.3f);
    EXPECT_EQ(plays[0].frame, plays[2].frame);
}

TEST_F(SoundPlayerTest, EveryCuePlaysItsClip) {
    struct Case {
        void (*cue)();
        const char* clip;
    };
    const Case cases[] = {
        {SoundPlayer::PlayClickButton, "runCommand"},   {SoundPlayer::PlayRunCommand, "runCommand"},
        {SoundPlayer::PlayAddCommand, "addCommand"},    {SoundPlayer::PlayRemoveCommand, "removeCommand"},
        {SoundPlayer::PlayErrorCommand, "errorCommand"}, {SoundPlayer::PlayMoveRobot, "robotMove"},
        {SoundPlayer::PlayCollectCoin, "collectCoin"},  {SoundPlayer::PlayCollectDiamond, "collectDiamond"},
        {SoundPlayer::PlayCollectError, "collectError"}, {SoundPlayer::PlayTeleporter, "teleporter"},
        {SoundPlayer::PlayLevelComplete, "levelComplete"}, {SoundPlayer::PlayLevelComplete1Star, "levelComplete1Star"},
        {SoundPlayer::Play1Star, "oneStar"},            {SoundPlayer::Play2Star, "twoStar"},
        {SoundPlayer::Play3Star, "threeStar"},          {SoundPlayer::PlayLevelReset, "levelReset"},
        {SoundPlayer::PlayLevelReload, "levelReload"},
    };
    for (const Case& c : cases) {
        platform.audio().Clear();
        c.cue();
        ASSERT_EQ(platform.audio().Plays().size(), 1u) << c.clip;
        EXPECT_EQ(platform.audio().Plays()[0].clipName, c.clip);
    }
}

TEST_F(SoundPlayerTest, ALaterScenesPlayerGivesWayToTheFirst) {
    SoundPlayer* first = SoundPlayer::instance.Get();
    platform.engine().LoadScene("B");
    platform.StepFrames(2);
    EXPECT_EQ(SoundPlayer::instance.Get(), first);
    EXPECT_EQ(platform.engine().FindObjectsOfType<SoundPlayer>().size(), 1u);
    SoundPlayer::PlayAddCommand();
    EXPECT_EQ(platform.audio().Count("addCommand"), 1);
}

TEST_F(SoundPlayerTest, InactivePlayerIsSilent) {
    SoundPlayer::isActive = false;
    SoundPlayer::PlayCollectCoin();
    SoundPlayer::isActive = true;
    EXPECT_TRUE(platform.audio().Plays().empty());
}

TEST(SoundClipsTest, EveryClipIsShortSoftAndNotSilent) {
    for (const std::string& name : AllClipNames()) {
        AudioClip clip = SynthesiseClip(name);
        ASSERT_FALSE(clip.samples.empty()) << name;
        EXPECT_LE(clip.Length(), 1.0f) << name;
        float peak = 0;
        for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 0.71f) << name;
        // Starts and ends near silence, so it never clicks.
        EXPECT_LT(std::fabs(clip.samples.front()), 0.01f) << name;
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f) << name;
    }
}

}  // namespace
}  // namespace zimbly
