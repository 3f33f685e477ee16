#pragma once

#include "school_server/Database.h"
#include "server/Keystile_UserRole.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly::school {

using Role = KeystileAsset::Keystile_UserRole;
// Seconds since 1970 (UTC). Every operation that stamps a time takes it from the caller, so that
// the tests can drive the clock.
using Seconds = std::int64_t;

struct School {
    std::int64_t id = 0;
    std::string name;
};

struct ClassInfo {
    std::int64_t id = 0;
    std::int64_t schoolId = 0;
    std::string schoolName;
    std::string name;
    std::optional<std::int64_t> courseId;
    std::int64_t pupils = 0;
    std::optional<int> oneStarAllowance;  // the class's; none: each pupil's own, or the game's 1
};

struct User {
    std::int64_t id = 0;
    std::string username;
    Role role = Role::Student;
    std::string email;
    std::string forename;
    std::string surname;
    std::optional<std::int64_t> classId;
    std::optional<std::int64_t> schoolId;
    std::string passwordHash;  // Argon2id of what the game sends; never the password itself
    Seconds registered = 0;
    std::optional<Seconds> lastConnection;
    double minutesPlayed = 0;
    std::optional<int> oneStarAllowance;
    std::optional<std::int64_t> lastLevel;
};

struct Course {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::string> records;  // level record texts, in course order
};

struct CourseSummary {
    std::int64_t id = 0;
    std::string name;
    std::int64_t levels = 0;
};

// One uploaded result, the ten texts of "SendProgressData" as stored.
struct StoredResult {
    std::int64_t userId = 0;
    std::int64_t levelId = 0;
    std::int64_t courseId = 0;
    std::string solution;
    std::int64_t moves = 0;
    std::int64_t collected = 0;
    std::int64_t total = 0;
    std::int64_t score = 0;
    double timeTaken = 0;
    std::string platform;
    std::string version;
    Seconds uploaded = 0;
};

struct SessionRecord {
    std::string idHash;  // SHA-256 of the identifier the client holds
    std::int64_t userId = 0;
    std::string aesKey;
    std::string aesIv;
    std::string token;
    Seconds created = 0;
    Seconds lastSeen = 0;
};

// A session as a request needs it, read in one statement: the user, the course of the user's
// class and the catalogue version the database is at.
struct SessionView {
    SessionRecord session;
    User user;
    std::optional<std::int64_t> classCourseId;
    std::optional<int> classOneStarAllowance;
    std::int64_t catalogueVersion = 0;
};

// Which levels each course holds, as of one catalogue version.
struct CourseCatalogue {
    std::int64_t version = 0;
    std::map<std::int64_t, std::set<std::int64_t>> levels;  // course: its level ids
    std::optional<std::int64_t> firstCourse;                 // the lowest course id

    bool Exists(std::int64_t course) const { return levels.contains(course); }
    bool Holds(std::int64_t course, std::int64_t level) const {
        auto found = levels.find(course);
        return found != levels.end() && found->second.contains(level);
    }
};

// One pupil's line of a class's progress report.
struct PupilProgress {
    std::string username;
    std::string forename;
    std::string surname;
    std::int64_t levelsPlayed = 0;
    std::int64_t stars = 0;  // the best score of each level played, in stars, summed
    std::optional<std::int64_t> lastLevel;
    std::optional<Seconds> lastConnection;
    double minutesPlayed = 0;
};

struct ClassDeletion {
    std::int64_t pupils = 0;
    std::int64_t results = 0;
};

// The school server's data, in the terms of its actions and commands, over either backend.
// Each operation is one transaction: it either happens whole or not at all. Safe to share
// between threads. Failures name what
// was refused ("no class 12", "the user name x is taken") or carry the database's message.
class SchoolStore {
public:
    // 50: a child stuck on a level may finish it a few dozen times in a lesson, and the teachers'
    // pages show the attempts of the last lessons; 50 attempts of 25 levels by 30 pupils are
    // 37 500 rows of about 200 bytes, under 8 MB for a class at the very worst.
    static constexpr std::int64_t attemptsKept = 50;

    explicit SchoolStore(Database& db) : db(db) {}
    Database& Db() { return db; }

    Result<std::int64_t> AddSchool(const std::string& name, Seconds now);
    Result<std::optional<School>> FindSchool(std::int64_t id);
    Result<std::vector<School>> ListSchools();

