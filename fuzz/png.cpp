// The picture file decoder: any bytes must either fail with a message or give exactly
// width x height RGBA pixels within the size the game accepts.

#include "platform/gles/PngFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zimbly::Result<zimbly::PngImage> image = zimbly::DecodePng(bytes, "fuzz");
    if (!image) {
        if (image.error().empty()) std::abort();
        return 0;
    }
    if (image->width <= 0 || image->height <= 0 || image->width > zimbly::maxPngSide || image->height > zimbly::maxPngSide) std::abort();
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) std::abort();
    return 0;
}
