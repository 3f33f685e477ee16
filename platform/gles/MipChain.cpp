/*
 * Builds a picture's chain of reduced levels on the CPU and hands it to OpenGL. UploadMipmapped
 * sends the full picture as level 0, gets the rest from ReducedLevels and uploads them in order.
 * ReducedLevels calls Halve repeatedly, feeding each result into the next call, so rounding
 * carries down the chain. The GL calls act on whatever texture is bound to GL_TEXTURE_2D on the
 * current context.
 */
#include "platform/gles/MipChain.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

namespace zimbly {

namespace {

MipLevel Halve(int width, int height, int channels, const std::uint8_t* pixels) {
    MipLevel level;
    level.width = std::max(width / 2, 1);
    level.height = std::max(height / 2, 1);
    level.pixels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) *
                        static_cast<std::size_t>(channels));
    auto at = [&](int x, int y, int c) {
        return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    };
    std::uint8_t* out = level.pixels.data();
    // Taken only when both sides are even. Adding 2 before dividing by 4 rounds to nearest: a sum
    // of 6 gives 2, not 1.
    if (width == level.width * 2 && height == level.height * 2) {
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                   at(2 * x + 1, 2 * y + 1, c);
                    *out++ = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        return level;
    }
    // An odd side (or a side of 1): bilinear at the centre of each reduced texel.
    auto position = [](int i, int from, int to, int& low, int& high, float& weight) {
        // Maps the centre of a reduced texel into source coordinates. From 5 to 2, texel 0 gives
        // 0.5 * 5 / 2 - 0.5 = 0.75, so it takes a quarter of source texel 0 and three quarters of
        // texel 1.
        float p = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
        p = std::clamp(p, 0.0f, static_cast<float>(from - 1));
        low = static_cast<int>(std::floor(p));
        // Keeps the second sample inside the picture; for a side of 1 both indices are 0.
        high = std::min(low + 1, from - 1);
        weight = p - static_cast<float>(low);
    };
    for (int y = 0; y < level.height; ++y) {
        int y0 = 0, y1 = 0;
        float wy = 0;
        position(y, height, level.height, y0, y1, wy);
        for (int x = 0; x < level.width; ++x) {
            int x0 = 0, x1 = 0;
            float wx = 0;
            position(x, width, level.width, x0, x1, wx);
            for (int c = 0; c < channels; ++c) {
                float top = static_cast<float>(at(x0, y0, c)) * (1 - wx) + static_cast<float>(at(x1, y0, c)) * wx;
                float bottom = static_cast<float>(at(x0, y1, c)) * (1 - wx) + static_cast<float>(at(x1, y1, c)) * wx;
                *out++ = static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return level;
}

}  // namespace

std::vector<MipLevel> ReducedLevels(int width, int height, int channels, const std::uint8_t* pixels) {
    std::vector<MipLevel> levels;
    if (width <= 0 || height <= 0 || channels <= 0) return levels;
    // Runs until both sides are 1, as a mipmapped texture is incomplete without its last levels: 5
    // x 3 gives 2 x 1, then 1 x 1.
    while (width > 1 || height > 1) {
        // Points into the last level's pixels, which Halve finishes reading before push_back can
        // move the levels.
        const std::uint8_t* from = levels.empty() ? pixels : levels.back().pixels.data();
        levels.push_back(Halve(width, height, channels, from));
        width = levels.back().width;
        height = levels.back().height;
    }
    return levels;
}

void UploadMipmapped(unsigned internalFormat, unsigned format, int channels, int width, int height,
                     const std::uint8_t* pixels, Levels sampled) {
    // Rows have no padding; under the default alignment of 4, a one-channel row 3 texels wide
    // would be read as 4 bytes. The setting stays in force afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::vector<MipLevel> levels = ReducedLevels(width, height, channels, pixels);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), static_cast<GLint>(internalFormat), levels[i].width,
                     levels[i].height, 0, format, GL_UNSIGNED_BYTE, levels[i].pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    sampled == Levels::Blended ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace zimbly
