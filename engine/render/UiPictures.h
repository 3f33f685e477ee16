#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The interface's pictures, drawn in code from simple shapes (arrows, coins, gems, loops, question
// marks, the c and d counters) so that a child who cannot read yet knows each command by sight.
// Each is `width` x `size` premultiplied RGBA pixels (most are square; a control wider than high
// has a picture as wide), rows from the top, rasterised once on first use with smooth edges.
//
// Badges ("command-..."): white symbols with a soft shadow, drawn on a rounded square of the
// image's colour (the command family's; also "play", "pause", "bin"). Other pictures
// ("condition-...", "collect-...", the control buttons "button-...", "indicator-arrow",
// "padlock", the ground tiles "ground-...") carry their own colours and are drawn tinted by the
// image's colour.
struct UiPicture {
    std::string name;
    int size = 0;   // height in pixels
    int width = 0;  // width in pixels
    std::vector<std::uint8_t> rgba;
    bool badge = false;
};

// The picture named `name`, or nullptr.
const UiPicture* FindUiPicture(std::string_view name);
const std::vector<std::string_view>& UiPictureNames();

}  // namespace zimbly
