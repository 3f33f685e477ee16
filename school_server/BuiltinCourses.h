#pragma once

#include "school_server/SchoolStore.h"

#include <string_view>
#include <vector>

namespace zimbly::school {

// The courses every new school server starts with. Two are made from the game's built-in course
// tables: the easy course (id 2) and the hard course (id 3). Their levels are the Sampler
// edition's scenes, so each scene field takes the "Sampler-" prefix under which the game's
// content names them (content/levels/Sampler-*.level); the school edition loads the scene a
// record names as it is. The third is the year course (id 4), the course file
// content/courses/Year.course built into the server (`yearCourseText`), whose scenes are
// content/levels/Year-*.level.
std::vector<Course> BuiltinCourses();

// The text of content/courses/Year.course, as the build found it.
extern const std::string_view yearCourseText;

// Adds the built-in courses that the database does not hold yet; a course of the same id that
// is there already (perhaps edited by an administrator) is left as it is. The number added.
Result<int> InstallBuiltinCourses(SchoolStore& store, Seconds now);

}  // namespace zimbly::school
