#include "menus/RegisterScript.h"

#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game_state/PupilNames.h"
#include "menus/ModifyScript.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

using KeystileAsset::CallbackOn;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;

namespace {

// A class list is a few kilobytes; anything far larger is not one.
constexpr std::size_t maximumListBytes = 1 << 20;

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool IsClassId(const std::string& text) {
    return !text.empty() && text.size() < 16 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           text.find_first_not_of('0') != std::string::npos;
}

std::string FullName(const ClassList::Pupil& pupil) {
    if (pupil.surname.empty()) return pupil.forename;
    if (pupil.forename.empty()) return pupil.surname;
    return pupil.forename + " " + pupil.surname;
}

}  // namespace

std::filesystem::path RegisterScript::ClassListFolder() { return DataFolder::Path() / "class-lists"; }

void RegisterScript::Say(const std::string& message) {
    if (Text* text = listMessage.Get()) text->text = message;
}

// ---- The one-pupil form ----

void RegisterScript::RegisterAStudent() {
    InputField* fields[] = {inputUsername.Get(),  inputEmail.Get(),     inputPassword.Get(), inputConfirmPassword.Get(),
                            inputClassID.Get(),   inputFirstname.Get(), inputLastname.Get()};
    Text* message = formMessage.Get();
    auto tell = [message](std::string_view text) {
        if (message) message->text = text;
    };
    if (std::any_of(std::begin(fields), std::end(fields), [](InputField* f) { return f == nullptr; })) {
        Log::Error(missingFields);
        tell(missingFields);
        return;
    }
    if (inputPassword->text != inputConfirmPassword->text) {
        Log::Warning(passwordsDontMatch);
        tell(passwordsDontMatch);
        return;
    }
    Keystile_Manager* manager = Keystile::Manager();
    if (!manager) {
        tell("The screen has no connection to the school server.");
        return;
    }
    tell("Registering " + inputUsername->text + "...");
    // The login screen sends the filtered, lower-case form of what a pupil types, so that is
    // the form the password must be registered in for the pupil to be able to log in.
    manager->ExecuteOnServer("RegisterStudent", CallbackOn(*this, &RegisterScript::FormSuccess),
                             CallbackOn(*this, &RegisterScript::FormError),
                             {inputEmail->text, inputUsername->text,
                              PupilNames::LoginForm(inputPassword->text), inputFirstname->text, inputLastname->text,
                              inputClassID->text},
                             /*passwordAt=*/2);
}

void RegisterScript::FormSuccess(const std::vector<std::string>& datas) {
    const std::string answer = datas.empty() ? "" : datas[0];
    Log::Info("Registration succeeded: " + answer);
    if (Text* message = formMessage.Get()) message->text = answer.empty() ? "Registered." : answer + ".";
}

void RegisterScript::FormError(const std::string& errorMessage) {
    Log::Warning(errorMessage);
    if (Text* message = formMessage.Get()) message->text = "Not registered: " + errorMessage;
}

// ---- The class list ----

void RegisterScript::LoadListFile() {
    if (running) return;
    const std::string typed = inputListPath ? Trimmed(inputListPath->text) : "";
    if (typed.empty()) {
        Say("Please type the path of a class list file, or choose one below.");
        return;
    }
    std::filesystem::path path(typed);
    if (path.is_relative()) path = ClassListFolder() / path;
    auto text = ReadFile(path, maximumListBytes);
    if (!text) {
        Say("The class list " + path.string() + " could not be read: " + text.error());
        return;
    }
    SetClassList(*text, path.filename().string());
}

void RegisterScript::UsePastedList() {
    if (running) return;
    const std::string pasted = inputPastedList ? inputPastedList->text : "";
    if (Trimmed(pasted).empty()) {
        Say("Please paste or type a class list: forename,surname|forename,surname|...");
        return;
    }
    SetClassList(pasted, "the pasted list");
}

void RegisterScript::SetClassList(std::string_view text, std::string_view source) {
    if (running) return;
    studentList = ClassList::Parse(text).pupils;
    numberOfStudentsToRegister = static_cast<int>(studentList.size());
    studentNum = 0;
    rows.clear();
    handOutFile.clear();
    int withoutName = 0;
    for (const ClassList::Pupil& pupil : studentList) {
        Row row;
        row.pupil = pupil;
        if (!pupil.HasBothNames()) {
            ++withoutName;
            row.note = pupil.surname.empty() ? "no surname: will be skipped" : "no forename: will be skipped";
        }
        rows.push_back(std::move(row));
    }
    // The names each pupil would get, shown before anything is sent.
    if (ModifyScript* preview = GetComponent<ModifyScript>()) preview->ModifyStudents();
    std::string said = std::to_string(numberOfStudentsToRegister) + " pupils in " + std::string(source) + ".";
    if (withoutName > 0) said += " " + std::to_string(withoutName) + " without a full name will be skipped.";
    Say(said);
}

