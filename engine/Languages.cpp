#include "engine/Languages.h"

#include "engine/Application.h"
#include "engine/EngineServices.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace zimbly::Languages {

namespace {

using Catalogue = std::map<std::string, std::string, std::less<>>;

// The system's language is the process's: the platform reads it once, before any engine runs.
struct SystemState {
    std::mutex lock;
    std::string language;
};
SystemState& System() {
    static SystemState state;
    return state;
}

// Catalogues are read on first use, one per language, and kept for the engine's run.
struct CatalogueState {
    std::map<std::string, Catalogue, std::less<>> loaded;
};

bool IsGameLanguage(std::string_view code) {
    return std::any_of(gameLanguages.begin(), gameLanguages.end(), [&](const GameLanguage& l) { return l.code == code; });
}

const Catalogue& CatalogueOf(std::string_view code) {
    auto& state = EngineServices::Current().Get<CatalogueState>();
    auto found = state.loaded.find(code);
    if (found != state.loaded.end()) return found->second;
    Catalogue catalogue;
    const std::filesystem::path file = CatalogueFile(code);
    if (Result<std::string> text = ReadFile(file)) {
        catalogue = ParseCatalogue(*text, file.string());
    } else {
        Log::Warning("Languages: no catalogue for \"" + std::string(code) + "\", texts are shown in English (" + text.error() + ")");
    }
    return state.loaded.emplace(std::string(code), std::move(catalogue)).first->second;
}

// A catalogue line's text: "\n" stands for a line break and "\\" for a backslash.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        if (text[i] == 'n') out += '\n';
        else if (text[i] == '\\') out += '\\';
        else return std::nullopt;
    }
    return out;
}

std::string WithoutCarriageReturns(std::string_view text) {
    std::string out(text);
    std::erase(out, '\r');
    return out;
}

}  // namespace

std::string_view FromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a browser's language-TERRITORY.
    const std::size_t end = locale.find_first_of("_-.@");
    std::string language(locale.substr(0, end));
    std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const GameLanguage& known : gameLanguages) {
        if (known.code == language) return known.code;
    }
    return {};
}

std::string LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value && *value) return value;
    }
    return {};
}

void SetSystemLocale(std::string_view locale) {
    std::lock_guard guard(System().lock);
    System().language = std::string(FromLocale(locale));
}

std::string_view SystemLanguage() {
    std::lock_guard guard(System().lock);
    const std::string language = System().language;
    // A view of the constant table, which outlives any change of the system's language.
    return FromLocale(language);
}

std::string_view Current() {
    const std::string& chosen = Preferences::Current().language;
    if (IsGameLanguage(chosen)) return FromLocale(chosen);
    if (std::string_view system = SystemLanguage(); !system.empty()) return system;
    return gameLanguages.front().code;
}

void Choose(std::string_view code) {
    Preferences::Current().language = IsGameLanguage(code) ? std::string(code) : std::string();
    Preferences::Save();
}

Catalogue ParseCatalogue(std::string_view text, std::string_view sourceName) {
    // Pairs of lines: "en: " and the English text, then "<code>: " and its translation; blank
    // lines and lines starting with '#' between them.
    Catalogue catalogue;
    std::optional<std::string> english;
    int englishLine = 0;
    int number = 0;
    auto complain = [&](int line, const std::string& what) {
        Log::Warning("Languages: " + std::string(sourceName) + ":" + std::to_string(line) + ": " + what);
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos || colon == 0) {
            complain(number, "not a \"code: text\" line");
            continue;
        }
        const std::string_view code = line.substr(0, colon);
        std::optional<std::string> words = Unescape(line.substr(colon + 2));
        if (!words) {
            complain(number, "a backslash that is not \\n or \\\\");
            continue;
        }
        if (code == "en") {
            if (english) complain(englishLine, "an English text without a translation");
            english = std::move(words);
            englishLine = number;
        } else if (!english) {
            complain(number, "a translation without its English text above it");
        } else {
            if (!catalogue.emplace(std::move(*english), std::move(*words)).second) complain(number, "a second translation of a text");
            english.reset();
        }
    }
    if (english) complain(englishLine, "an English text without a translation");
    return catalogue;
}

std::filesystem::path CatalogueFile(std::string_view code) {
    return Application::ContentFolder() / "languages" / (std::string(code) + ".txt");
}

}  // namespace zimbly::Languages

namespace zimbly {

std::string Tr(std::string_view english) {
    const std::string_view language = Languages::Current();
    if (language == "en" || english.empty()) return std::string(english);
    const auto& catalogue = Languages::CatalogueOf(language);
    auto found = catalogue.find(english);
    if (found == catalogue.end() && english.find('\r') != std::string_view::npos) {
        found = catalogue.find(Languages::WithoutCarriageReturns(english));
    }
    return found != catalogue.end() ? found->second : std::string(english);
}

std::string Tr(std::string_view english, std::initializer_list<std::string_view> values) {
    const std::string pattern = Tr(english);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // {N} with a single digit: no text needs more than ten values.
        if (pattern[i] == '{' && i + 2 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) && pattern[i + 2] == '}') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                out += *(values.begin() + static_cast<std::ptrdiff_t>(index));
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace zimbly
