#pragma once

#include "engine/Component.h"
#include "game_state/ClassList.h"

#include <string>
#include <vector>

namespace zimbly {

class RegisterScript;

// The preview of a class list: a walk over the RegisterScript's list on the same object, one
// pupil a frame, that shows the user name and e-mail address each pupil would get first. It
// sends nothing.
class ModifyScript : public Component {
public:
    bool shouldCallDb = false;
    int numberOfStudents = 0;
    int studentNum = 0;
    std::vector<ClassList::Pupil> studentList;

    // Starts the walk over the RegisterScript's current list.
    void ModifyStudents();
    // The names of one pupil, into the RegisterScript's row `studentNum`.
    void ModifyStudent(const std::string& teacherEmail, const std::string& password, const std::string& forename,
                       const std::string& surname, const std::string& classid);

protected:
    void Update() override;
};

}  // namespace zimbly
