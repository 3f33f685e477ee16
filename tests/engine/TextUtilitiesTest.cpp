#include "engine/TextUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly {
namespace {

TEST(TextUtilitiesTest, SplitKeepsEveryPieceBetweenSeparators) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        Pieces pieces;
    };
    const Case cases[] = {
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"x<S>y<S>", "<S>", {"x", "y", ""}},
        {"x<S<S>y", "<S>", {"x<S", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.separator), c.pieces) << '"' << c.text << '"';
}

TEST(TextUtilitiesTest, HexDigitReadsBothCasesAndRefusesTheRest) {
    EXPECT_EQ(HexDigit('0'), 0);
    EXPECT_EQ(HexDigit('9'), 9);
    EXPECT_EQ(HexDigit('a'), 10);
    EXPECT_EQ(HexDigit('F'), 15);
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(HexDigit(c), -1) << static_cast<int>(c);
}

}  // namespace
}  // namespace zimbly
