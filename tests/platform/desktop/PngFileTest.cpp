/*
 * Checks that a picture written as PNG reads back with the same size and bytes, and that files
 * which are not a whole, reasonably sized PNG are refused with an error naming the file. The
 * refused files are built partly from a real PNG made by the same writer, then cut or altered.
 */
#include "platform/desktop/PngFile.h"

#include "engine/FileSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zimbly {
namespace {

namespace fs = std::filesystem;

class PngReadTest : public ::testing::Test {
protected:
    // The folder is made and removed around each test, so no test finds files left by another.
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    // A 3 x 2 picture whose every pixel differs, so a swapped row or channel shows.
    static std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> rgba;
        // Red rises from 0 to 200 and green falls from 255 to 105. Alpha runs from 100 to 105, so
        // a reader that dropped it or set it to 255 would fail.
        for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {std::uint8_t(40 * i), std::uint8_t(255 - 30 * i), 7, std::uint8_t(100 + i)});
        return rgba;
    }
    std::string PngBytes() {
        fs::path file = folder / "small.png";
        EXPECT_TRUE(WritePng(file, 3, 2, Pixels()));
        return *ReadFile(file);
    }

    fs::path folder = fs::temp_directory_path() / ("zimbly-png-read-" + std::to_string(getpid()));
};

TEST_F(PngReadTest, AWrittenPictureReadsBackPixelForPixel) {
    ASSERT_TRUE(WritePng(folder / "small.png", 3, 2, Pixels()));
    Result<PngImage> image = ReadPng(folder / "small.png");
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->rgba, Pixels());
}

TEST_F(PngReadTest, AnythingButAWholePngIsRefusedWithTheFileNamed) {
    const std::string png = PngBytes();
    // A PNG header claiming sides far beyond what the game accepts (IHDR width 100000).
    std::string huge = png;
    // The width follows the 8 signature bytes and the 4-byte length and type of the first chunk,
    // hence offset 16. The explicit length is needed because the first byte is zero and would
    // otherwise end the string.
    huge.replace(16, 4, std::string("\x00\x01\x86\xA0", 4));
    // The name serves both as the file name and as the trace shown when a case fails, so it must
    // be unique and valid in a path.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is no picture"},
        {"cut short", png.substr(0, png.size() / 2)},
        {"signature only", png.substr(0, 8)},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"},
        {"a BMP", std::string("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00", 30)},
        {"too large", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(WriteFileAtomic(file, c.bytes));
        Result<PngImage> image = ReadPng(file);
        ASSERT_FALSE(image);
        // The whole path is looked for, not just the name, so a message can be traced to its file.
        EXPECT_NE(image.error().find(file.string()), std::string::npos) << image.error();
    }
    Result<PngImage> missing = ReadPng(folder / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace zimbly
