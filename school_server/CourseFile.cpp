/*
 * Turns course text into the store's Course and back by way of CourseText; a parse error passes
 * through unchanged, and writing hands over the name and records but not the id.
 */
#include "school_server/CourseFile.h"

#include "game_state/CourseText.h"

namespace zimbly::school {

Result<Course> CourseFile::Parse(std::string_view text, std::string_view source) {
    auto parsed = CourseText::Parse(text, source);
    if (!parsed) return Result<Course>::Failure(parsed.error());
    Course course;
    course.id = parsed->id;
    course.name = std::move(parsed->name);
    course.records = std::move(parsed->records);
    return course;
}

std::string CourseFile::Write(const Course& course) { return CourseText::Write(course.name, course.records); }

}  // namespace zimbly::school
