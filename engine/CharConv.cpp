#include "engine/CharConv.h"

#if !(defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION))

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace zimbly {

namespace {

template <typename T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

template <typename T>
std::to_chars_result ShortestText(char* first, char* last, T value) {
    char text[64];
    int length = 0;
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        length = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else {
        for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
            length = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
            if (ReadBack<T>(text) == value) break;
        }
    }
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

template <typename T>
std::from_chars_result ReadNumber(const char* first, const char* last, T& value, std::chars_format format) {
    // The longest prefix the standard grammar takes: [-] digits [. digits] [e [+-] digits].
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto startsWith = [&](const char* at, const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(last - at) < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if ((at[i] | 0x20) != word[i]) return false;
        }
        return true;
    };
    const char* end = nullptr;
    if (startsWith(p, "inf") || startsWith(p, "nan")) {
        end = p + (startsWith(p, "infinity") ? 8 : 3);
    } else {
        const char* digits = p;
        while (p < last && isDigit(*p)) ++p;
        bool any = p > digits;
        if (p < last && *p == '.') {
            const char* fraction = ++p;
            while (p < last && isDigit(*p)) ++p;
            any = any || p > fraction;
        }
        if (!any) return {first, std::errc::invalid_argument};
        end = p;
        if (format != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
            const char* q = p + 1;
            if (q < last && (*q == '+' || *q == '-')) ++q;
            const char* exponent = q;
            while (q < last && isDigit(*q)) ++q;
            if (q > exponent) end = q;
        }
    }
    const std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    const T read = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &stop))
                                             : static_cast<T>(std::strtod(text.c_str(), &stop));
    if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, double value) { return ShortestText(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, float value) { return ShortestText(first, last, value); }

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value, std::chars_format format) {
    return ReadNumber(first, last, value, format);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value, std::chars_format format) {
    return ReadNumber(first, last, value, format);
}

}  // namespace zimbly

#endif
