/*
 * Converts between a course's level records and its one-record-per-line text. Parse takes the text
 * a line at a time, undoes the escapes, has ParseLevelRecord judge the result and collects the
 * records, while Write puts a comment head and the name before the escaped records. The first bad
 * line ends Parse with an error, so a caller gets a whole course or none. Write checks nothing
 * about the records it is given.
 */
#include "game_state/CourseText.h"

#include "game_state/LevelRecords.h"

#include <optional>
#include <set>

namespace zimbly {

namespace {

constexpr std::string_view nameDirective = "# name:";

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

Result<std::string> Unescape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        // Tested before the index moves on, since a lone backslash at the end has no character
        // after it to read.
        if (i + 1 == line.size()) return Result<std::string>::Failure("a \"\\\" ends the line");
        switch (line[++i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                return Result<std::string>::Failure("\"\\" + std::string(1, line[i]) +
                                                    "\" is no escape (use \\n, \\r or \\\\)");
        }
    }
    return out;
}

std::string Escape(std::string_view record) {
    std::string out;
    out.reserve(record.size());
    for (char c : record) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            // Without this, a field holding a backslash followed by "n" would come back as a line
            // break.
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

Result<CourseText> CourseText::Parse(std::string_view text, std::string_view source) {
    using R = Result<CourseText>;
    const std::string where(source);
    if (text.size() > maximumBytes) {
        return R::Failure(where + ": larger than " + std::to_string(maximumBytes / (1024 * 1024)) + " MiB");
    }
    CourseText course;
    std::optional<int> courseId;
    std::set<int> levelIds;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string at = where + ":" + std::to_string(lineNumber) + ": ";

        // Tested before the comment check below, which would skip it for its "#". If several such
        // lines occur, the last one sets the name.
        if (line.starts_with(nameDirective)) {
            course.name = Trim(line.substr(nameDirective.size()));
            continue;
        }
        // The "#" must be the line's first character; after a leading blank the line is taken as a
        // record.
        if (Trim(line).empty() || line.front() == '#') continue;
        // Comes before the record is added, so 2000 levels pass and a further record fails;
        // comments after the last one do not count.
        if (course.records.size() == maximumLevels) return R::Failure(at + "more than " + std::to_string(maximumLevels) + " levels");

        auto record = Unescape(line);
        if (!record) return R::Failure(at + record.error());
        // The game's own parser decides what a level record is, so a course that imports is a
        // course the game can read.
        auto level = ParseLevelRecord(*record, LevelRecordForm::Server);
        if (!level) return R::Failure(at + level.error());
        if (!courseId) {
            courseId = level->CourseID;
        } else if (*courseId != level->CourseID) {
            return R::Failure(at + "the record is of course " + std::to_string(level->CourseID) + ", the lines before of course " +
                              std::to_string(*courseId));
        }
        if (!levelIds.insert(level->LevelID).second) {
            return R::Failure(at + "level " + std::to_string(level->LevelID) + " is in the course twice");
        }
        course.records.push_back(std::move(*record));
    }
    if (course.records.empty()) return R::Failure(where + ": no level records");
    // At least one record was kept, so courseId has a value here.
    course.id = *courseId;
    if (course.name.empty()) course.name = "Course " + std::to_string(course.id);
    return course;
}

std::string CourseText::Write(std::string_view courseName, const std::vector<std::string>& records) {
    std::string out = "# A Zimbly course: one level record per line, in course order. In a field, \\n is a line\n"
                      "# break and \\\\ a backslash. Check it with: zimbly-school-server import-course FILE\n";
    std::string name(courseName);
    for (char& c : name) {
        // A break would push the rest of the name onto a line of its own, which Parse would no
        // longer read as the name.
        if (c == '\n' || c == '\r') c = ' ';
    }
    out += std::string(nameDirective) + " " + name + "\n";
    for (const std::string& record : records) out += Escape(record) + "\n";
    return out;
}

}  // namespace zimbly
