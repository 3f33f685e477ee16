/*
 * Runs PrepareSamplerCourse on a headless engine and checks the game state it leaves: a
 * GameManager and a SoundPlayer reached through their static instances, with the chosen course
 * loaded. One test follows that state through a scene change and a second course; the other puts
 * an unreadable save file in the way and expects a failed Status. SetUp switches to a temporary
 * data folder first, so the save path the second test writes to lies there.
 */
#include "scenes/SamplerCourseStart.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game_state/GameManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zimbly {
namespace {

using Course = SamplerChooseCourse::Course;

class SamplerCourseStartTest : public ::testing::Test {
protected:
    void SetUp() override { platform.UseTemporaryDataFolder(); }
    Engine& engine() { return platform.engine(); }

    HeadlessPlatform platform;
};

TEST_F(SamplerCourseStartTest, TheCourseIsLoadedAsItsButtonLoadsItAndOneGameStateOutlivesTheScenes) {
    ASSERT_TRUE(PrepareSamplerCourse(engine(), Course::Easy).ok());
    GameManager* manager = GameManager::instance.Get();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(SoundPlayer::instance);
    EXPECT_TRUE(manager->isSamplerVersion);
    EXPECT_TRUE(manager->isLoggedIn);
    EXPECT_TRUE(manager->hasProgressLoaded);
    EXPECT_EQ(manager->courseName, "easy");
    EXPECT_FALSE(manager->LevelProgressList().empty());
    EXPECT_FALSE(manager->TopicData().empty());

    engine().Scenes().Register("Next", [](Scene&) {});
    engine().LoadScene("Next");
    platform.StepFrames(2);
    // The raw pointer from before the scene change is read again further down, which is valid only
    // while this same GameManager lives on.
    EXPECT_EQ(GameManager::instance.Get(), manager);
    EXPECT_FALSE(engine().Find("Course")) << "the stand-in course button is gone";

    // Another course later (the recorder's second start, a test's next level) reuses the game state.
    ASSERT_TRUE(PrepareSamplerCourse(engine(), Course::Hard).ok());
    EXPECT_EQ(engine().FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(engine().FindObjectsOfType<SoundPlayer>().size(), 1u);
    EXPECT_EQ(manager->courseName, "hard");
}

TEST_F(SamplerCourseStartTest, ADamagedSaveFileFailsAndLeavesTheCourseUnloaded) {
    std::ofstream(GameManager::SaveFilePath("easy"), std::ios::binary) << "not a save file";
    Status started = PrepareSamplerCourse(engine(), Course::Easy);
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
    ASSERT_TRUE(GameManager::instance);
    // The manager exists even after a failed start, so its presence proves nothing; the Status or
    // hasProgressLoaded tells whether a course is in place.
    EXPECT_FALSE(GameManager::instance->hasProgressLoaded);
}

}  // namespace
}  // namespace zimbly
