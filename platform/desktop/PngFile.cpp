#include "platform/desktop/PngFile.h"

#include "engine/FileSystem.h"

#include <stb_image_write.h>

// The one decoder of image files in the game, built here rather than taken from the shared stb
// library: only the PNG decoder is compiled in (a file of any other kind is refused, not parsed
// by a decoder nobody needs), sides above maxPngSide are refused before any pixels are
// allocated, and the functions are private to this file, so they never clash with the shared
// library's.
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
#include <string>
#include <system_error>

namespace zimbly {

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
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, length, nullptr, nullptr, nullptr)) {
        return fail(std::string("not a readable PNG image (") + stbi_failure_reason() + ")");
    }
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