    // The course, when given, must exist.
    Result<std::int64_t> AddClass(std::int64_t schoolId, const std::string& name, std::optional<std::int64_t> courseId,
                                  Seconds now);
    Result<std::optional<ClassInfo>> FindClass(std::int64_t id);
    // Every class, or those of one school, by school and name.
    Result<std::vector<ClassInfo>> ListClasses(std::optional<std::int64_t> schoolId = std::nullopt);
    // Removes the class with its pupils and everything they stored (results, positions, sessions).
    Result<ClassDeletion> DeleteClass(std::int64_t id);

    // Adds an account; `registered` is its registration time. Fails with "the user name NAME is
    // taken" when it exists. A pupil's school is the school of the class.
    Result<std::int64_t> AddUser(const User& user);
    Result<std::optional<User>> FindUser(std::int64_t id);
    Result<std::optional<User>> FindUserByName(const std::string& username);
    Status SetPasswordHash(std::int64_t userId, const std::string& passwordHash);
    // Stamps a login: the connection time becomes `now`; the one before it is returned.
    Result<std::optional<Seconds>> RecordLogin(std::int64_t userId, Seconds now);
    Status AddMinutesPlayed(std::int64_t userId, double minutes);

    // Saves the position reached (the last level) and keeps it in the history.
    Status SavePosition(std::int64_t userId, std::int64_t levelId, Seconds now);

    // Adds or, with `replace`, replaces a course with its levels. Without `replace` an existing
    // course id is refused.
    Status PutCourse(const Course& course, bool replace, Seconds now);
    Result<std::optional<Course>> GetCourse(std::int64_t id);
    Result<std::vector<CourseSummary>> ListCourses();
    // Rewrites fields of a level's record (position, new text) in every course that holds the
    // level (an administrator's correction); the number of records changed.
    Result<std::int64_t> UpdateLevelFields(std::int64_t levelId,
                                           const std::vector<std::pair<std::size_t, std::string>>& changes);
    // Whether some course holds the level.
    Result<bool> LevelExists(std::int64_t levelId);

    // Stores one result; it is on disk when this returns success. `predictionRight`: whether the
    // pupil's guess of where the cat would stop was right, none when they did not guess.
    Result<std::int64_t> AddResult(const StoredResult& result, std::optional<bool> predictionRight = std::nullopt);
    // Stores the result of one request once: nothing when a result of the same `requestHash` is
    // stored already (on this server process or another). Of one pupil's results on one level it
    // keeps the newest `attemptsKept` and the best (the one the game would take), so that a child
    // who runs a level a hundred times does not fill the database.
    Result<std::optional<std::int64_t>> AddResultOnce(const StoredResult& result, const std::string& requestHash,
                                                      std::optional<bool> predictionRight = std::nullopt);
    // The courses' level lists, at least as new as `version` (one a session view gave). A copy
    // is kept and read again only when the database's version has moved past it, so that
    // every server process on one database sees a course change at its next request.
    Result<std::shared_ptr<const CourseCatalogue>> Catalogue(std::int64_t version);
    // A user's results in upload order, of one course or of all.
    Result<std::vector<StoredResult>> ResultsOf(std::int64_t userId, std::optional<std::int64_t> courseId = std::nullopt);
    Result<std::vector<PupilProgress>> ClassProgress(std::int64_t classId);

    Status CreateSession(const SessionRecord& session);
    Result<std::optional<SessionRecord>> FindSession(const std::string& idHash);
    Result<std::optional<SessionView>> FindSessionView(const std::string& idHash);
    Status TouchSession(const std::string& idHash, Seconds now);
    Status DeleteSession(const std::string& idHash);
    // Removes the sessions idle since before `idleBefore` or created before `createdBefore`.
    Result<std::int64_t> DeleteExpiredSessions(Seconds idleBefore, Seconds createdBefore);

    // Records that a key set opened a session; false when it had been used before.
    Result<bool> UseKeySet(const std::string& keyHash, Seconds now);
    Status ForgetKeySets(Seconds before);

private:
    Database& db;
    std::mutex catalogueMutex;
    std::shared_ptr<const CourseCatalogue> catalogue;
};

}  // namespace zimbly::school
