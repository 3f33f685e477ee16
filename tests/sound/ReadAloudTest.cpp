#include "sound/ReadAloud.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// What the voice says for a text as the screens show it.
TEST(ReadAloudTest, TextsAreSaidInWordsAChildHearsWell) {
    struct Case {
        const char* shown;
        const char* spoken;
    };
    const Case cases[] = {
        {"Use the \"Walk\" command to guide the cat to the finish tile.", "Use the Walk command to guide the cat to the finish tile."},
        // Capitals are words, not letters to spell.
        {"Try collecting all the COINS to earn 2 stars.", "Try collecting all the coins to earn 2 stars."},
        {"NICE ONE!", "nice one!"},
        {"A", "A"},
        // A topic's two names with a pause between; a level's place in the course.
        {"Sequencing - Movement", "Sequencing. Movement"},
        {"(2/25)", "2 of 25"},
        // Program texts are for the machine.
        {"Program=W,1,W,1-Function= is the answer", "is the answer"},
        {"Program=W,1-Function=", ""},
        {"  Sequencing \n", "Sequencing"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAloud::Spoken(c.shown), c.spoken) << c.shown;
}

}  // namespace
}  // namespace zimbly
