#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// A class of pupils read from the text a teacher gives: the game's own list
// ("forename,surname|forename,surname|...", further fields ignored) or the CSV file a school's
// office exports (one pupil a line; the forename and surname columns found by a header line such
// as "Forename,Surname" or "First name,Last name"; fields in double quotes may hold commas, line
// breaks and doubled quotes; a UTF-8 byte-order mark and CRLF line ends are accepted; ";" serves
// as the separator when the header line has no comma). Without a recognised header the first two
// columns are forename and surname. Names come trimmed of surrounding blanks. Blank records are
// dropped; a record that lacks a name is kept, so that the screen can name it when it skips it.
class ClassList {
public:
    struct Pupil {
        std::string forename;
        std::string surname;
        // Where it stood: the line of a CSV file, or the position (from 1) in a "|" list.
        int line = 0;
        bool HasBothNames() const { return !forename.empty() && !surname.empty(); }
    };

    std::vector<Pupil> pupils;

    // Either format: a text that holds "|" is the game's list (line breaks count as "|" too),
    // any other text is CSV.
    static ClassList Parse(std::string_view text);
    static ClassList ParseRecordList(std::string_view text);
    static ClassList ParseCsv(std::string_view text);

    // The CSV fields of every record, quotes removed; a record's line is where it began.
    struct CsvRecord {
        std::vector<std::string> fields;
        int line = 0;
    };
    static std::vector<CsvRecord> SplitCsv(std::string_view text, char separator = ',');
};

}  // namespace zimbly
