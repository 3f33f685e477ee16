#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The interface's pictures drawn in code, by name: an Image whose `sprite` names one shows it.
// Each is `width` x `size` premultiplied RGBA pixels (most are square; a control wider than high
// has a picture as wide), rows from the top.
//
// A badge is a white symbol that the renderer draws on a rounded square of the image's colour
// (the symbol turning dark on a light square); any other picture carries its own colours and is
// drawn tinted by the image's colour.
struct UiPicture {
    std::string name;
    int size = 0;   // height in pixels
    int width = 0;  // width in pixels
    std::vector<std::uint8_t> rgba;
    bool badge = false;
};

// Adds the picture `name`, which `draw` rasterises once, when it is first asked for (only the
// pictures a screen shows cost anything). A program registers its pictures at start-up, before
// its first frame; a name may be registered once only (a second time is a programming error
// and stops the program).
void RegisterUiPicture(std::string name, std::function<UiPicture()> draw);
// The picture named `name`, or nullptr when none is registered by that name.
const UiPicture* FindUiPicture(std::string_view name);
// Every registered name, in order.
std::vector<std::string_view> UiPictureNames();

}  // namespace zimbly
