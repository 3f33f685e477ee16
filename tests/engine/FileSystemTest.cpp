#include "engine/FileSystem.h"

#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    fs::path folder = platform.UseTemporaryDataFolder();
    fs::path save = folder / "easy.save";

    // Every name in the folder, to show that no temporary file was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileSystemTest, WriteFileAtomicCreatesAndReplacesWholeFiles) {
    const std::string binary("first\0second\xff", 13);  // 5 + 1 + 6 + 1 bytes
    ASSERT_TRUE(WriteFileAtomic(save, binary).ok());
    EXPECT_EQ(*ReadFile(save), binary);
    ASSERT_TRUE(WriteFileAtomic(save, "new").ok());
    EXPECT_EQ(*ReadFile(save), "new");
    ASSERT_TRUE(WriteFileAtomic(save, "").ok());
    EXPECT_EQ(*ReadFile(save), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"easy.save"});
    // Save files are private to their owner.
    EXPECT_EQ(fs::status(save).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The browser copies each written file to lasting storage in the hook; a copy that cannot even
// start is a failed save.
TEST_F(FileSystemTest, TheWriteHookSeesTheFileInPlaceAndItsFailureIsTheWrites) {
    std::vector<std::string> seen;
    FileWriteHook previous = SetFileWriteHook([&](const fs::path& written) -> Status {
        Result<std::string> read = ReadFile(written);
        seen.push_back(read ? *read : "(missing)");
        return seen.size() == 1 ? Success() : Status::Failure("storage closed");
    });
    EXPECT_TRUE(WriteFileAtomic(save, "one").ok());
    const Status second = WriteFileAtomic(save, "two");
    SetFileWriteHook(previous);
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "storage closed");
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(WriteFileAtomic(save, "three").ok()) << "the hook is gone again";
}

TEST_F(FileSystemTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    ASSERT_TRUE(WriteFileAtomic(save, "old progress").ok());

    // The write itself fails: the process may write at most 4 bytes to any file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit tiny = original;
    tiny.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    Status tooBig = WriteFileAtomic(save, "new progress that does not fit");
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(tooBig.ok());
    EXPECT_NE(tooBig.error().find("easy.save"), std::string::npos) << tooBig.error();
    EXPECT_EQ(*ReadFile(save), "old progress");
    EXPECT_EQ(Names(), std::vector<std::string>{"easy.save"});

    // The rename fails: a folder stands where the file should go.
    fs::create_directory(folder / "blocked");
    fs::create_directory(folder / "blocked" / "inside");
    EXPECT_FALSE(WriteFileAtomic(folder / "blocked", "x").ok());
    EXPECT_TRUE(fs::is_directory(folder / "blocked" / "inside"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"blocked", "easy.save"}));

    // The folder does not exist.
    EXPECT_FALSE(WriteFileAtomic(folder / "missing" / "file", "x").ok());
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(FileSystemTest, AReadOnlyFolderRefusesTheWriteAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_TRUE(WriteFileAtomic(save, "old").ok());
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Status result = WriteFileAtomic(save, "new");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(*ReadFile(save), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"easy.save"});
}

TEST_F(FileSystemTest, ReadExistsAndDelete) {
    Result<std::string> missing = ReadFile(folder / "none.save");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("none.save"), std::string::npos);
    EXPECT_FALSE(FileExists(folder / "none.save"));
    EXPECT_TRUE(DeleteFile(folder / "none.save").ok());

    ASSERT_TRUE(WriteFileAtomic(save, "x").ok());
    EXPECT_TRUE(FileExists(save));
    EXPECT_FALSE(FileExists(folder));  // a folder is not a file
    EXPECT_TRUE(DeleteFile(save).ok());
    EXPECT_FALSE(FileExists(save));
    EXPECT_FALSE(ReadFile(folder).ok());
}

TEST_F(FileSystemTest, ReadFileRefusesAFileLongerThanAllowedWithoutReadingItWhole) {
    ASSERT_TRUE(WriteFileAtomic(save, "0123456789").ok());
    EXPECT_EQ(*ReadFile(save, 10), "0123456789");
    Result<std::string> over = ReadFile(save, 9);
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error().find(save.string()), std::string::npos) << over.error();
    EXPECT_NE(over.error().find("larger than the 9 bytes"), std::string::npos) << over.error();
    // A source that states no size and never ends is cut off, with the caller's limit or without.
    EXPECT_FALSE(ReadFile("/dev/zero", 100).ok());
    EXPECT_FALSE(ReadFile("/dev/zero").ok());
}

}  // namespace
}  // namespace zimbly
