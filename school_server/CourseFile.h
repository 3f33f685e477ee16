#pragma once

#include "engine/Result.h"
#include "game_state/CourseText.h"
#include "school_server/SchoolStore.h"

#include <string>
#include <string_view>

namespace zimbly::school {

// A course file (the format is CourseText's, game_state/CourseText.h) as the store's Course.
struct CourseFile {
    static constexpr std::size_t maximumBytes = CourseText::maximumBytes;
    static constexpr std::size_t maximumLevels = CourseText::maximumLevels;

    // The course in `text`; `source` names the file in the error, which also gives the line.
    static Result<Course> Parse(std::string_view text, std::string_view source);
    static std::string Write(const Course& course);
};

}  // namespace zimbly::school
