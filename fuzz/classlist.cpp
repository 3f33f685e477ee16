// Any bytes as a class list, in both of its formats, and the names derived from its pupils.
#include "game_state/ClassList.h"
#include "game_state/PupilNames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zimbly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ClassList& list : {ClassList::Parse(text), ClassList::ParseCsv(text), ClassList::ParseRecordList(text)}) {
        int previousLine = 0;
        for (const ClassList::Pupil& pupil : list.pupils) {
            // Pupils come in the order of the text, names trimmed.
            Require(pupil.line >= previousLine);
            previousLine = pupil.line;
            for (const std::string* name : {&pupil.forename, &pupil.surname}) {
                Require(name->empty() || (name->front() != ' ' && name->back() != ' '));
            }
            const std::string username = PupilNames::RegistrationUsername(pupil.forename, pupil.surname, 19);
            for (char c : username) Require(c == '_' || c == '.' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
            (void)PupilNames::PupilEmail(pupil.forename, username);
        }
    }
    return 0;
}