// ---- The run ----

void RegisterScript::RegisterStudents() {
    if (running) return;
    if (studentList.empty()) {
        Say("Please open a class list first.");
        return;
    }
    runTeacherEmail = inputTeacherEmail ? Trimmed(inputTeacherEmail->text) : "";
    runPassword = inputInitialPassword ? inputInitialPassword->text : "";
    runClassId = inputListClassID ? Trimmed(inputListClassID->text) : "";
    if (PupilNames::PupilEmail(runTeacherEmail, "x").empty()) {
        Say("Please give your e-mail address (such as name@school.example): each pupil gets one made from it.");
        return;
    }
    if (PupilNames::LoginForm(runPassword).size() < 3) {
        Say("The initial password needs at least 3 letters or digits.");
        return;
    }
    if (!IsClassId(runClassId)) {
        Say("Please give the class id: the number of the class on the school server.");
        return;
    }
    if (!Keystile::Manager() || !Keystile::Session().LoggedIn) {
        Say("Please log in as a teacher first.");
        return;
    }
    for (Row& row : rows) {
        row.state = Row::State::Listed;
        if (!row.pupil.HasBothNames()) continue;
        row.note.clear();
        row.username = PupilNames::RegistrationUsername(row.pupil.forename, row.pupil.surname);
    }
    studentNum = 0;
    duplicateId = 0;
    transportFailuresInARow = 0;
    answerLostForThisName = false;
    pausedUntil = 0;
    handOutFile.clear();
    running = true;
    shouldRegister = true;
    Log::Info("Number of students = " + std::to_string(numberOfStudentsToRegister));
    Say("Registering " + std::to_string(numberOfStudentsToRegister) + " pupils...");
}

void RegisterScript::Update() {
    if (!shouldRegister || Time::time() < pausedUntil) return;
    if (studentNum >= numberOfStudentsToRegister) {
        shouldRegister = false;
        EndRun("");
        return;
    }
    const ClassList::Pupil& pupil = studentList[static_cast<std::size_t>(studentNum)];
    if (!pupil.HasBothNames()) {
        Row& row = rows[static_cast<std::size_t>(studentNum)];
        row.state = Row::State::Skipped;
        row.note = pupil.surname.empty() ? "no surname: skipped" : "no forename: skipped";
        Log::Warning("Line " + std::to_string(pupil.line) + " (" + FullName(pupil) + ") has no " +
                     (pupil.surname.empty() ? "surname" : "forename") + " and was skipped.");
        NextPupil();
        return;
    }
    RegisterStudent(runTeacherEmail, runPassword, pupil.forename, pupil.surname, runClassId);
}

void RegisterScript::RegisterStudent(const std::string& teacherEmail, const std::string& password,
                                     const std::string& forename, const std::string& surname,
                                     const std::string& classid) {
    const std::string username = PupilNames::RegistrationUsername(forename, surname, duplicateId);
    const std::string email = PupilNames::PupilEmail(teacherEmail, username);
    const std::string first = Trimmed(forename), last = Trimmed(surname);
    Log::Info(email + " " + username + " " + first + " " + last + " " + classid);
    if (studentNum < static_cast<int>(rows.size())) {
        rows[static_cast<std::size_t>(studentNum)].username = username;
        Say("Registering " + FullName(studentList[static_cast<std::size_t>(studentNum)]) + " as " + username + "... (" +
            std::to_string(studentNum + 1) + " of " + std::to_string(numberOfStudentsToRegister) + ")");
    }
    shouldRegister = false;
    Keystile_Manager* manager = Keystile::Manager();
    if (!manager) {
        EndRun("The screen lost its connection to the school server.");
        return;
    }
    manager->ExecuteOnServer("RegisterStudent", CallbackOn(*this, &RegisterScript::RegisterSuccess),
                             CallbackOn(*this, &RegisterScript::RegisterError),
                             {email, username, PupilNames::LoginForm(password), first, last, classid}, /*passwordAt=*/2);
}

void RegisterScript::RegisterSuccess(const std::vector<std::string>& datas) {
    Log::Info("Registration succeeded: " + (datas.empty() ? std::string() : datas[0]));
    if (!running) return;
    rows[static_cast<std::size_t>(studentNum)].state = Row::State::Registered;
    transportFailuresInARow = 0;
    NextPupil();
}

