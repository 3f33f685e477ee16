#pragma once

#include "engine/Result.h"
#include "game_state/CourseText.h"
#include "game_state/SamplerChooseCourse.h"

namespace zimbly {

class Engine;

// Loads a Sampler course as its button on the course choice screen does, for the starts that go
// straight to a level (zimbly --course and its tutorial recorder, zimbly-cli run and
// verify-course): the game state and the sound player made when they do not exist yet, the
// Sampler edition chosen, the built-in table with the save file's results, its topics, the player
// a logged-in pupil. Opens no scene; the caller makes a level active and loads it. Fails, with
// the game state reset, when the course's save file cannot be read.
Status PrepareSamplerCourse(Engine& engine, SamplerChooseCourse::Course course);

// The same for a course file (content/courses/), as the school edition's login leaves the game:
// the game state and the sound player made, a pupil logged in, the file's records read as the
// server's level list, with their topics. No server answers the results: the finish detector
// rates them as after an upload that failed. Fails when a record does not parse.
Status PrepareCourseFile(Engine& engine, const CourseText& course);

}  // namespace zimbly
