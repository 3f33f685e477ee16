#include "school_server/SchoolService.h"

#include "school_server/TeacherStore.h"

#include "engine/Log.h"
#include "game_state/Helpers.h"
#include "game_state/RecordText.h"
#include "server/Keystile_Security.h"
#include "server/SchoolProtocol.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace zimbly::school {

namespace {

using KeystileAsset::Keystile_Security;
namespace Protocol = KeystileAsset::SchoolProtocol;

constexpr std::size_t movesTargetField = 5, officialSolutionField = 9, cameraField = 12;
constexpr std::size_t maximumUsernameBytes = 64, minimumUsernameBytes = 3, maximumPersonTextBytes = 254;
constexpr int answerAttempts = 64;

std::string Refuse(std::string_view text) { return "ERROR: " + std::string(text); }

std::string Value(const std::vector<std::string>& values, std::size_t i) { return i < values.size() ? values[i] : ""; }

std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t minimum, std::int64_t maximum) {
    auto n = RecordText::ParseInt(text);
    if (!n || *n < minimum || *n > maximum) return std::nullopt;
    return *n;
}

bool IsClientPasswordHash(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing beyond U+10FFFF. PostgreSQL refuses anything else, SQLite would keep it.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, point = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool IsPlainText(std::string_view text, std::size_t maximum) {
    return text.size() <= maximum && text.find('|') == std::string_view::npos &&
           std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }) && IsUtf8(text);
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

