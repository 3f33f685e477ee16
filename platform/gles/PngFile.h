#pragma once

#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zimbly {

// Writes RGBA pixels (rows from the top) as a PNG file, through a temporary file renamed into
// place, so a reader never sees half an image.
Status WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

struct PngImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, straight (not premultiplied) alpha
};

// The largest side and file a picture of the interface may have: a thumbnail is 480 x 270, every
// OpenGL ES 3 device takes textures of 2048 a side, and a damaged or hostile file must not make
// the game allocate more than a picture of that size needs.
inline constexpr int maxPngSide = 2048;
inline constexpr std::uintmax_t maxPngFileBytes = 64u << 20;

// Reads a PNG file as RGBA pixels, whatever its colour type and depth. Only PNG is decoded. Fails,
// naming the file, when it is missing, too large, another format, damaged or cut short, or when
// its data would inflate beyond the picture's own size.
Result<PngImage> ReadPng(const std::filesystem::path& file);
// The same for bytes already in memory; `source` names them in the error.
Result<PngImage> DecodePng(std::string_view bytes, std::string_view source);

}  // namespace zimbly
