#include "menus/RegisterScript.h"

#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Languages.h"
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
        if (message) message->text = Tr(text);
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
        tell(Translatable("The screen has no connection to the school server."));
        return;
    }
    if (message) message->text = Tr("Registering {0}...", {inputUsername->text});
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
    if (Text* message = formMessage.Get()) message->text = answer.empty() ? Tr("Registered.") : answer + ".";
}

void RegisterScript::FormError(const std::string& errorMessage) {
    Log::Warning(errorMessage);
    if (Text* message = formMessage.Get()) message->text = Tr("Not registered: {0}", {errorMessage});
}

// ---- The class list ----

void RegisterScript::LoadListFile() {
    if (running) return;
    const std::string typed = inputListPath ? Trimmed(inputListPath->text) : "";
    if (typed.empty()) {
        Say(Tr("Please type the path of a class list file, or choose one below."));
        return;
    }
    std::filesystem::path path(typed);
    if (path.is_relative()) path = ClassListFolder() / path;
    auto text = ReadFile(path, maximumListBytes);
    if (!text) {
        Say(Tr("The class list {0} could not be read: {1}", {path.string(), text.error()}));
        return;
    }
    SetClassList(*text, path.filename().string());
}

void RegisterScript::UsePastedList() {
    if (running) return;
    const std::string pasted = inputPastedList ? inputPastedList->text : "";
    if (Trimmed(pasted).empty()) {
        Say(Tr("Please paste or type a class list: forename,surname|forename,surname|..."));
        return;
    }
    SetClassList(pasted, Tr("the pasted list"));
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
            row.note = pupil.surname.empty() ? Tr("no surname: will be skipped") : Tr("no forename: will be skipped");
        }
        rows.push_back(std::move(row));
    }
    // The names each pupil would get, shown before anything is sent.
    if (ModifyScript* preview = GetComponent<ModifyScript>()) preview->ModifyStudents();
    std::string said = Tr("{0} pupils in {1}.", {std::to_string(numberOfStudentsToRegister), source});
    if (withoutName > 0) said += " " + Tr("{0} without a full name will be skipped.", {std::to_string(withoutName)});
    Say(said);
}

// ---- The run ----

void RegisterScript::RegisterStudents() {
    if (running) return;
    if (studentList.empty()) {
        Say(Tr("Please open a class list first."));
        return;
    }
    runTeacherEmail = inputTeacherEmail ? Trimmed(inputTeacherEmail->text) : "";
    runPassword = inputInitialPassword ? inputInitialPassword->text : "";
    runClassId = inputListClassID ? Trimmed(inputListClassID->text) : "";
    if (PupilNames::PupilEmail(runTeacherEmail, "x").empty()) {
        Say(Tr("Please give your e-mail address (such as name@school.example): each pupil gets one made from it."));
        return;
    }
    if (PupilNames::LoginForm(runPassword).size() < 3) {
        Say(Tr("The initial password needs at least 3 letters or digits."));
        return;
    }
    if (!IsClassId(runClassId)) {
        Say(Tr("Please give the class id: the number of the class on the school server."));
        return;
    }
    if (!Keystile::Manager() || !Keystile::Session().LoggedIn) {
        Say(Tr("Please log in as a teacher first."));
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
    Say(Tr("Registering {0} pupils...", {std::to_string(numberOfStudentsToRegister)}));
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
        row.note = pupil.surname.empty() ? Tr("no surname: skipped") : Tr("no forename: skipped");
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
        Say(Tr("Registering {0} as {1}... ({2} of {3})", {FullName(studentList[static_cast<std::size_t>(studentNum)]), username,
                                                           std::to_string(studentNum + 1), std::to_string(numberOfStudentsToRegister)}));
    }
    shouldRegister = false;
    Keystile_Manager* manager = Keystile::Manager();
    if (!manager) {
        EndRun(Tr("The screen lost its connection to the school server."));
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
                row.note = Tr("may also have been registered as {0} when the connection failed", {row.username});
                answerLostForThisName = false;
            }
            if (duplicateId + 1 >= maximumNamedAttempts) {
                row.state = Row::State::NotRegistered;
                row.note = Tr("the names {0} to {1} are all taken",
                              {PupilNames::RegistrationUsername(row.pupil.forename, row.pupil.surname), row.username});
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
                row.note = Tr("the school server could not be reached");
                EndRun(Tr("The school server could not be reached {0} times in a row, so the run stopped. ({1})",
                          {std::to_string(maximumTransportFailures), errorMessage}));
                return;
            }
            pausedUntil = Time::time() + std::min(maximumPauseSeconds, std::pow(2.0f, static_cast<float>(transportFailuresInARow - 1)));
            Say(Tr("The school server did not answer; trying {0} again in {1} s...",
                   {row.username, std::to_string(static_cast<int>(pausedUntil - Time::time() + 0.5f))}));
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
            EndRun(Tr("The school server refused: {0} The run stopped.",
                      {errorMessage.starts_with("ERROR: ") ? errorMessage.substr(7) : errorMessage}));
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
            row.note = row.note.empty() ? Tr("not sent") : row.note;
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
        written = " " + Tr("The list is in {0}.", {path.string()});
    } else {
        written = " " + Tr("The list could not be written to the data folder.");
    }
    const std::string counts = Counts() + ".";
    Log::Info((why.empty() ? "Class registration finished: " : "Class registration stopped: ") + counts);
    int registeredCount = 0, notRegisteredCount = 0;
    for (const Row& row : rows) (row.state == Row::State::Registered ? registeredCount : notRegisteredCount)++;
    const std::string shownCounts =
        Tr("{0} registered, {1} not registered.", {std::to_string(registeredCount), std::to_string(notRegisteredCount)});
    Say((why.empty() ? Tr("Done: {0}", {shownCounts}) : why + " " + shownCounts) + written);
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
