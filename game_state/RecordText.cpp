#include "game_state/RecordText.h"

#include "engine/CharConv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zimbly::RecordText {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Splits off a leading sign; from_chars accepts "-" but not "+", and neither may be doubled.
bool TakeSign(std::string_view& text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return negative;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view record) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t end = record.find(fieldSeparator, start);
        if (end == std::string_view::npos) {
            fields.push_back(record.substr(start));
            return fields;
        }
        fields.push_back(record.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<int> ParseInt(std::string_view field) {
    std::string_view text = Trim(field);
    const bool negative = TakeSign(text);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Parsed as a wider magnitude so that the sign can be applied before the range check, which
    // lets -2147483648 through and stops 2147483648.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                        : std::numeric_limits<int>::max();
    if (magnitude > static_cast<std::uint64_t>(limit)) return std::nullopt;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view field) {
    std::string_view text = Trim(field);
    const bool negative = TakeSign(text);
    // from_chars would also read "inf" and "nan"; a time must be a number written in digits.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
    float value = 0;
    const auto [end, error] =
        FloatFromChars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string Quote(std::string_view field) {
    constexpr size_t shown = 40;
    std::string out = "\"";
    out += field.substr(0, shown);
    if (field.size() > shown) out += "...";
    out += "\"";
    return out;
}

}  // namespace zimbly::RecordText
