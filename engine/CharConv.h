#pragma once

// std::to_chars and std::from_chars for float and double wherever the game is built. The libc++
// of the web build's Emscripten has them for integers only; there the same calls are made from
// the C library's conversions, with the standard functions' rules: the shortest text that reads
// back as the same value, and reading without leading spaces or a "+", with or without an
// exponent as the format says.
#include <charconv>
#include <system_error>

namespace zimbly {

#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)

inline std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
inline std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                             std::chars_format format = std::chars_format::general) {
    return std::from_chars(first, last, value, format);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                             std::chars_format format = std::chars_format::general) {
    return std::from_chars(first, last, value, format);
}

#else

std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value,
                                      std::chars_format format = std::chars_format::general);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value,
                                      std::chars_format format = std::chars_format::general);

#endif

}  // namespace zimbly
