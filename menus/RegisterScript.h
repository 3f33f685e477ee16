#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "game_state/ClassList.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class InputField;
class Text;

// The class administration screen's registrations: the one-pupil form, and the run over a class
// list that registers its pupils one after the other ("RegisterStudent"), each under the user
// name PupilNames derives, numbered again while the server finds the name taken. The run sends
// one request at a time and keeps a row per pupil (what the screen lists and what the hand-out
// file holds). Retries are bounded: maximumNamedAttempts names per pupil; after a transport
// failure the same name again after a pause of 1, 2, 4... seconds (at most maximumPauseSeconds),
// and the run stops after maximumTransportFailures failures in a row. A refusal that every pupil
// would get (no such class, not a teacher, the session gone) stops the run at once; one about a
// single pupil's details skips that pupil.
class RegisterScript : public Component {
public:
    static constexpr int maximumNamedAttempts = 20;
    static constexpr int maximumTransportFailures = 5;
    static constexpr float maximumPauseSeconds = 30;

    static constexpr std::string_view missingFields = Translatable("Please specify all fields needed to the action Keystile_Register.");
    static constexpr std::string_view passwordsDontMatch = Translatable("Your passwords don't match.");

    // The form.
    ObjectRef<InputField> inputUsername;
    ObjectRef<InputField> inputEmail;
    ObjectRef<InputField> inputPassword;
    ObjectRef<InputField> inputConfirmPassword;
    ObjectRef<InputField> inputClassID;
    ObjectRef<InputField> inputFirstname;
    ObjectRef<InputField> inputLastname;
    // The run's settings and where its list comes from.
    ObjectRef<InputField> inputTeacherEmail;
    ObjectRef<InputField> inputInitialPassword;
    ObjectRef<InputField> inputListClassID;
    ObjectRef<InputField> inputListPath;
    ObjectRef<InputField> inputPastedList;
    // What the teacher reads: the form's outcome and the list's (loading, progress, the end).
    ObjectRef<Text> formMessage;
    ObjectRef<Text> listMessage;

    int numberOfStudentsToRegister = 0;
    int studentNum = 0;
    bool shouldRegister = false;
    std::vector<ClassList::Pupil> studentList;
    int duplicateId = 0;

    struct Row {
        enum class State { Listed, Registered, Skipped, NotRegistered };
        ClassList::Pupil pupil;
        std::string username;  // the name tried or registered (the preview's before the run)
        State state = State::Listed;
        std::string note;
    };
    // One row per pupil of the list, in its order.
    std::vector<Row> rows;
    // Where the last run's hand-out list was written ("" before the end of a run).
    std::filesystem::path handOutFile;
    // Where the screen looks for class lists: "class-lists" in the data folder.
    static std::filesystem::path ClassListFolder();

    // The form button: checks the fields and sends one registration with them as typed.
    void RegisterAStudent();
    // Reads the class list from the path field (a name alone is looked for in ClassListFolder()).
    void LoadListFile();
    // Reads the class list pasted into its field.
    void UsePastedList();
    // Takes `text` as the list (either format) and shows its pupils with the names they would get.
    void SetClassList(std::string_view text, std::string_view source);
    // The bulk button: checks the run's settings and starts registering the loaded list.
    void RegisterStudents();
    void RegisterStudent(const std::string& teacherEmail, const std::string& password, const std::string& forename,
                         const std::string& surname, const std::string& classid);
    void RegisterSuccess(const std::vector<std::string>& datas);
    void RegisterError(const std::string& errorMessage);

    bool IsRunning() const { return running; }
    // The list to hand out: one line per pupil, name and user name (or why there is none).
    std::string HandOutText() const;

protected:
    void Update() override;

private:
    enum class Refusal { NameTaken, Transport, ThisPupil, EveryPupil };
    static Refusal Classify(const std::string& errorMessage);

    void FormSuccess(const std::vector<std::string>& datas);
    void FormError(const std::string& errorMessage);
    void NextPupil();
    void EndRun(const std::string& why);
    void Say(const std::string& message);
    std::string Counts() const;

    bool running = false;
    int transportFailuresInARow = 0;
    // A transport failure for the name now being tried: a later "taken" may be this run's own.
    bool answerLostForThisName = false;
    float pausedUntil = 0;
    std::string runTeacherEmail, runPassword, runClassId;
};

}  // namespace zimbly
