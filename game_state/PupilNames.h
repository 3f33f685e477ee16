#pragma once

#include <string>
#include <string_view>

// The names a class registration gives each pupil: a user name made of the forename and the
// surname's initial, numbered from the second attempt on when the plain name is taken, and an
// e-mail address that sub-addresses the teacher's mailbox, so that the school's mail for a pupil
// reaches the teacher.
namespace zimbly::PupilNames {

// The user name of the registration run: forename + the surname's first character, the common
// accented Latin letters folded to their plain letters (é to e, ø to o, ß to ss), every
// character other than A-Z, a-z, 0-9, "_" and "." removed, lower case; `duplicateId` > 0 (the
// attempt after `duplicateId` refusals) appends duplicateId + 1, so attempts give abcx, abcx2,
// abcx3...
std::string RegistrationUsername(std::string_view forename, std::string_view surname, int duplicateId = 0);

// The preview walk's user name: forename + the surname's first character, lower case, nothing
// removed (what the teacher sees before the run filters it).
std::string PreviewUsername(std::string_view forename, std::string_view surname);

// local + "+" + username + "@" + domain of `teacherEmail`, split at its last "@"; "" when the
// teacher's address has no "@" with text on both sides.
std::string PupilEmail(std::string_view teacherEmail, std::string_view username);

// What the game sends as a password and the login screen checks against: the typed text
// with the same filter and lower case as the login screen applies.
std::string LoginForm(std::string_view password);

}  // namespace zimbly::PupilNames
