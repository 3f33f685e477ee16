#include "engine/Json.h"

#include "engine/Assert.h"
#include "engine/CharConv.h"

#include <charconv>
#include <cmath>

namespace zimbly {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one
// (stray continuation bytes, overlong forms, surrogates and code points past U+10FFFF).
size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    unsigned int min, codePoint;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    const auto result = FloatToChars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text.substr(i));
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void JsonWriter::BeforeValue() {
    if (open.empty()) {
        ZIMBLY_ASSERT(out.empty() && "a JSON text holds one value; wrap several in an array");
        return;
    }
    Container& container = open.back();
    if (container.isObject) {
        ZIMBLY_ASSERT(afterKey && "write a Key before each value of an object");
        afterKey = false;
        return;
    }
    if (!container.empty) out += ',';
    container.empty = false;
}

void JsonWriter::Begin(bool isObject, char bracket) {
    BeforeValue();
    out += bracket;
    open.push_back({isObject});
}

void JsonWriter::End(bool isObject, char bracket) {
    ZIMBLY_ASSERT(!open.empty() && open.back().isObject == isObject && "end the innermost object or array");
    ZIMBLY_ASSERT(!afterKey && "give the last key its value before ending the object");
    open.pop_back();
    out += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
    Begin(true, '{');
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    End(true, '}');
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    Begin(false, '[');
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    End(false, ']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    ZIMBLY_ASSERT(!open.empty() && open.back().isObject && !afterKey && "keys belong inside an object, one per value");
    if (!open.back().empty) out += ',';
    open.back().empty = false;
    AppendJsonString(out, key);
    out += ':';
    afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    AppendJsonString(out, value);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    out += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    AppendNumber(out, value);
    return *this;
}

JsonWriter& JsonWriter::Number(float value) {
    BeforeValue();
    AppendNumber(out, value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out += "null";
    return *this;
}

}  // namespace zimbly
