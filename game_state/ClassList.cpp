/*
 * Turns class-list text into pupils with trimmed names and a number telling where each one stood.
 * Parse picks one of two paths. The record path turns line breaks into "|" and cuts the text with
 * Split, while the CSV path settles the separator from the first line, lets SplitCsv handle the
 * quoting, and then looks for a header before reading names. Both paths work on the whole text in
 * memory and share no state between calls.
 */
#include "game_state/ClassList.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zimbly {
namespace {

std::string Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    // For "  Ann " first is 2 and last is 4, so three characters are kept. Once first is found,
    // last exists too.
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    return text.starts_with(bom) ? text.substr(bom.size()) : text;
}

// Header words in lower case with blanks, "_" and "-" removed.
std::string HeaderKey(std::string_view field) {
    std::string key;
    for (char c : Trim(field)) {
        if (c == ' ' || c == '_' || c == '-') continue;
        // Only A to Z are folded, so the result does not depend on the locale and the bytes of
        // other UTF-8 letters pass unchanged. "First_Name" becomes "firstname".
        key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}

bool IsForenameHeader(const std::string& key) {
    static constexpr std::array<std::string_view, 6> words = {"forename", "firstname", "givenname", "first",
                                                             "legalforename", "preferredforename"};
    return std::find(words.begin(), words.end(), key) != words.end();
}

bool IsSurnameHeader(const std::string& key) {
    static constexpr std::array<std::string_view, 6> words = {"surname", "lastname", "familyname", "last",
                                                             "legalsurname", "preferredsurname"};
    return std::find(words.begin(), words.end(), key) != words.end();
}

// Splits at `separator`, keeping empty pieces.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        // Text with n separators gives n + 1 pieces: "a||b" gives "a", "" and "b", and empty text
        // gives one empty piece. After a trailing separator `from` equals the size, which substr
        // still accepts.
        const auto at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + 1;
    }
}

ClassList FromRecords(std::string_view text, int forenameField, int surnameField) {
    // The pieces Split returns are views into this copy, so it must outlive the loop and stay
    // unchanged during it.
    std::string records(WithoutByteOrderMark(text));
    std::replace(records.begin(), records.end(), '\n', '|');
    std::replace(records.begin(), records.end(), '\r', '|');
    ClassList list;
    int position = 0;
    for (std::string_view record : Split(records, '|')) {
        if (Trim(record).empty()) continue;
        // Counted after the blank check, so the empty piece that CRLF leaves between two records
        // takes no number.
        ++position;
        const auto fields = Split(record, ',');
        ClassList::Pupil pupil;
        auto field = [&](int i) { return i < static_cast<int>(fields.size()) ? Trim(fields[i]) : std::string(); };
        pupil.forename = field(forenameField);
        pupil.surname = field(surnameField);
        pupil.line = position;
        list.pupils.push_back(std::move(pupil));
    }
    return list;
}

}  // namespace

ClassList ClassList::Parse(std::string_view text) {
    return text.find('|') != std::string_view::npos ? ParseRecordList(text) : ParseCsv(text);
}

ClassList ClassList::ParseRecordList(std::string_view text) { return FromRecords(text, 0, 1); }

std::vector<ClassList::CsvRecord> ClassList::SplitCsv(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;      // inside a quoted field
    bool fieldStarted = false;  // the record has a character or separator so far
    int line = 1;
    record.line = 1;
    auto endField = [&] {
        record.fields.push_back(std::move(field));
        field.clear();
    };
    auto endRecord = [&] {
        // An empty line has neither a character nor a separator and adds no record, while "a,"
        // adds two fields, the second empty. The same test keeps a final line break from adding a
        // record at the end.
        if (fieldStarted || !field.empty()) {
            endField();
            records.push_back(std::move(record));
        }
        record = CsvRecord{};
        fieldStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one, and the extra step skips its
                // second half; a quote on its own closes the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && Trim(field).empty()) {
            // A quote opens a field only at its start (blanks before it are dropped).
            field.clear();
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
            fieldStarted = true;
        } else if (c == '\r' || c == '\n') {
            // CRLF is taken as one line end, or each such line would count twice.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
            ++line;
            record.line = line;
        } else {
            if (!fieldStarted && field.empty()) record.line = line;
            field += c;
            fieldStarted = true;
        }
    }
    endRecord();
    return records;
}

ClassList ClassList::ParseCsv(std::string_view text) {
    text = WithoutByteOrderMark(text);
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    const char separator =
        firstLine.find(',') == std::string_view::npos && firstLine.find(';') != std::string_view::npos ? ';' : ',';
    std::vector<CsvRecord> records = SplitCsv(text, separator);

    std::size_t forenameColumn = 0, surnameColumn = 1;
    std::size_t firstPupil = 0;
    if (!records.empty()) {
        std::optional<std::size_t> forename, surname;
        const auto& header = records.front().fields;
        for (std::size_t column = 0; column < header.size(); ++column) {
            const std::string key = HeaderKey(header[column]);
            if (!forename && IsForenameHeader(key)) forename = column;
            if (!surname && IsSurnameHeader(key)) surname = column;
        }
        // Both headings must be found. With just one, the first row is read as a pupil and the
        // first two columns keep their default roles.
        if (forename && surname) {
            forenameColumn = *forename;
            surnameColumn = *surname;
            firstPupil = 1;
        }
    }

    ClassList list;
    for (std::size_t i = firstPupil; i < records.size(); ++i) {
        const auto& fields = records[i].fields;
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return Trim(f).empty(); })) continue;
        Pupil pupil;
        pupil.forename = forenameColumn < fields.size() ? Trim(fields[forenameColumn]) : "";
        pupil.surname = surnameColumn < fields.size() ? Trim(fields[surnameColumn]) : "";
        pupil.line = records[i].line;
        list.pupils.push_back(std::move(pupil));
    }
    return list;
}

}  // namespace zimbly
