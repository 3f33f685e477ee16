#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace zimbly {

// The languages the game speaks. Every text a player sees is written in English in the code and
// shown through Tr(), which looks it up in the catalogue of the current language
// (content/languages/<code>.txt, format in content/languages/README.md); a text the catalogue lacks
// is shown in English.
struct GameLanguage {
    std::string_view code;  // ISO 639-1, as in a locale name
    std::string_view name;  // in the language itself, so a child finds their own
};
inline constexpr std::array<GameLanguage, 4> gameLanguages{{
    {"en", "English"},
    {"fr", "Français"},
    {"es", "Español"},
    {"de", "Deutsch"},
}};

namespace Languages {

// The game language of a locale name ("fr_FR.UTF-8", "de-AT", "es"), or "" for any other ("C",
// "POSIX", "ja_JP", "").
std::string_view FromLocale(std::string_view locale);
// The locale that names the language of messages: the first set of LC_ALL, LC_MESSAGES and LANG.
std::string LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv);
// What the platform says the user speaks (the environment's locale on the desktop, the browser's
// language on the web): the language used while the player has chosen none.
void SetSystemLocale(std::string_view locale);
std::string_view SystemLanguage();

// The language shown: the player's choice (Preferences::language) when it is one of
// gameLanguages, else the system's, else English.
std::string_view Current();
// Chooses a language (a code of gameLanguages, or "" to follow the system's) and saves it with
// the other preferences; texts already on the screen keep their language until it is built again.
void Choose(std::string_view code);

// A catalogue file: the translation of each English text. Faulty lines are logged with
// `sourceName` and skipped.
std::map<std::string, std::string, std::less<>> ParseCatalogue(std::string_view text, std::string_view sourceName);
// Where the catalogue of `code` is read from.
std::filesystem::path CatalogueFile(std::string_view code);

}  // namespace Languages

// Marks an English text for the catalogues where it is written but not yet shown (a constant);
// Tr() translates it where it is shown.
// Gives back the literal itself, so it serves wherever the literal would.
template <std::size_t N>
constexpr const char (&Translatable(const char (&english)[N]))[N] {
    return english;
}

// `english` in the current language. Line ends "\r\n" in data read the same as "\n".
std::string Tr(std::string_view english);
// The same with {0}, {1}, ... replaced by `values`, so that a translation can put them where its
// grammar needs them: Tr("Level {0}", {std::to_string(number)}).
std::string Tr(std::string_view english, std::initializer_list<std::string_view> values);

}  // namespace zimbly
