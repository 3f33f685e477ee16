#include "menus/ModifyScript.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "game_state/PupilNames.h"
#include "menus/RegisterScript.h"

namespace zimbly {

void ModifyScript::ModifyStudents() {
    const RegisterScript* registration = GetComponent<RegisterScript>();
    studentList = registration ? registration->studentList : std::vector<ClassList::Pupil>{};
    studentNum = 0;
    numberOfStudents = static_cast<int>(studentList.size());
    Log::Info("Number of students = " + std::to_string(numberOfStudents));
    shouldCallDb = true;
}

void ModifyScript::Update() {
    if (!shouldCallDb) return;
    RegisterScript* registration = GetComponent<RegisterScript>();
    // A run started meanwhile writes the rows itself.
    if (!registration || registration->IsRunning() || studentNum >= numberOfStudents) {
        shouldCallDb = false;
        return;
    }
    const ClassList::Pupil& pupil = studentList[static_cast<std::size_t>(studentNum)];
    const InputField* teacher = registration->inputTeacherEmail.Get();
    ModifyStudent(teacher ? teacher->text : "", "", pupil.forename, pupil.surname, "");
}

void ModifyScript::ModifyStudent(const std::string& teacherEmail, const std::string& /*password*/,
                                 const std::string& forename, const std::string& surname,
                                 const std::string& /*classid*/) {
    shouldCallDb = false;
    RegisterScript* registration = GetComponent<RegisterScript>();
    const auto index = static_cast<std::size_t>(studentNum);
    ++studentNum;
    // The walk goes on to the next pupil: nothing is sent, so no answer would.
    shouldCallDb = true;
    if (forename.empty() || surname.empty()) return;
    // The name registration tries first, filtered as it will be sent, so that the preview
    // shows what the pupils will type.
    const std::string username = PupilNames::RegistrationUsername(forename, surname);
    const std::string email = PupilNames::PupilEmail(teacherEmail, username);
    Log::Info(username + " " + email);
    if (registration && index < registration->rows.size()) {
        registration->rows[index].username = username;
        registration->rows[index].note = email.empty() ? "" : email;
    }
}

}  // namespace zimbly
