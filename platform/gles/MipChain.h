#pragma once

#include <cstdint>
#include <vector>

namespace zimbly {

// The reduced levels of a picture, made on the CPU: a driver's glGenerateMipmap can cost a
// software renderer milliseconds per texture (a start-up with two dozen pictures waits for it).
// Each level is half the one before, rounded down, at least 1; a texel is the level above sampled
// bilinearly at its centre (an exact 2 x 2 average where a side halves evenly), as the drivers'
// own reduction does. `channels` bytes a texel, rows tightly packed.
struct MipLevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};
std::vector<MipLevel> ReducedLevels(int width, int height, int channels, const std::uint8_t* pixels);

// How a texture drawn smaller than itself is sampled: from the two levels nearest its size,
// blended (trilinear), or from the nearest one only, half the work for a software renderer.
enum class Levels { Blended, Nearest };
// Uploads the picture with its reduced levels into the bound GL_TEXTURE_2D and sets the
// filtering, clamped at the edges.
void UploadMipmapped(unsigned internalFormat, unsigned format, int channels, int width, int height,
                     const std::uint8_t* pixels, Levels levels = Levels::Blended);

}  // namespace zimbly