std::string DateText(std::optional<Seconds> seconds) {
    if (!seconds) return "";
    const std::time_t t = static_cast<std::time_t>(*seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string Decimal(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string_view RoleName(Role role) {
    for (const auto& [name, member] : EnumMembersOf(Role{})) {
        if (member == role) return name;
    }
    return "Student";
}

bool IsTeacher(Role role) { return role == Role::Teacher || role == Role::Owner; }

// The game counts an answer as a refusal when its body holds "ERROR", "Error" or "error"
// anywhere, also inside the Base64 of the encrypted fields, where it turns up by chance about
// once in a few hundred thousand answers. Field 0 is a free text, so the answer is framed again
// with a space more there until the body is clean.
std::string FrameCleanly(const Protocol::KeySet& keySet, std::vector<std::string> fields, const std::string& token) {
    if (fields.empty()) fields.emplace_back("OK");
    std::string body;
    for (int attempt = 0; attempt < answerAttempts; ++attempt) {
        body = Protocol::FrameAnswer(keySet, fields, token, "OK");
        if (body.find("ERROR") == std::string::npos && body.find("Error") == std::string::npos &&
            body.find("error") == std::string::npos) {
            return body;
        }
        fields.front() += ' ';
    }
    return body;
}

}  // namespace

// Who is asking, as far as the request shows it.
struct SchoolService::Caller {
    std::optional<Protocol::KeySet> keySet;
    std::string aesKey;
    std::string aesIv;
    std::string token;
    std::string address;
    std::optional<User> user;  // set when the request named a live session
    std::optional<std::int64_t> classCourseId;
    std::optional<int> classOneStarAllowance;
    std::int64_t catalogueVersion = 0;
    // The SHA-256 of the session and the request's encrypted part: the game sends a retry
    // exactly as it sent the first attempt.
    std::string requestHash;
};

SchoolService::SchoolService(SchoolStore& store, ServerKey key, ServiceSettings settings)
    : store(store),
      key(std::move(key)),
      settings(std::move(settings)),
      hasher(this->settings.concurrentHashes, this->settings.passwordCost, this->settings.hashMemoryBytes),
      sessions(store, this->settings.sessions),
      throttle(store, this->settings.throttle) {
    if (!this->settings.now) {
        this->settings.now = [] { return static_cast<Seconds>(std::time(nullptr)); };
    }
}

std::string SchoolService::Handle(const HttpForm& form, const std::string& clientAddress) {
    const std::string action = form.Get("Action").value_or("");
    const std::optional<std::string> sid = form.Get("SID");
    const std::optional<std::string> aesKeys = form.Get("AESKeys");
    const std::optional<std::string> encryptedInfo = form.Get("EncryptedInfo");
    const std::size_t nameBytes = std::max({action.size(), form.Get("GameName").value_or("").size(),
                                            form.Get("GameVersion").value_or("").size()});
    if (action.empty() || !encryptedInfo || nameBytes > maximumNameBytes || (!sid && !aesKeys) ||
        (sid && sid->size() > maximumKeyFieldBytes) || (aesKeys && aesKeys->size() > maximumKeyFieldBytes)) {
        return Refuse("The request is not one of the game's.");
    }
    const Seconds now = settings.now();

    Caller caller;
    caller.address = clientAddress;
    if (sid) {
        auto session = sessions.Resume(*sid, now);
        if (!session) {
            Log::Error("school server: sessions cannot be read: " + session.error());
            return Refuse("The server cannot reach its database; please try again later.");
        }
        if (!session->has_value()) return std::string(deconnected);
        SessionView& view = **session;
        auto keySet = Protocol::KeySet::FromBase64(view.session.aesKey, view.session.aesIv);
        if (!keySet) return std::string(deconnected);
        caller.keySet = std::move(*keySet);
        caller.token = view.session.token;
        caller.user = std::move(view.user);
        caller.classCourseId = view.classCourseId;
        caller.classOneStarAllowance = view.classOneStarAllowance;
        caller.catalogueVersion = view.catalogueVersion;
        caller.requestHash = Keystile_Security::hash(view.session.idHash + "\n" + *encryptedInfo);
    } else {
        // A request without a session carries its own key set, sealed with the server's key.
        auto keys = key.Decrypt(*aesKeys);
        if (!keys) return Refuse("The request could not be read: is the game's PublicCertificate this server's?");
        const std::size_t at = keys->find(Keystile_Security::separator);
        if (at != std::string::npos) {
            caller.aesKey = keys->substr(0, at);
            caller.aesIv = keys->substr(at + Keystile_Security::separator.size());
        }
        auto keySet = Protocol::KeySet::FromBase64(caller.aesKey, caller.aesIv);
        if (!keySet) return Refuse("The request could not be read.");
        caller.keySet = std::move(*keySet);
    }

    auto info = Protocol::ReadEncryptedInfo(*caller.keySet, *encryptedInfo);
    if (!info || info->values.size() > maximumValues) return Refuse("The request could not be read.");
    if (sid) {
        // Only a holder of the session's key set can have made this token's encryption.
        if (info->token != caller.token) return std::string(deconnected);
    } else {
        caller.token = info->token;
    }

    Outcome outcome = Act(action, info->values, caller);
    // The log names the action and the account, never a value: values hold passwords' hashes
    // and pupils' names. The action is sender's text, so only its plain characters are logged.
    const std::string who = caller.user ? "user " + std::to_string(caller.user->id) : "no session";
    const std::string logged = Helpers::RemoveSpecialCharacters(action);
    if (!outcome.refusal.empty()) {
        Log::Info("school server: " + logged + " (" + who + ") refused");
        return outcome.refusal;
    }
    Log::Info("school server: " + logged + " (" + who + ")");
    return FrameCleanly(*caller.keySet, std::move(outcome.fields), caller.token);
}

SchoolService::Outcome SchoolService::Act(const std::string& action, const std::vector<std::string>& values,
                                          Caller& caller) {
    if (action == "News") return {{settings.news}, ""};
    if (action == "Login") return Login(values, caller);
    // "Register", "Forgot", "CreateTables", the account screens' actions: a school's accounts
    // are made by its teachers and technician, so none of them is offered.
    static constexpr std::string_view withSession[] = {"GetData",  "GetLevelData",       "GetProgressData",
                                                       "SendProgressData", "SendData", "UpdateSolutionData",
                                                       "UpdateCameraData", "RegisterStudent"};
    if (std::find(std::begin(withSession), std::end(withSession), action) == std::end(withSession)) {
        return {{}, Refuse("This school server does not offer that action.")};
    }
    if (!caller.user) return {{}, Refuse("Please log in first.")};
    const User& user = *caller.user;
    if (action == "GetData") return GetData(caller);
    if (action == "GetLevelData") return GetLevelData(values, user);
    if (action == "GetProgressData") return GetProgressData(values, user);
    if (action == "SendProgressData") return SendProgressData(values, caller);
    if (action == "SendData") return SendData(values, user);
    if (action == "UpdateSolutionData") return UpdateSolutionData(values, user);
    if (action == "UpdateCameraData") return UpdateCameraData(values, user);
    return RegisterStudent(values, user);
}

SchoolService::Outcome SchoolService::Login(const std::vector<std::string>& values, Caller& caller) {
    const std::string databaseDown = Refuse("The server cannot reach its database; please try again later.");
    // A login brings the key set its session will use; within a session it has none of its own.
    if (caller.user) return {{}, std::string(loginWithSession)};
    const Seconds now = settings.now();
    const std::string username = LowerCase(Value(values, 0));
    const std::string sent = Value(values, 1);
    if (username.empty() || username.size() > maximumUsernameBytes || !IsClientPasswordHash(sent)) {
        return {{}, std::string(wrongLogin)};
    }
    // A game makes a new key set for every login: one seen before is a recording played again,
    // refused before it can touch the count of failures.
    auto fresh = store.UseKeySet(Keystile_Security::hash(caller.aesKey + caller.aesIv), now);
    if (!fresh) return {{}, databaseDown};
    if (!*fresh) return {{}, Refuse("This login request has been sent before; please log in again.")};
    // Now and then (once a minute per process), key sets older than any session are forgotten.
    Seconds due = nextKeySetForget.load();
    if (now >= due && nextKeySetForget.compare_exchange_strong(due, now + 60)) {
        (void)store.ForgetKeySets(now - 2 * settings.sessions.absolute);
    }

    auto checked = CheckLogin(username, sent, caller.address);
    if (!checked) return {{}, checked.error()};
    const User& user = *checked;

    auto sid = sessions.Start(user.id, caller.aesKey, caller.aesIv, caller.token, now);
    auto previous = store.RecordLogin(user.id, now);
    if (!sid || !previous) return {{}, databaseDown};
    caller.user = user;
    return {{"Login succeeded", *sid, std::string(RoleName(user.role)), user.email, DateText(user.registered),
             DateText(*previous), Decimal(user.minutesPlayed, "%.1f"), std::to_string(user.schoolId.value_or(0))},
            ""};
}

Result<User> SchoolService::CheckLogin(const std::string& username, const std::string& sent, const std::string& address) {
    using R = Result<User>;
    const std::string databaseDown = Refuse("The server cannot reach its database; please try again later.");
    if (username.empty() || username.size() > maximumUsernameBytes || !IsClientPasswordHash(sent)) {
        return R::Failure(std::string(wrongLogin));
    }
    const Seconds now = settings.now();
    auto mayTry = throttle.Reserve(username, address, now);
    if (!mayTry) {
        // Without the record the next guess would not be slowed: no password is checked.
        Log::Error("school server: a login attempt could not be recorded: " + mayTry.error());
        return R::Failure(databaseDown);
    }
    if (!*mayTry) return R::Failure(std::string(tooManyLogins));

    auto found = store.FindUserByName(username);
    if (!found) return R::Failure(databaseDown);
    // An unknown name costs the same time as a wrong password, and answers the same.
    const bool verified = found->has_value() ? hasher.Verify((*found)->passwordHash, sent) : (hasher.VerifyNothing(sent), false);
    if (!verified) return R::Failure(std::string(wrongLogin));  // the reservation stays as the failure
    if (Status cleared = throttle.Succeeded(username, address); !cleared) {
        Log::Warning("school server: the failed logins of a user could not be cleared: " + cleared.error());
    }
    if (hasher.NeedsRehash((*found)->passwordHash)) {
        if (auto rehashed = hasher.Hash(sent)) (void)store.SetPasswordHash((*found)->id, *rehashed);
    }
    return std::move(**found);
}

SchoolService::Outcome SchoolService::GetData(const Caller& caller) {
    const User& user = *caller.user;
    // The class's allowance, which its teacher sets; a pupil's own is what came before it.
    const std::optional<int> allowance = caller.classOneStarAllowance ? caller.classOneStarAllowance : user.oneStarAllowance;
    return {{"Position", user.lastLevel ? std::to_string(*user.lastLevel) : "", allowance ? std::to_string(*allowance) : ""},
            ""};
}

Result<Course> SchoolService::ChooseCourse(const std::string& named, const User& user) {
    using R = Result<Course>;
    std::optional<std::int64_t> id;
    if (!named.empty()) {
        id = WholeNumber(named, 1, std::int64_t{1} << 53);
        if (!id) return R::Failure(Refuse("There is no such course."));
    } else if (user.classId) {
        auto klass = store.FindClass(*user.classId);
        if (klass && klass->has_value()) id = (*klass)->courseId;
    }
    if (!id) {
        // Teachers and pupils of a class without a course start with the first course.
        auto courses = store.ListCourses();
        if (!courses) return R::Failure(Refuse("The server cannot reach its database; please try again later."));
        if (courses->empty()) return R::Failure(Refuse("This school server has no courses yet."));
        id = courses->front().id;
    }
    auto course = store.GetCourse(*id);
    if (!course) return R::Failure(Refuse("The server cannot reach its database; please try again later."));
    if (!course->has_value()) return R::Failure(Refuse("There is no course " + std::to_string(*id) + "."));
    return std::move(**course);
}

SchoolService::Outcome SchoolService::GetLevelData(const std::vector<std::string>& values, const User& user) {
    auto course = ChooseCourse(Value(values, 3), user);
    if (!course) return {{}, course.error()};
    std::vector<std::string> fields = {"Course " + std::to_string(course->id) + ": " + course->name};
    if (user.classId) {
        // The topics the class's teacher has opened or locked.
        auto topics = TeacherStore(store).ClassTopics(*user.classId, course->id);
        if (!topics) return {{}, Refuse("The server cannot reach its database; please try again later.")};
        auto predictions = TeacherStore(store).ClassPredictions(*user.classId, course->id);
        if (!predictions) return {{}, Refuse("The server cannot reach its database; please try again later.")};
        const std::vector<std::string> records = ApplyClassPredictions(ApplyClassTopics(course->records, *topics), *predictions);
        fields.insert(fields.end(), records.begin(), records.end());
    } else {
        fields.insert(fields.end(), course->records.begin(), course->records.end());
    }
    return {std::move(fields), ""};
}

SchoolService::Outcome SchoolService::GetProgressData(const std::vector<std::string>& values, const User& user) {
    auto course = ChooseCourse(Value(values, 1), user);
    if (!course) return {{}, course.error()};
    // Only the caller's own results: a session reads no one else's.
    auto results = store.ResultsOf(user.id, course->id);
    if (!results) return {{}, Refuse("The server cannot reach its database; please try again later.")};
    std::vector<std::string> fields = {"Results of course " + std::to_string(course->id)};
    const std::string classId = std::to_string(user.classId.value_or(0));
    for (const StoredResult& r : *results) {
        fields.push_back(classId + "|" + std::to_string(r.levelId) + "|" + r.solution + "|" + std::to_string(r.moves) + "|" +
                         std::to_string(r.collected) + "|" + std::to_string(r.total) + "|" + std::to_string(r.score) +
                         "|" + Decimal(r.timeTaken, "%.7g"));
    }
    return {std::move(fields), ""};
}

SchoolService::Outcome SchoolService::SendProgressData(const std::vector<std::string>& values, const Caller& caller) {
    constexpr std::int64_t most = 1'000'000;
    const User& user = *caller.user;
    const auto level = WholeNumber(Value(values, 0), 0, std::int64_t{1} << 31);
    const std::string solution = Value(values, 1);
    const auto moves = WholeNumber(Value(values, 2), 0, most);
    const auto collected = WholeNumber(Value(values, 3), 0, most);
    const auto total = WholeNumber(Value(values, 4), 0, most);
    const auto score = WholeNumber(Value(values, 5), 0, 300);
    // The time, platform, version and course may be missing (the game's test upload sends six
    // values); a time or course that is there must read.
    const std::string timeText = Value(values, 6);
    const auto time = timeText.empty() ? std::optional<float>(0.0f) : RecordText::ParseFloat(timeText);
    const std::string courseText = Value(values, 9);
    const auto courseId = courseText.empty() ? std::optional<std::int64_t>(0) : WholeNumber(courseText, 0, std::int64_t{1} << 31);
    // Every refusal here is for good: the game sends the same values again when it retries.
    if (!level || !moves || !collected || !total || !score || !time || *time < 0 || !courseId ||
        !IsPlainText(solution, maximumTextBytes) || !IsPlainText(Value(values, 7), maximumNameBytes) ||
        !IsPlainText(Value(values, 8), maximumNameBytes)) {
        return {{}, Refuse("The result could not be read.")};
    }
    auto catalogue = store.Catalogue(caller.catalogueVersion);
    if (!catalogue) {
        Log::Error("school server: the courses cannot be read: " + catalogue.error());
        return {{}, Refuse("The result could not be saved; the game will try again.")};
    }
    // The course is the one the game was given for this caller (as GetLevelData chose it): a
    // class's pupils play their class's course; anyone else the course they chose.
    const std::optional<std::int64_t> own = user.classId ? caller.classCourseId.value_or((*catalogue)->firstCourse.value_or(0))
                                                         : (*catalogue)->firstCourse;
    const std::int64_t course = user.classId || *courseId == 0 ? own.value_or(0) : *courseId;
    if (user.classId && *courseId != 0 && *courseId != course) {
        return {{}, Refuse("This result is of course " + std::to_string(*courseId) + ", not of your class's course " +
                           std::to_string(course) + ".")};
    }
    if (!(*catalogue)->Exists(course)) return {{}, Refuse("There is no course " + std::to_string(course) + ".")};
    if (!(*catalogue)->Holds(course, *level)) {
        return {{}, Refuse("There is no level " + std::to_string(*level) + " in course " + std::to_string(course) + ".")};
    }
    // A copy of a request already stored gets the answer the first one got.
    // Whether the pupil's guess of where the cat stops was right, from games that send it. Any
    // other text is no guess: the result itself is what must not be lost.
    const std::string guess = Value(values, 10);
    const std::optional<bool> predictionRight = guess == "1" ? std::optional<bool>(true)
                                                : guess == "0" ? std::optional<bool>(false)
                                                               : std::nullopt;
    auto stored = store.AddResultOnce({user.id, *level, course, solution, *moves, *collected, *total, *score, *time,
                                       Value(values, 7), Value(values, 8), settings.now()},
                                      caller.requestHash, predictionRight);
    if (!stored) {
        Log::Error("school server: a result of user " + std::to_string(user.id) + " could not be stored: " + stored.error());
        return {{}, Refuse("The result could not be saved; the game will try again.")};
    }
    if (stored->has_value() && settings.resultStored) settings.resultStored();
    return {{"Result saved"}, ""};
}

SchoolService::Outcome SchoolService::SendData(const std::vector<std::string>& values, const User& user) {
    const auto level = WholeNumber(Value(values, 0), 0, std::int64_t{1} << 31);
    if (!level) return {{}, Refuse("The position could not be read.")};
    if (Status saved = store.SavePosition(user.id, *level, settings.now()); !saved) {
        return {{}, Refuse("The position could not be saved.")};
    }
    return {{"Position saved"}, ""};
}

SchoolService::Outcome SchoolService::UpdateSolutionData(const std::vector<std::string>& values, const User& user) {
    if (user.role != Role::Admin) return {{}, Refuse("Only administrators may change a level's solution.")};
    const auto level = WholeNumber(Value(values, 0), 0, std::int64_t{1} << 31);
    const std::string program = Value(values, 1);
    const auto moves = WholeNumber(Value(values, 2), 0, 1'000'000);
    if (!level || !moves || !program.starts_with("Program=") || !IsPlainText(program, maximumTextBytes)) {
        return {{}, Refuse("The solution could not be read.")};
    }
    // The reference program and its moves, which are the level's target for full marks.
    auto changed = store.UpdateLevelFields(*level, {{officialSolutionField, program}, {movesTargetField, std::to_string(*moves)}});
    if (!changed) return {{}, Refuse("The solution could not be saved.")};
    if (*changed == 0) return {{}, Refuse("There is no level " + std::to_string(*level) + ".")};
    return {{"Solution saved"}, ""};
}

SchoolService::Outcome SchoolService::UpdateCameraData(const std::vector<std::string>& values, const User& user) {
    if (user.role != Role::Admin) return {{}, Refuse("Only administrators may change a level's camera.")};
    const auto level = WholeNumber(Value(values, 0), 0, std::int64_t{1} << 31);
    const auto camera = WholeNumber(Value(values, 1), 0, 99);
    if (!level || !camera) return {{}, Refuse("The camera could not be read.")};
    auto changed = store.UpdateLevelFields(*level, {{cameraField, std::to_string(*camera)}});
    if (!changed) return {{}, Refuse("The camera could not be saved.")};
    if (*changed == 0) return {{}, Refuse("There is no level " + std::to_string(*level) + ".")};
    return {{"Camera saved"}, ""};
}

SchoolService::Outcome SchoolService::RegisterStudent(const std::vector<std::string>& values, const User& user) {
    if (!IsTeacher(user.role) && user.role != Role::Admin) return {{}, Refuse("Only teachers may register pupils.")};
    const std::string email = Value(values, 0);
    // Stored as the game sends it at login: letters, digits, "_" and ".", lower case.
    const std::string username = LowerCase(Helpers::RemoveSpecialCharacters(Value(values, 1)));
    const std::string sent = Value(values, 2);
    auto trim = [](std::string text) {
        const auto first = text.find_first_not_of(" \t");
        const auto last = text.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    const std::string forename = trim(Value(values, 3));
    const std::string surname = trim(Value(values, 4));
    const auto classId = WholeNumber(Value(values, 5), 1, std::int64_t{1} << 53);
    if (username.size() < minimumUsernameBytes || username.size() > maximumUsernameBytes || !IsClientPasswordHash(sent) ||
        !classId || !IsPlainText(email, maximumPersonTextBytes) || !IsPlainText(forename, maximumPersonTextBytes) ||
        !IsPlainText(surname, maximumPersonTextBytes)) {
        return {{}, Refuse("The pupil's details could not be read.")};
    }
    auto klass = store.FindClass(*classId);
    if (!klass) return {{}, Refuse("The server cannot reach its database; please try again later.")};
    // A teacher registers into the classes of the teacher's own school only; an administrator
    // without a school into any.
    const bool allowed = klass->has_value() && (user.schoolId ? (*klass)->schoolId == *user.schoolId : user.role == Role::Admin);
    if (!allowed) return {{}, Refuse("There is no class " + std::to_string(*classId) + " in your school.")};

    auto taken = store.FindUserByName(username);
    if (!taken) return {{}, Refuse("The server cannot reach its database; please try again later.")};
    if (taken->has_value()) return {{}, Refuse("The user name " + username + " is taken.")};
    auto hash = hasher.Hash(sent);
    if (!hash) return {{}, Refuse("The server is busy; please try again.")};
    User pupil;
    pupil.username = username;
    pupil.role = Role::Student;
    pupil.email = email;
    pupil.forename = forename;
    pupil.surname = surname;
    pupil.classId = *classId;
    pupil.passwordHash = *hash;
    pupil.registered = settings.now();
    auto id = store.AddUser(pupil);
    // Two registrations of one name at once: the second finds it taken.
    if (!id) return {{}, Refuse("The user name " + username + " could not be registered: " +
                                (id.error().find("taken") != std::string::npos ? "it is taken." : "please try again."))};
    return {{"Registered " + username}, ""};
}

}  // namespace zimbly::school
