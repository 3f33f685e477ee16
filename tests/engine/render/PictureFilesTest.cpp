/*
 * Checks the registry that maps picture names to file paths, using a temporary folder of dummy
 * files. The registry is static and shared by the whole process, so the fixture clears it before
 * and after each test along with making and removing the folder.
 */
#include "engine/render/PictureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PictureFiles::Clear();
        fs::create_directories(folder);
    }
    void TearDown() override {
        PictureFiles::Clear();
        fs::remove_all(folder);
    }
    // The content is one letter, not a PNG, so registration must go by file name alone. A
    // subfolder has to exist before a file is touched in it.
    void Touch(const fs::path& file) { std::ofstream(folder / file) << "x"; }

    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("zimbly-picture-files-" + std::to_string(getpid()));
};

TEST_F(PictureFilesTest, AFolderRegistersItsPngFilesByTheirNames) {
    Touch("sampler-intro-walking-tn.png");
    Touch("Capitals-TN.PNG");
    Touch("notes.txt");
    Touch("clip.mp4");
    fs::create_directories(folder / "inner");
    Touch("inner/deeper-tn.png");
    // A folder with a picture's name is no picture.
    fs::create_directories(folder / "folder.png");

    EXPECT_EQ(PictureFiles::RegisterFolder(folder), 2);
    // The ending is matched in either case, while the name keeps its own capitals.
    EXPECT_EQ(PictureFiles::Names(), (std::vector<std::string>{"Capitals-TN", "sampler-intro-walking-tn"}));
    EXPECT_EQ(PictureFiles::Find("sampler-intro-walking-tn"), folder / "sampler-intro-walking-tn.png");
    // Names are compared exactly, as sprite names are.
    EXPECT_FALSE(PictureFiles::Find("capitals-tn"));
    EXPECT_FALSE(PictureFiles::Find("deeper-tn"));
    EXPECT_FALSE(PictureFiles::Find("sampler-intro-walking-tn.png"));
}

TEST_F(PictureFilesTest, AMissingFolderRegistersNothingAndANameCanBeMoved) {
    EXPECT_EQ(PictureFiles::RegisterFolder(folder / "no-such-folder"), 0);
    EXPECT_TRUE(PictureFiles::Names().empty());
    // Neither file needs to exist: the path is stored as given, and the later one replaces the
    // earlier.
    PictureFiles::Register("logo", "/a/logo.png");
    PictureFiles::Register("logo", "/b/logo.png");
    EXPECT_EQ(PictureFiles::Find("logo"), fs::path("/b/logo.png"));
    EXPECT_EQ(PictureFiles::Names().size(), 1u);
}

}  // namespace
}  // namespace zimbly
