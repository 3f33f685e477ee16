#include "engine/Settings.h"

#include "engine/CharConv.h"
#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/TextUtilities.h"

#include <charconv>
#include <cmath>

namespace zimbly {

namespace {

constexpr const char* kFileName = "settings.txt";
// A handful of short keys and values; a file this long is not the settings.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 10;

struct Store {
    std::filesystem::path loadedFrom;
    bool loaded = false;
    Settings::Values values;
};

Store& Shared() {
    static Store store;
    return store;
}

// The store for the current data folder, loading it when that folder has not been read yet.
Settings::Values& Loaded() {
    Store& store = Shared();
    std::filesystem::path file = Settings::FilePath();
    if (store.loaded && store.loadedFrom == file) return store.values;
    store.loaded = true;
    store.loadedFrom = file;
    store.values.clear();
    if (!FileExists(file)) return store.values;
    Result<std::string> text = ReadFile(file, kMaxFileBytes);
    if (!text) {
        Log::Error("Settings not loaded: " + text.error());
        return store.values;
    }
    store.values = Settings::Parse(*text, kFileName);
    return store.values;
}

const std::string* Lookup(std::string_view key) {
    auto& values = Loaded();
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

std::filesystem::path Settings::FilePath() { return DataFolder::Path() / kFileName; }

int Settings::GetInt(std::string_view key, int defaultValue) {
    const std::string* text = Lookup(key);
    if (!text) return defaultValue;
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() ? value : defaultValue;
}

void Settings::SetInt(std::string_view key, int value) { Loaded()[std::string(key)] = std::to_string(value); }

float Settings::GetFloat(std::string_view key, float defaultValue) {
    const std::string* text = Lookup(key);
    if (!text) return defaultValue;
    float value = 0;
    auto [end, error] = FloatFromChars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() ? value : defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) {
    char buffer[64];
    // Shortest text that reads back as the same float.
    auto [end, error] = FloatToChars(buffer, buffer + sizeof buffer, value);
    Loaded()[std::string(key)] = error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* text = Lookup(key);
    return text ? *text : std::string(defaultValue);
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Loaded()[std::string(key)] = std::string(value);
}

bool Settings::HasKey(std::string_view key) { return Lookup(key) != nullptr; }

void Settings::DeleteKey(std::string_view key) {
    auto& values = Loaded();
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

void Settings::DeleteAll() { Loaded().clear(); }

Status Settings::Save() {
    auto& values = Loaded();
    return WriteFileAtomic(Shared().loadedFrom, Serialize(values));
}

void Settings::Reload() {
    Shared().loaded = false;
    Shared().values.clear();
}

std::string Settings::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += "\\="; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::optional<std::string> Settings::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '=': out += '='; break;
            case 'x': {
                if (i + 2 >= text.size()) return std::nullopt;
                int high = HexDigit(text[i + 1]);
                int low = HexDigit(text[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

Settings::Values Settings::Parse(std::string_view text, std::string_view sourceName) {
    Values values;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        // A file edited on another system may end its lines with "\r\n"; a CR in our own text is
        // always escaped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        // The key ends at the first "=" that is not escaped.
        std::size_t split = std::string_view::npos;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i;
            } else if (line[i] == '=') {
                split = i;
                break;
            }
        }
        auto complain = [&](const char* why) {
            Log::Warning(std::string(sourceName) + " line " + std::to_string(lineNumber) + ": " + why + "; skipped");
        };
        if (split == std::string_view::npos) {
            complain("no '=' between key and value");
            continue;
        }
        std::optional<std::string> key = Unescape(line.substr(0, split));
        std::optional<std::string> value = Unescape(line.substr(split + 1));
        if (!key || !value) {
            complain("a malformed escape");
            continue;
        }
        values[std::move(*key)] = std::move(*value);
    }
    return values;
}

std::string Settings::Serialize(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += Escape(key);
        out += '=';
        out += Escape(value);
        out += '\n';
    }
    return out;
}

}  // namespace zimbly