RegisterScript::Refusal RegisterScript::Classify(const std::string& errorMessage) {
    auto has = [&](std::string_view part) { return errorMessage.find(part) != std::string::npos; };
    if (errorMessage.starts_with(Keystile_Manager::serverCantBeReached) || errorMessage == Keystile_Manager::tokensDontMatch) {
        return Refusal::Transport;
    }
    if (has("taken")) return Refusal::NameTaken;
    // The server's own words for a passing trouble: its database or its password hashing.
    if (has("try again")) return Refusal::Transport;
    if (has("could not be read")) return Refusal::ThisPupil;
    // No such class, not a teacher, no session, the session over, or a server that does not
    // register pupils: the next pupil would get the same answer.
    return Refusal::EveryPupil;
}

void RegisterScript::RegisterError(const std::string& errorMessage) {
    Log::Warning(errorMessage);
    if (!running) return;
    Row& row = rows[static_cast<std::size_t>(studentNum)];
    switch (Classify(errorMessage)) {
        case Refusal::NameTaken:
            transportFailuresInARow = 0;
            if (answerLostForThisName) {
                row.note = "may also have been registered as " + row.username + " when the connection failed";
                answerLostForThisName = false;
            }
            if (duplicateId + 1 >= maximumNamedAttempts) {
                row.state = Row::State::NotRegistered;
                row.note = "the names " + PupilNames::RegistrationUsername(row.pupil.forename, row.pupil.surname) + " to " +
                           row.username + " are all taken";
                NextPupil();
                return;
            }
            ++duplicateId;
            shouldRegister = true;
            return;
        case Refusal::Transport: {
            // The same name again: the request may not have arrived at all.
            answerLostForThisName = true;
            if (++transportFailuresInARow >= maximumTransportFailures) {
                row.note = "the school server could not be reached";
                EndRun("The school server could not be reached " + std::to_string(maximumTransportFailures) +
                       " times in a row, so the run stopped. (" + errorMessage + ")");
                return;
            }
            pausedUntil = Time::time() + std::min(maximumPauseSeconds, std::pow(2.0f, static_cast<float>(transportFailuresInARow - 1)));
            Say("The school server did not answer; trying " + row.username + " again in " +
                std::to_string(static_cast<int>(pausedUntil - Time::time() + 0.5f)) + " s...");
            shouldRegister = true;
            return;
        }
        case Refusal::ThisPupil:
            transportFailuresInARow = 0;
            row.state = Row::State::NotRegistered;
            row.note = errorMessage;
            NextPupil();
            return;
        case Refusal::EveryPupil:
            row.note = errorMessage;
            EndRun("The school server refused: " +
                   (errorMessage.starts_with("ERROR: ") ? errorMessage.substr(7) : errorMessage) + " The run stopped.");
            return;
    }
}

void RegisterScript::NextPupil() {
    duplicateId = 0;
    answerLostForThisName = false;
    ++studentNum;
    shouldRegister = true;
}

std::string RegisterScript::Counts() const {
    int registered = 0, notRegistered = 0;
    for (const Row& row : rows) (row.state == Row::State::Registered ? registered : notRegistered)++;
    return std::to_string(registered) + " registered, " + std::to_string(notRegistered) + " not registered";
}

void RegisterScript::EndRun(const std::string& why) {
    running = false;
    shouldRegister = false;
    for (Row& row : rows) {
        if (row.state == Row::State::Listed) {
            row.state = Row::State::NotRegistered;
            row.note = row.note.empty() ? "not sent" : row.note;
        }
    }
    // A hand-out of an earlier run is never overwritten: the teacher may not have printed it.
    const std::string stem = "class-" + runClassId + "-user-names";
    std::filesystem::path path;
    for (int n = 1; n < 1000; ++n) {
        auto candidate = DataFolder::PathOf(stem + (n > 1 ? "-" + std::to_string(n) : "") + ".txt");
        if (!candidate) break;
        if (!FileExists(*candidate)) {
            path = *candidate;
            break;
        }
    }
    std::string written;
    if (!path.empty() && WriteFileAtomic(path, HandOutText()).ok()) {
        handOutFile = path;
        written = " The list is in " + path.string() + ".";
    } else {
        written = " The list could not be written to the data folder.";
    }
    const std::string counts = Counts() + ".";
    Log::Info((why.empty() ? "Class registration finished: " : "Class registration stopped: ") + counts);
    Say((why.empty() ? "Done: " + counts : why + " " + counts) + written);
}

std::string RegisterScript::HandOutText() const {
    std::string registered, others;
    for (const Row& row : rows) {
        if (row.state == Row::State::Registered) {
            registered += FullName(row.pupil) + "\t" + row.username + (row.note.empty() ? "" : "\t(" + row.note + ")") + "\n";
        } else {
            others += FullName(row.pupil) + " (line " + std::to_string(row.pupil.line) + ")\t" +
                      (row.note.empty() ? "not registered" : row.note) + "\n";
        }
    }
    std::string text = "Class " + runClassId + ": user names\n\n" + registered;
    if (!others.empty()) text += "\nNot registered:\n" + others;
    return text;
}

}  // namespace zimbly
