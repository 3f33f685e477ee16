#include "platform/gles/PngFile.h"

#include "engine/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// From the shared stb library's PNG writer, to build image data of any size.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace zimbly {
namespace {

std::string BigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
}
// A chunk as a PNG holds it; the checksum is left zero (the decoder does not read it).
std::string Chunk(const char* type, std::string_view data, std::uint32_t length) {
    return BigEndian(length) + type + std::string(data) + std::string(4, '\0');
}

namespace fs = std::filesystem;

class PngReadTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    // A 3 x 2 picture whose every pixel differs, so a swapped row or channel shows.
    static std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> rgba;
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

// A PNG of our own making: the header's colour type, depth and interlace, then `rows` (filter
// bytes included) compressed into one data chunk.
std::string MakePng(std::uint32_t width, std::uint32_t height, char depth, char colourType, bool interlaced,
                    std::string rows, std::string extra = "") {
    int packedLength = 0;
    unsigned char* packed = stbi_zlib_compress(reinterpret_cast<unsigned char*>(rows.data()), static_cast<int>(rows.size()),
                                               &packedLength, 8);
    std::string data(reinterpret_cast<const char*>(packed), static_cast<std::size_t>(packedLength));
    std::free(packed);
    std::string header = BigEndian(width) + BigEndian(height) + depth + colourType + '\0' + '\0' + char(interlaced);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header, 13) + extra +
           Chunk("IDAT", data, static_cast<std::uint32_t>(data.size())) + Chunk("IEND", "", 0);
}

TEST_F(PngReadTest, InterlacedAndPackedPicturesReadWhole) {
    // 3 x 2 RGB interlaced: Adam7 puts pixel (0,0) in pass 1, (2,0) in pass 4, (1,0) in pass 6
    // and row 1 in pass 7; each pass row is a filter byte (none) and its pixels.
    auto rgb = [](int x, int y) { return std::string{char(10 + x), char(20 + y), char(30 + x + y)}; };
    const std::string none(1, '\0');
    std::string passes = none + rgb(0, 0) + none + rgb(2, 0) + none + rgb(1, 0) + none + rgb(0, 1) + rgb(1, 1) + rgb(2, 1);
    // 9 x 1 with a two-colour palette at one bit a pixel: two bytes of packed pixels.
    std::string palette = Chunk("PLTE", std::string("\xff\0\0\0\0\xff", 6), 6);
    const struct {
        const char* name;
        std::string bytes;
        int width;
        std::vector<std::uint8_t> firstAndLast;  // RGBA of the first and the last pixel
    } cases[] = {
        {"interlaced", MakePng(3, 2, 8, 2, true, passes), 3, {10, 20, 30, 255, 12, 21, 33, 255}},
        {"one bit a pixel", MakePng(9, 1, 1, 3, false, std::string("\0\x80\x80", 3), palette), 9, {0, 0, 255, 255, 0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<PngImage> image = DecodePng(c.bytes, c.name);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, c.width);
        std::vector<std::uint8_t> firstAndLast(image->rgba.begin(), image->rgba.begin() + 4);
        firstAndLast.insert(firstAndLast.end(), image->rgba.end() - 4, image->rgba.end());
        EXPECT_EQ(firstAndLast, c.firstAndLast);
    }
}

TEST_F(PngReadTest, AnythingButAWholePngIsRefusedWithTheFileNamed) {
    const std::string png = PngBytes();
    // A PNG header claiming sides far beyond what the game accepts (IHDR width 100000).
    std::string huge = png;
    huge.replace(16, 4, std::string("\x00\x01\x86\xA0", 4));
    // The signature and the header of the 3 x 2 picture, then chunks of our own.
    const std::string head = png.substr(0, 8 + 25);
    std::vector<unsigned char> zeros(1 << 20);
    int packedLength = 0;
    unsigned char* packed = stbi_zlib_compress(zeros.data(), static_cast<int>(zeros.size()), &packedLength, 8);
    ASSERT_TRUE(packed);
    const std::string bomb(reinterpret_cast<const char*>(packed), static_cast<std::size_t>(packedLength));
    std::free(packed);
    const struct {
        const char* name;
        std::string bytes;
        const char* why = "";
    } cases[] = {
        // Left to the decoder, these two make it allocate what the data claims (here 1.8 GB, and
        // up to 4 GB for a bomb) rather than what a 3 x 2 picture needs: refused before it.
        {"a chunk longer than the file", head + Chunk("IDAT", "xyz", 0x73000000), "past the end"},
        {"data inflating far beyond the picture",
         head + Chunk("IDAT", bomb, static_cast<std::uint32_t>(bomb.size())) + Chunk("IEND", "", 0), "larger than the picture"},
        {"empty", ""},
        {"text", "this is no picture"},
        {"cut short", png.substr(0, png.size() / 2)},
        {"signature only", png.substr(0, 8)},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"},
        {"a BMP", std::string("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00", 30)},
        {"too large", huge, "100000 x 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(WriteFileAtomic(file, c.bytes));
        Result<PngImage> image = ReadPng(file);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().find(file.string()), std::string::npos) << image.error();
        EXPECT_NE(image.error().find(c.why), std::string::npos) << image.error();
    }
    Result<PngImage> missing = ReadPng(folder / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.png"), std::string::npos);
}

TEST_F(PngReadTest, EmptyImageDataChunksNeverReachTheDecoder) {
    // An empty image data chunk is allowed, but the decoder copies an empty first one into a
    // buffer it has not allocated yet (undefined behaviour the sanitizer build stops on).
    const std::string png = PngBytes();
    const std::string emptyFirst = png.substr(0, 8 + 25) + Chunk("IDAT", "", 0) + png.substr(8 + 25);
    Result<PngImage> image = DecodePng(emptyFirst, "empty first");
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->rgba, Pixels());
    // The file the fuzzer found: an empty image data chunk first, then chunks of no known kind.
    const std::string found = std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
                                          "\x00\x00\x00\x4c\x01\x02\x00\x00\x00\x0b\x01\x00\x26\x00\x00\x00\x00\x49\x44\x41"
                                          "\x54\x00\x00\x00\x00", 45) +
                              std::string(87, '\0') +
                              std::string("\x13\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc8\xc0\x44\x00\x2c\x2e\x0d\x0a\x00\x00"
                                          "\xc4\x0d\x49\x48\x44\xdb\xb4\x00\x00\x00\x00\x00\x49\x45\x4e\x44\x95\x42\x60\x2a", 40);
    ASSERT_EQ(found.size(), 172u);
    Result<PngImage> decoded = DecodePng(found, "found");
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find("found"), std::string::npos) << decoded.error();
}

}  // namespace
}  // namespace zimbly
