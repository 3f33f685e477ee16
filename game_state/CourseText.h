#pragma once

#include "engine/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// A course as a text file a teacher can read and edit: one level record per line, in course
// order. A line break inside a field (the introduction pages' descriptions have them) is
// written "\n" (line feed) or "\r" (carriage return), and a backslash "\\". Empty lines and
// lines starting with "#" are comments; a comment "# name: TEXT" names the course.
//
// Every record is checked by the game's own level record parser (server form) before anything
// is taken, and all records must carry the same course id (field 11): that is the course's id.
// The school server imports such files; zimbly-cli plays them.
struct CourseText {
    static constexpr std::size_t maximumBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maximumLevels = 2000;

    int id = 0;
    std::string name;
    std::vector<std::string> records;  // level record texts, in course order

    // The course in `text`; `source` names the file in the error, which also gives the line.
    static Result<CourseText> Parse(std::string_view text, std::string_view source);
    static std::string Write(std::string_view name, const std::vector<std::string>& records);
};

}  // namespace zimbly
