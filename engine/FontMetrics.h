#pragma once

#include <string_view>

namespace zimbly {

// How wide the renderer draws a line of text: what a text field needs to put its caret between
// two characters and to scroll a long text. The desktop renderer gives its font's advances
// (platform/desktop); without a renderer the estimate below stands in, so headless runs lay out
// the same way every time.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // The advance of one line of UTF-8 `text` drawn `height` units high, in the same units.
    virtual float Width(std::string_view text, float height) = 0;
};

// Every code point half as wide as the text is high.
class EstimatedFontMetrics final : public FontMetrics {
public:
    float Width(std::string_view text, float height) override;
};

}  // namespace zimbly
