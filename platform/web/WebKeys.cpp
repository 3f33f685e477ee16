/*
 * Translates the two strings of a browser key event: code becomes the engine's key by position,
 * and key becomes the text to insert. Both functions work on the bytes alone, keep no state and
 * need a zero-terminated string.
 */
#include "platform/web/WebKeys.h"

#include <cstring>
#include <string_view>

namespace zimbly {

Key KeyFromDomCode(const char* code) {
    const std::string_view c(code);
    if (c.size() == 4 && c.substr(0, 3) == "Key" && c[3] >= 'A' && c[3] <= 'Z') {
        // Relies on Key::A to Key::Z being consecutive, as the digits below do from Key::Alpha0:
        // "KeyC" is Key::A + 2.
        return static_cast<Key>(static_cast<int>(Key::A) + (c[3] - 'A'));
    }
    if (c.size() == 6 && c.substr(0, 5) == "Digit" && c[5] >= '0' && c[5] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c[5] - '0'));
    }
    struct Named {
        std::string_view code;
        Key key;
    };
    static constexpr Named named[] = {
        {"Escape", Key::Escape},         {"Space", Key::Space},           {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},    {"Backspace", Key::Backspace},   {"Tab", Key::Tab},
        {"Delete", Key::Delete},         {"ArrowUp", Key::UpArrow},       {"ArrowDown", Key::DownArrow},
        {"ArrowLeft", Key::LeftArrow},   {"ArrowRight", Key::RightArrow}, {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl},
        {"Equal", Key::Plus},            {"NumpadAdd", Key::Plus},        {"Minus", Key::Minus},
        {"NumpadSubtract", Key::Minus},
    };
    for (const Named& n : named) {
        if (n.code == c) return n.key;
    }
    return Key::None;
}

std::string TypedText(const char* key) {
    const std::string_view k(key);
    if (k.empty()) return "";
    const auto lead = static_cast<unsigned char>(k[0]);
    // The first byte tells how long a UTF-8 character is; 0 marks a byte that cannot start one.
    // "é" (C3 A9) gives 2 and passes, while "Enter" gives 1 for its E but has 5 bytes, so it types
    // nothing.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || k.size() != length) return "";
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the first must have the form 10xxxxxx.
        if ((static_cast<unsigned char>(k[i]) & 0xC0) != 0x80) return "";
    }
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) return "";
    return std::string(k);
}

}  // namespace zimbly
