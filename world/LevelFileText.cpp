#include "world/LevelFileText.h"

#include "engine/CharConv.h"
#include "engine/TextUtilities.h"

#include <charconv>
#include <cstdio>

namespace zimbly::level_text {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `s`, or 1 for a stray byte.
std::size_t SequenceLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
    }
    if (n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) return 1;
    }
    return n;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<Glyph> Decode(std::string_view line) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(line.size());  // at most one a byte: the parsers split every line of a file
    int column = 1;
    while (!line.empty()) {
        const std::size_t n = SequenceLength(line);
        glyphs.push_back({std::string(line.substr(0, n)), column++});
        line.remove_prefix(n);
    }
    return glyphs;
}

std::vector<Word> SplitWords(std::string_view line, int lineNumber) {
    std::vector<Word> words;
    bool afterSpace = true;
    for (const Glyph& g : Decode(line)) {
        if (g.IsSpace()) {
            afterSpace = true;
            continue;
        }
        if (afterSpace && g.text == "#") break;
        if (afterSpace) words.push_back({"", lineNumber, g.column});
        words.back().text += g.text;
        afterSpace = false;
    }
    return words;
}

std::vector<Word> SplitAt(const Word& word, char separator) {
    std::vector<Word> pieces;
    bool open = false;
    for (const Glyph& g : Decode(word.text)) {
        const int column = word.column + g.column - 1;
        if (g.text.size() == 1 && g.text[0] == separator) {
            pieces.push_back({g.text, word.line, column});
            open = false;
            continue;
        }
        if (!open) pieces.push_back({"", word.line, column});
        pieces.back().text += g.text;
        open = true;
    }
    return pieces;
}

std::string JoinText(const std::vector<Glyph>& glyphs) {
    std::string text;
    for (const Glyph& g : glyphs) text += g.text;
    return text;
}

std::optional<int> ParseWhole(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    int digits = 0, points = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9') {
            ++digits;
        } else if (text[k] == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;
    double value = 0;
    auto [end, error] = FloatFromChars(text.data() + i, text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return i == 1 ? -value : value;
}

std::optional<Color> ParseColour(std::string_view text) {
    if (text.size() != 6) return std::nullopt;
    int bytes[3];
    for (int k = 0; k < 3; ++k) {
        const int high = HexDigit(text[2 * k]), low = HexDigit(text[2 * k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[k] = high * 16 + low;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2]);
}

bool IsLevelName(std::string_view text, bool allowSeparators) {
    if (text.empty() || text.size() > 40) return false;
    for (char c : text) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && !(allowSeparators && (c == '-' || c == '_'))) return false;
    }
    return true;
}

std::string Quote(std::string_view text) {
    const bool visibleAscii = text.size() == 1 && text[0] > ' ' && text[0] < 127;
    const bool wellFormed = text.size() > 1;
    if (visibleAscii || wellFormed) return "'" + std::string(text) + "'";
    std::string out = "byte";
    char buffer[8];
    for (unsigned char b : text) {
        std::snprintf(buffer, sizeof buffer, " 0x%02X", b);
        out += buffer;
    }
    return out;
}

}  // namespace zimbly::level_text
