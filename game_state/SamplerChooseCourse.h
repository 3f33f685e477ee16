#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/Result.h"
#include "game_state/LevelProgress.h"

#include <functional>
#include <string>
#include <string_view>

namespace zimbly {

// A course button of the Sampler edition's course choice screen: loads the built-in course with
// the results of its save file and opens the level select.
class SamplerChooseCourse : public Component {
public:
    enum class Course { Easy = 0, Hard = 1 };

    Course course = Course::Easy;
    // Shows the child a short message on the course choice screen when the course's save file
    // cannot be read; set by the screen. The way out is the screen's delete button.
    std::function<void(std::string_view)> showProblem;
    static constexpr std::string_view damagedSaveMessage =
        Translatable("Your saved stars for this course could not be read. Press the bin to start the course again.");

    // The button's action: loads the course and opens "SamplerLevelSelect"; stays on this
    // screen, with the message, when the save file is damaged.
    void GoToLevelSelect();
    // Loads the chosen course into the game state: the built-in table, then the save file's
    // results. Fails, with the game state already reset, when the save file cannot be read.
    Status LoadCourseLevelData();
    // LoadCourseLevelData, then what the level select needs of a loaded course: its topics, the
    // player a pupil, the progress marked loaded. Fails as LoadCourseLevelData does.
    Status StartCourse();

    // The save file's results into the level list, matched by LevelID.
    static void AddProgressData(const LevelList& progressData);
    static int GetPoints();
    static std::string CourseName(Course course) { return course == Course::Hard ? "hard" : "easy"; }

protected:
    void Start() override;
};

}  // namespace zimbly
