#include "server/Base64.h"

#include <cstddef>

namespace zimbly::KeystileAsset {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The value of a character of the alphabet, from its range alone, without a branch.
std::uint32_t ValueOf(char c) {
    const int x = static_cast<unsigned char>(c);
    auto in = [x](int low, int high) { return static_cast<std::uint32_t>(((low - 1 - x) & (x - high - 1)) >> 8) & 1u; };
    return (in('A', 'Z') * static_cast<std::uint32_t>(x - 'A')) | (in('a', 'z') * static_cast<std::uint32_t>(x - 'a' + 26)) |
           (in('0', '9') * static_cast<std::uint32_t>(x - '0' + 52)) | (in('+', '+') * 62u) | (in('/', '/') * 63u);
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4 + 1);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at + 2];
        for (int shift : {18, 12, 6, 0}) text.push_back(alphabet[(group >> shift) & 63]);
    }
    if (const std::size_t left = bytes.size() - at; left > 0) {
        const std::uint32_t group = (std::uint32_t{bytes[at]} << 16) | (left > 1 ? std::uint32_t{bytes[at + 1]} << 8 : 0);
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(left > 1 ? alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

Result<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    using Bytes = std::vector<std::uint8_t>;
    std::string clean;
    clean.reserve(text.size());
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSkipped(c)) continue;
        if (c == '=') {
            ++padding;
        } else if (!IsAlphabet(c) || padding > 0) {
            return Result<Bytes>::Failure(
                "Base64: " + std::string(padding > 0 && IsAlphabet(c) ? "text after the padding" : "a character outside the alphabet") +
                " at position " + std::to_string(i));
        }
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) {
        return Result<Bytes>::Failure("Base64: " + std::to_string(clean.size()) +
                                      " characters, which is not a multiple of four");
    }
    if (padding > 2) {
        return Result<Bytes>::Failure("Base64: " + std::to_string(padding) + " padding characters, at most two allowed");
    }

    Bytes bytes;
    bytes.reserve(clean.size() / 4 * 3);
    for (std::size_t at = 0; at < clean.size(); at += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (clean[at + k] == '=' ? 0 : ValueOf(clean[at + k]));
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    // Three bytes were written for every group, padding included; the padding stood for none.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace zimbly::KeystileAsset
