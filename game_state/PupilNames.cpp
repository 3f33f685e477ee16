#include "game_state/PupilNames.h"

#include "game_state/Helpers.h"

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

}  // namespace

std::string RegistrationUsername(std::string_view forename, std::string_view surname, int duplicateId) {
    std::string name = LowerCase(Helpers::RemoveSpecialCharacters(std::string(forename) + std::string(Initial(surname))));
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
