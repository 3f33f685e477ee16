#include "engine/Settings.h"

#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <optional>

namespace zimbly {
namespace {

using namespace std::string_literals;

class SettingsTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    std::filesystem::path folder = platform.UseTemporaryDataFolder();

    // Forgets what is in memory and reads the file again, as a new run of the game would.
    void Reload() { Settings::Reload(); }
};

TEST_F(SettingsTest, AwkwardKeysAndValuesSurviveSaveAndLoad) {
    const std::pair<std::string, std::string> cases[] = {
        {"level", "12"},
        {"a=b", "c=d"},
        {"back\\slash", "\\n is not a newline"},
        {"lines", "one\ntwo\r\nthree"},
        {"controls", "tab\tbell\x07nul\0end"s},
        {"utf-8", "café 🐱 Ünïcödé"},
        {"", "empty key"},
        {"empty value", ""},
        {" spaces ", "  kept  "},
        {"\\x41", "\\x4"},
    };
    for (const auto& [key, value] : cases) Settings::SetString(key, value);
    ASSERT_TRUE(Settings::Save().ok());

    Reload();
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(Settings::HasKey(key)) << key;
        EXPECT_EQ(Settings::GetString(key), value) << key;
    }
    // One line per entry: nothing in a key or value breaks a line.
    std::string text = *ReadFile(folder / "settings.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::size(cases));
}

TEST_F(SettingsTest, NumbersAndDefaults) {
    Settings::SetInt("level", -42);
    Settings::SetFloat("volume", 0.1f);
    Settings::SetString("name", "not a number");
    ASSERT_TRUE(Settings::Save().ok());
    Reload();
    EXPECT_EQ(Settings::GetInt("level", 1), -42);
    EXPECT_EQ(Settings::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Settings::GetInt("name", 5), 5);
    EXPECT_EQ(Settings::GetFloat("name", 2.5f), 2.5f);
    EXPECT_EQ(Settings::GetInt("missing", 3), 3);
    EXPECT_EQ(Settings::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(Settings::GetInt("volume", 9), 9);  // "0.1" is not a whole number

    Settings::DeleteKey("level");
    EXPECT_FALSE(Settings::HasKey("level"));
    Settings::DeleteAll();
    EXPECT_FALSE(Settings::HasKey("volume"));
}

TEST_F(SettingsTest, CorruptLinesAreLoggedWithTheirNumberAndSkipped) {
    ASSERT_TRUE(WriteFileAtomic(folder / "settings.txt",
                                "level=7\n"
                                "a line without the separator\n"
                                "bad\\qescape=1\n"
                                "cut=\\x4\n"
                                "\n"
                                "windows=yes\r\n"
                                "last=\\x41\\=")
                    .ok());
    Reload();
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("level"), 7);
    EXPECT_EQ(Settings::GetString("windows"), "yes");
    EXPECT_EQ(Settings::GetString("last"), "A=");
    EXPECT_FALSE(Settings::HasKey("cut"));
    EXPECT_TRUE(log.Contains("settings.txt line 2"));
    EXPECT_TRUE(log.Contains("settings.txt line 3"));
    EXPECT_TRUE(log.Contains("settings.txt line 4"));
    EXPECT_EQ(log.CountLevel(Log::Level::Warning), 3);
}

TEST_F(SettingsTest, AFileFarLongerThanTheSettingsIsNotRead) {
    ASSERT_TRUE(WriteFileAtomic(folder / "settings.txt", "level=7\n" + std::string(1 << 20, '#')).ok());
    Reload();
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("level", 1), 1);
    EXPECT_TRUE(log.Contains("larger than")) << (log.Entries().empty() ? "" : log.Entries()[0].message);
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
}

TEST_F(SettingsTest, ChangesStayInMemoryUntilSavedAndEachDataFolderHasItsOwn) {
    Settings::SetInt("level", 3);
    EXPECT_FALSE(FileExists(folder / "settings.txt"));
    Reload();
    EXPECT_FALSE(Settings::HasKey("level"));

    Settings::SetInt("level", 4);
    ASSERT_TRUE(Settings::Save().ok());
    {
        HeadlessPlatform other;
        other.UseTemporaryDataFolder();
        EXPECT_FALSE(Settings::HasKey("level"));
    }
    EXPECT_EQ(DataFolder::Path(), folder);
    EXPECT_EQ(Settings::GetInt("level"), 4);
}

// The settings file on a disk with no room left, mounted for the test (root only).
class SettingsFullDiskTest : public SettingsTest {
protected:
    void SetUp() override {
        disk.emplace();
        if (!disk->Mounted()) GTEST_SKIP() << disk->WhyNot();
        DataFolder::SetOverride(disk->Path());
    }
    void TearDown() override { disk.reset(); }
    std::optional<testing::SmallDisk> disk;
};

TEST_F(SettingsFullDiskTest, ASaveOnAFullDiskFailsKeepingTheOldFileAndTheValuesThenSavesWhenRoomReturns) {
    ASSERT_EQ(Settings::FilePath().parent_path(), disk->Path());
    Settings::SetString("name", "ada");
    ASSERT_TRUE(Settings::Save().ok());
    const std::string before = *ReadFile(Settings::FilePath());

    ASSERT_TRUE(disk->Fill());
    Settings::SetString("name", "grace");
    Status saved = Settings::Save();
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find("settings.txt"), std::string::npos) << saved.error();
    EXPECT_EQ(*ReadFile(Settings::FilePath()), before);
    EXPECT_EQ(disk->FileCount(), 1u) << "a half-written file was left behind";
    EXPECT_EQ(Settings::GetString("name"), "grace");

    disk->Free();
    ASSERT_TRUE(Settings::Save().ok());
    Reload();
    EXPECT_EQ(Settings::GetString("name"), "grace");
}

}  // namespace
}  // namespace zimbly
