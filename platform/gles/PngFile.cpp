#include "platform/gles/PngFile.h"

#include "engine/FileSystem.h"

#include <stb_image_write.h>

// The one decoder of image files in the game, built here rather than taken from the shared stb
// library: only the PNG decoder is compiled in (a file of any other kind is refused, not parsed
// by a decoder nobody needs), sides above maxPngSide are refused before any pixels are
// allocated, and the functions are private to this file, so they never clash with the shared
// library's. stb trusts a file's chunk lengths and lets compressed data grow its output without
// bound, so CheckLimits below walks the file first and refuses, before stb sees it, anything
// that would make it allocate more than the picture's own size.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS zimbly::maxPngSide
#include <stb_image.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace zimbly {

namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The bytes of the filtered image data a PNG of this header holds once inflated: each row of
// each Adam7 pass (or of the whole image) is a filter byte and its packed pixels.
std::size_t RawImageBytes(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool interlaced) {
    auto rows = [&](std::uint32_t w, std::uint32_t h) {
        return w == 0 || h == 0 ? 0 : static_cast<std::size_t>(h) * (1 + (static_cast<std::size_t>(w) * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    const std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const std::uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::size_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        std::uint32_t w = width > x0[pass] ? (width - x0[pass] + dx[pass] - 1) / dx[pass] : 0;
        std::uint32_t h = height > y0[pass] ? (height - y0[pass] + dy[pass] - 1) / dy[pass] : 0;
        total += rows(w, h);
    }
    return total;
}

// Why the bytes must not reach the decoder, or nothing: every chunk lies inside the file, the
// header comes first with sides within maxPngSide, and the image data inflates to no more than
// the picture's own size (a "zip bomb" of a few bytes is refused here, not allocated).
// An image data chunk may be empty, but stb copies an empty first one into a buffer it has not
// yet allocated (memcpy from a null pointer), so the file is given back in `cleaned` without
// its empty image data chunks whenever it has any; `cleaned` stays empty otherwise.
std::optional<std::string> CheckLimits(std::string_view bytes, std::string& cleaned) {
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, 8) != signature) return "not a PNG image";
    std::size_t at = 8;
    std::string compressed;
    std::size_t rawBytes = 0;
    bool header = false, end = false;
    while (!end) {
        if (bytes.size() - at < 12) return "the file is cut short";
        const std::uint32_t length = BigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (length > bytes.size() - at - 12) return "a chunk runs past the end of the file";
        const std::string_view data = bytes.substr(at + 8, length);
        if (!header) {
            if (type != "IHDR" || length != 13) return "the header is missing";
            const std::uint32_t width = BigEndian32(data, 0), height = BigEndian32(data, 4);
            const int depth = static_cast<unsigned char>(data[8]), colourType = static_cast<unsigned char>(data[9]);
            const bool interlaced = data[12] != 0;
            if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(maxPngSide) ||
                height > static_cast<std::uint32_t>(maxPngSide)) {
                return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", outside 1 to " +
                       std::to_string(maxPngSide) + " a side";
            }
            const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
            if (depth < 1 || depth > 16) return "the header is damaged";
            rawBytes = RawImageBytes(width, height, channels * depth, interlaced);
            header = true;
        } else if (type == "IDAT" && length == 0) {
            if (cleaned.empty()) cleaned.assign(bytes.substr(0, at));
            at += 12;
            continue;
        } else if (type == "IDAT") {
            compressed.append(data);
        } else if (type == "IEND") {
            end = true;
        }
        if (!cleaned.empty()) cleaned.append(bytes.substr(at, 12 + length));
        at += 12 + length;
    }
    if (!cleaned.empty()) cleaned.append(bytes.substr(at));
    if (compressed.empty()) return "the picture has no image data";
    // Inflated into a buffer of exactly the picture's size: more data than that fails here.
    std::string inflated(rawBytes, '\0');
    if (stbi_zlib_decode_buffer(inflated.data(), static_cast<int>(inflated.size()), compressed.data(),
                                static_cast<int>(compressed.size())) < 0) {
        return "the image data is damaged or larger than the picture";
    }
    return std::nullopt;
}

}  // namespace

Status WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return Status::Failure("PNG " + file.string() + ": the pixels do not match " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4)) {
        return Status::Failure("PNG " + file.string() + ": the image does not encode");
    }
    return WriteFileAtomic(file, bytes);
}

Result<PngImage> DecodePng(std::string_view bytes, std::string_view source) {
    auto fail = [&](const std::string& why) { return Result<PngImage>::Failure("PNG " + std::string(source) + ": " + why); };
    if (bytes.size() > maxPngFileBytes || bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("the file is too large");
    std::string cleaned;
    if (std::optional<std::string> problem = CheckLimits(bytes, cleaned)) return fail(*problem);
    if (!cleaned.empty()) bytes = cleaned;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return fail(std::string("the image is damaged (") + stbi_failure_reason() + ")");
    PngImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

Result<PngImage> ReadPng(const std::filesystem::path& file) {
    // The size first, so that a huge file is refused without being read into memory.
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return Result<PngImage>::Failure("PNG " + file.string() + ": " + error.message());
    if (size > maxPngFileBytes) return Result<PngImage>::Failure("PNG " + file.string() + ": the file is too large");
    Result<std::string> bytes = ReadFile(file);
    if (!bytes) return Result<PngImage>::Failure(bytes.error());
    return DecodePng(*bytes, file.string());
}

}  // namespace zimbly
