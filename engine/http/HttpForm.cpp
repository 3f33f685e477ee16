#include "engine/http/HttpForm.h"

#include "engine/TextUtilities.h"

namespace zimbly {

namespace {

bool KeptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void AppendEncoded(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptAsIs(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0f]);
        }
    }
}

std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

void HttpForm::AddField(std::string name, std::string value) { fields.emplace_back(std::move(name), std::move(value)); }

std::optional<std::string> HttpForm::Get(std::string_view name) const {
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name) return value;
    }
    return std::nullopt;
}

std::string HttpForm::Encode() const {
    std::string body;
    std::size_t estimate = 0;
    for (const auto& [name, value] : fields) estimate += name.size() + value.size() + 2;
    body.reserve(estimate + estimate / 4);
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body.push_back('&');
        AppendEncoded(body, name);
        body.push_back('=');
        AppendEncoded(body, value);
    }
    return body;
}

std::optional<HttpForm> HttpForm::Decode(std::string_view body) {
    HttpForm form;
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view pair = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        auto name = DecodeComponent(pair.substr(0, equals));
        auto value = DecodeComponent(pair.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        form.AddField(std::move(*name), std::move(*value));
    }
    return form;
}

}  // namespace zimbly
