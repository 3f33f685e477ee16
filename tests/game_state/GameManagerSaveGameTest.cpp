#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "game_state/SamplerSaveFile.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zimbly {
namespace {

class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        platform.engine().ActiveScene().CreateObject("GameManager")->AddComponent<GameManager>();
    }
    GameManager& manager() { return *GameManager::instance; }
    void LoadEasyTable() {
        manager().LevelProgressList().clear();
        ProcessLevelData(SamplerLevelData::courseEasy, manager().LevelProgressList());
    }
    HeadlessPlatform platform;
};

TEST_F(SaveGameTest, SavedLevelsComeBackAndCoursesAreKeptApart) {
    LogCapture log;
    auto none = manager().LoadGame("easy");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(log.Contains("No game saved!"));

    LoadEasyTable();
    manager().LevelProgressList()[2]->Score = 200;
    manager().LevelProgressList()[2]->PlayerSolution = "Program=W,1,W,1,W,1-Function=";
    manager().SetLevelIndex(2);
    ASSERT_TRUE(manager().SaveGame().ok());
    EXPECT_TRUE(log.Contains("Game Saved"));

    auto hard = manager().LoadGame("hard");
    ASSERT_TRUE(hard.ok());
    EXPECT_FALSE(hard->has_value());

    auto easy = manager().LoadGame("easy");
    ASSERT_TRUE(easy.ok());
    ASSERT_TRUE(easy->has_value());
    EXPECT_TRUE(log.Contains("Found saved game"));
    EXPECT_TRUE(log.Contains("Game Loaded"));
    EXPECT_EQ(manager().courseName, "easy");
    const SamplerSave& save = **easy;
    ASSERT_EQ(save.progressList.size(), 25u);
    EXPECT_EQ(save.levelIndex, 2);
    EXPECT_EQ(save.progressList[2]->Score, 200);
    EXPECT_EQ(*save.progressList[2], *manager().LevelProgressList()[2]);
}

TEST_F(SaveGameTest, ADamagedFileIsAnErrorAndStaysOnDisk) {
    LoadEasyTable();
    manager().courseName = "easy";
    ASSERT_TRUE(manager().SaveGame().ok());
    const auto path = GameManager::SaveFilePath("easy");
    std::string bytes = *ReadFile(path);
    ASSERT_TRUE(WriteFileAtomic(path, bytes.substr(0, bytes.size() / 2)).ok());
    LogCapture log;
    auto loaded = manager().LoadGame("easy");
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
    EXPECT_TRUE(FileExists(path));
}

TEST_F(SaveGameTest, AFileFarLongerThanASaveIsRefusedUnreadAndStaysOnDisk) {
    const auto path = GameManager::SaveFilePath("easy");
    ASSERT_TRUE(WriteFileAtomic(path, std::string(samplerSaveMaxBytes + 1, 'x')).ok());
    LogCapture log;
    auto loaded = manager().LoadGame("easy");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("larger than"), std::string::npos) << loaded.error();
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
    EXPECT_EQ(std::filesystem::file_size(path), samplerSaveMaxBytes + 1);
}

TEST_F(SaveGameTest, DeleteRemovesOnlyThatCourse) {
    LoadEasyTable();
    for (const char* course : {"easy", "hard"}) {
        manager().courseName = course;
        ASSERT_TRUE(manager().SaveGame().ok());
    }
    LogCapture log;
    manager().DeleteSaveGame("easy");
    EXPECT_FALSE(FileExists(GameManager::SaveFilePath("easy")));
    EXPECT_TRUE(FileExists(GameManager::SaveFilePath("hard")));
    EXPECT_TRUE(log.Contains("Deleted: "));
    log.Clear();
    manager().DeleteSaveGame("easy");
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains("File to delete... "));
}

TEST_F(SaveGameTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    LoadEasyTable();
    manager().courseName = "easy";
    ASSERT_TRUE(manager().SaveGame().ok());
    const auto path = GameManager::SaveFilePath("easy");
    std::string before = *ReadFile(path);
    // A folder where the save file should be cannot be replaced by a file.
    manager().courseName = "blocked";
    std::filesystem::create_directories(GameManager::SaveFilePath("blocked") / "x");
    LogCapture log;
    EXPECT_FALSE(manager().SaveGame().ok());
    EXPECT_FALSE(log.Contains("Game Saved"));
    EXPECT_EQ(*ReadFile(path), before);
}

}  // namespace
}  // namespace zimbly
