#include "game_state/PupilNames.h"

#include "game_state/Helpers.h"

#include <utility>

namespace zimbly::PupilNames {
namespace {

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The surname's first character: a whole UTF-8 sequence, so that a name such as "Ørsted" gives
// its letter to the preview rather than half of one.
std::string_view Initial(std::string_view surname) {
    if (surname.empty()) return {};
    std::size_t length = 1;
    while (length < surname.size() && (static_cast<unsigned char>(surname[length]) & 0xC0) == 0x80) ++length;
    return surname.substr(0, length);
}

// The accented Latin letters of the names a class list holds, each with the plain letters a child
// types for it; a letter not listed is dropped by the filter as before.
constexpr std::pair<std::string_view, std::string_view> plainLetters[] = {
    {"À", "A"}, {"Á", "A"}, {"Â", "A"}, {"Ã", "A"}, {"Ä", "A"}, {"Å", "A"}, {"Æ", "AE"}, {"Ç", "C"},
    {"È", "E"}, {"É", "E"}, {"Ê", "E"}, {"Ë", "E"}, {"Ì", "I"}, {"Í", "I"}, {"Î", "I"}, {"Ï", "I"},
    {"Ð", "D"}, {"Ñ", "N"}, {"Ò", "O"}, {"Ó", "O"}, {"Ô", "O"}, {"Õ", "O"}, {"Ö", "O"}, {"Ø", "O"},
    {"Ù", "U"}, {"Ú", "U"}, {"Û", "U"}, {"Ü", "U"}, {"Ý", "Y"}, {"Þ", "TH"}, {"ß", "ss"},
    {"à", "a"}, {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"å", "a"}, {"æ", "ae"}, {"ç", "c"},
    {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"}, {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"},
    {"ð", "d"}, {"ñ", "n"}, {"ò", "o"}, {"ó", "o"}, {"ô", "o"}, {"õ", "o"}, {"ö", "o"}, {"ø", "o"},
    {"ù", "u"}, {"ú", "u"}, {"û", "u"}, {"ü", "u"}, {"ý", "y"}, {"þ", "th"}, {"ÿ", "y"},
    {"Ā", "A"}, {"ā", "a"}, {"Ă", "A"}, {"ă", "a"}, {"Ą", "A"}, {"ą", "a"}, {"Ć", "C"}, {"ć", "c"},
    {"Č", "C"}, {"č", "c"}, {"Ď", "D"}, {"ď", "d"}, {"Đ", "D"}, {"đ", "d"}, {"Ē", "E"}, {"ē", "e"},
    {"Ė", "E"}, {"ė", "e"}, {"Ę", "E"}, {"ę", "e"}, {"Ě", "E"}, {"ě", "e"}, {"Ğ", "G"}, {"ğ", "g"},
    {"Ī", "I"}, {"ī", "i"}, {"İ", "I"}, {"ı", "i"}, {"Ł", "L"}, {"ł", "l"}, {"Ń", "N"}, {"ń", "n"},
    {"Ň", "N"}, {"ň", "n"}, {"Ő", "O"}, {"ő", "o"}, {"Œ", "OE"}, {"œ", "oe"}, {"Ř", "R"}, {"ř", "r"},
    {"Ś", "S"}, {"ś", "s"}, {"Ş", "S"}, {"ş", "s"}, {"Š", "S"}, {"š", "s"}, {"Ť", "T"}, {"ť", "t"},
    {"Ū", "U"}, {"ū", "u"}, {"Ů", "U"}, {"ů", "u"}, {"Ű", "U"}, {"ű", "u"}, {"Ź", "Z"}, {"ź", "z"},
    {"Ż", "Z"}, {"ż", "z"}, {"Ž", "Z"}, {"ž", "z"},
};

// Every listed accented letter replaced by its plain letters; everything else kept as it is.
std::string FoldAccents(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        bool folded = false;
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            for (const auto& [accented, letters] : plainLetters) {
                if (text.substr(at, accented.size()) == accented) {
                    plain += letters;
                    at += accented.size();
                    folded = true;
                    break;
                }
            }
        }
        if (!folded) plain += text[at++];
    }
    return plain;
}

}  // namespace

std::string RegistrationUsername(std::string_view forename, std::string_view surname, int duplicateId) {
    // The initial is taken before folding: "Ørsted" gives "o", "Æsop" gives "ae".
    std::string name = LowerCase(Helpers::RemoveSpecialCharacters(FoldAccents(std::string(forename) + std::string(Initial(surname)))));
    if (duplicateId > 0) name += std::to_string(duplicateId + 1);
    return name;
}

std::string PreviewUsername(std::string_view forename, std::string_view surname) {
    return LowerCase(std::string(forename) + std::string(Initial(surname)));
}

std::string PupilEmail(std::string_view teacherEmail, std::string_view username) {
    const auto at = teacherEmail.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == teacherEmail.size()) return "";
    return std::string(teacherEmail.substr(0, at)) + "+" + std::string(username) + "@" +
           std::string(teacherEmail.substr(at + 1));
}

std::string LoginForm(std::string_view password) { return LowerCase(Helpers::RemoveSpecialCharacters(password)); }

}  // namespace zimbly::PupilNames
