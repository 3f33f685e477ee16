#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The value of one hexadecimal digit, in either case; -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The pieces of `text` between occurrences of `separator` (which must not be empty), empty pieces
// kept: "a,,b" is three pieces, "" is one empty piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator);

}  // namespace zimbly
