#include "game_state/Helpers.h"

#include "engine/TextUtilities.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zimbly::Helpers {

namespace {

std::optional<int> HexByte(std::string_view pair) {
    const int high = HexDigit(pair[0]);
    const int low = HexDigit(pair[1]);
    if (high < 0 || low < 0) return std::nullopt;
    return high * 16 + low;
}

std::string RemoveAll(std::string_view text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, what.size()) == what) {
            i += what.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

int ToByte(float channel) {
    // NaN would survive std::clamp; a colour that is not a number is drawn as black.
    if (std::isnan(channel)) return 0;
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Result<Color> HexToColor(std::string_view hex) {
    const std::string clean = RemoveAll(RemoveAll(hex, "0x"), "#");
    if (clean.size() < 6) {
        return Result<Color>::Failure("colour \"" + std::string(hex) + "\" has fewer than six hexadecimal digits");
    }
    int bytes[4] = {0, 0, 0, 255};
    const int pairs = clean.size() == 8 ? 4 : 3;
    for (int i = 0; i < pairs; ++i) {
        auto byte = HexByte(std::string_view(clean).substr(i * 2, 2));
        if (!byte) {
            return Result<Color>::Failure("colour \"" + std::string(hex) + "\" is not hexadecimal");
        }
        bytes[i] = *byte;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string ColorToHex(const Color& color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (float channel : {color.r, color.g, color.b}) {
        const int byte = ToByte(channel);
        out += digits[byte / 16];
        out += digits[byte % 16];
    }
    return out;
}

bool IsBackgroundDark(const Color& color, float threshold) {
    const float brightness =
        std::sqrt(0.299f * color.r * color.r + 0.587f * color.g * color.g + 0.114f * color.b * color.b);
    return brightness <= threshold;
}

int IntParseFast(std::string_view value) {
    // Unsigned arithmetic wraps where int arithmetic would be undefined; the result is the same
    // two's-complement number for every text of digits that fits.
    unsigned int result = 0;
    for (char c : value) {
        result = result * 10u + (static_cast<unsigned char>(c) - static_cast<unsigned int>('0'));
    }
    return static_cast<int>(result);
}

std::string RemoveSpecialCharacters(std::string_view str) {
    std::string out;
    for (char c : str) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.') {
            out += c;
        }
    }
    return out;
}

bool IsCharDigit(char c) { return c >= '0' && c <= '9'; }

bool IsApproximatelyEqual(float a, float b) { return b - coordErrorMargin <= a && a <= b + coordErrorMargin; }

}  // namespace zimbly::Helpers
