#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zimbly::school {

// A password a young child can type from a card: two short common words and a number from 10
// to 99, joined by "-" ("sun-frog-42"). The game's login drops the dashes and any capitals, so
// the child may type it with or without them. Drawn with the system's secure randomness; some
// 21 bits, which the login's throttle makes as good as unguessable over the network.
std::string NewPupilPassword();

// The words passwords are made of: lower-case, three to five letters, each a word a child of
// five knows.
std::span<const std::string_view> PupilPasswordWords();

}  // namespace zimbly::school
