#include "game_state/ClassList.h"
#include "game_state/PupilNames.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zimbly {
namespace {

using Names = std::vector<std::tuple<std::string, std::string, int>>;

Names Read(const ClassList& list) {
    Names names;
    for (const auto& pupil : list.pupils) names.emplace_back(pupil.forename, pupil.surname, pupil.line);
    return names;
}

TEST(ClassListTest, TheGamesListGivesForenameAndSurnameAndKeepsARecordWithoutASurname) {
    // Further fields (class, year group) are ignored; blank records and blanks around names go.
    const ClassList list = ClassList::Parse(" Abc , Xyz ,3B,Year 3|Mary Ann,O'Neil||Zed|\n");
    EXPECT_EQ(Read(list), (Names{{"Abc", "Xyz", 1}, {"Mary Ann", "O'Neil", 2}, {"Zed", "", 3}}));
    EXPECT_FALSE(list.pupils[2].HasBothNames());
}

TEST(ClassListTest, AnOfficeExportIsReadByItsHeaderWithQuotesAByteOrderMarkAndCrlf) {
    const std::string csv =
        "\xEF\xBB\xBF" "UPN,\"Surname\",Legal Forename,Year\r\n"
        "A1,Lovelace,Ada,3\r\n"
        "A2,\"O'Neil, Jr\",\"Mary \"\"May\"\" Ann\",3\r\n"
        "\r\n"
        "A3,\"Two\nLines\",Bo,3\r\n"
        "A4,,Zed,3\r\n"
        "A5,Turing,Alan";
    EXPECT_EQ(Read(ClassList::Parse(csv)), (Names{{"Ada", "Lovelace", 2},
                                                  {"Mary \"May\" Ann", "O'Neil, Jr", 3},
                                                  {"Bo", "Two\nLines", 5},
                                                  {"Zed", "", 7},
                                                  {"Alan", "Turing", 8}}));
}

TEST(ClassListTest, HeadersAndSeparatorsOfOtherExports) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, Names>>{
             {"First name;Last name\nAda;Lovelace\n", {{"Ada", "Lovelace", 2}}},
             {"family_name,given-name\nLovelace,Ada", {{"Ada", "Lovelace", 2}}},
             // No header: the first two columns, every line a pupil.
             {"Ada,Lovelace\nAlan,Turing\n", {{"Ada", "Lovelace", 1}, {"Alan", "Turing", 2}}},
             {"", {}},
             {"\xEF\xBB\xBF\r\n \r\n", {}},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Read(ClassList::Parse(text)), expected);
    }
}

TEST(PupilNamesTest, UserNamesAreNumberedFromTheSecondAttemptAndTheMailSubAddressesTheTeacher) {
    EXPECT_EQ(PupilNames::RegistrationUsername("Abc", "Xyz"), "abcx");
    EXPECT_EQ(PupilNames::RegistrationUsername("Abc", "Xyz", 1), "abcx2");
    EXPECT_EQ(PupilNames::RegistrationUsername("Abc", "Xyz", 2), "abcx3");
    EXPECT_EQ(PupilNames::RegistrationUsername("Mary Ann", "O'Neil"), "maryanno");
    EXPECT_EQ(PupilNames::RegistrationUsername("D'Arcy", "Smith-Jones"), "darcys");
    // Accented letters become the plain letters a child can type, also as the initial; a letter
    // with no plain form is dropped whole.
    for (const auto& [forename, surname, expected] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"Zoë", "Ørsted", "zoeo"},
             {"José", "Núñez", "josen"},
             {"Jürgen", "Straße", "jurgens"},
             {"Søren", "Åberg", "sorena"},
             {"François", "Çelik", "francoisc"},
             {"Æsa", "Ærø", "aesaae"},
             {"Renée", "Groß", "reneeg"},
             {"Łucja", "Żak", "lucjaz"},
             {"Zoë", "Ørsted-Æ", "zoeo"},
             {"Ana雪", "Björk", "anab"},
             {"雪", "李", ""},
         }) {
        EXPECT_EQ(PupilNames::RegistrationUsername(forename, surname), expected) << forename << " " << surname;
    }
    EXPECT_EQ(PupilNames::PreviewUsername("Mary Ann", "O'Neil"), "mary anno");
    EXPECT_EQ(PupilNames::PreviewUsername("Zoë", "Ørsted"), "zoëØ");

    EXPECT_EQ(PupilNames::PupilEmail("l.teacher@school.example", "abcx"), "l.teacher+abcx@school.example");
    for (const char* broken : {"", "teacher", "@school.example", "teacher@"}) {
        EXPECT_EQ(PupilNames::PupilEmail(broken, "abcx"), "") << broken;
    }
    EXPECT_EQ(PupilNames::LoginForm("Start-123 Go"), "start123go");
}

}  // namespace
}  // namespace zimbly
