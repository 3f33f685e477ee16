#pragma once

#include "school_server/SchoolStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::school {

// One uploaded attempt as the teachers' pages show it.
struct Attempt {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t levelId = 0;
    std::int64_t courseId = 0;
    std::string solution;
    std::int64_t moves = 0;
    std::int64_t collected = 0;
    std::int64_t total = 0;
    std::int64_t score = 0;
    double timeTaken = 0;
    Seconds uploaded = 0;
    // Whether the pupil's guess of where the cat would stop was right; none without a guess.
    std::optional<bool> predictionRight;
    // What its replay found: "pending", "agrees", "differs", "stopped" or "failed", and why.
    std::string replayState;
    std::string replayNote;
};

// How often a pupil opened a level (each opening saves the position) and when last.
struct LevelVisits {
    std::int64_t userId = 0;
    std::int64_t levelId = 0;
    std::int64_t count = 0;
    Seconds last = 0;
};

// What a class's year-end pseudonymisation changed.
struct Pseudonymised {
    std::int64_t pupils = 0;
    std::int64_t results = 0;
};

// A class's settings (course, topics, one-star allowance) and the reads of the teachers' pages,
// each one transaction, over either backend.
class TeacherStore {
public:
    explicit TeacherStore(SchoolStore& store) : store(store), db(store.Db()) {}
    SchoolStore& Store() { return store; }

    // The course, when given, must exist; none lets the class's pupils start with the first.
    Status SetClassCourse(std::int64_t classId, std::optional<std::int64_t> courseId);
    // Fails for a negative number.
    Status SetOneStarAllowance(std::int64_t classId, std::optional<int> allowance);
    // The teacher's choice per topic id of one course: true open, false locked.
    Result<std::map<std::int64_t, bool>> ClassTopics(std::int64_t classId, std::int64_t courseId);
    // Sets the given topics; topics not named keep what they had.
    Status SetClassTopics(std::int64_t classId, std::int64_t courseId, const std::map<std::int64_t, bool>& topics);
    // The teacher's choice per topic id of one course: true when the pupils guess where the cat
    // stops before a level's first run, false when they do not.
    Result<std::map<std::int64_t, bool>> ClassPredictions(std::int64_t classId, std::int64_t courseId);
    // Sets the given topics; topics not named keep what they had.
    Status SetClassPredictions(std::int64_t classId, std::int64_t courseId, const std::map<std::int64_t, bool>& topics);

    // The class's pupils by surname, forename and user name.
    Result<std::vector<User>> Pupils(std::int64_t classId);
    // A pupil's attempts, newest first, of one level or of all.
    Result<std::vector<Attempt>> Attempts(std::int64_t userId, std::optional<std::int64_t> levelId = std::nullopt);
    // One attempt by its number; none when there is no such attempt.
    Result<std::optional<Attempt>> FindAttempt(std::int64_t attemptId);
    // Every attempt of the class's pupils, oldest first.
    Result<std::vector<Attempt>> ClassAttempts(std::int64_t classId);
    Result<std::vector<LevelVisits>> ClassVisits(std::int64_t classId);

    // Ends the year keeping the results: each pupil's names, e-mail and user name are replaced
    // by "Pupil N" and a user name nobody can log in with, their passwords and sessions go.
    Result<Pseudonymised> Pseudonymise(std::int64_t classId);

private:
    SchoolStore& store;
    Database& db;
};

// The level records as a class receives them: the first record of each topic run whose topic
// the teacher has opened or locked carries that choice as its enabled flag (field 10).
std::vector<std::string> ApplyClassTopics(const std::vector<std::string>& records, const std::map<std::int64_t, bool>& topics);

// The level records as a class receives them: every record of a topic the teacher chose for
// carries that choice as its guess flag (field 18, after the 18 fields every game reads, so an
// older game ignores it). Records of other topics, and records too short to be read, are left.
std::vector<std::string> ApplyClassPredictions(const std::vector<std::string>& records,
                                               const std::map<std::int64_t, bool>& topics);

}  // namespace zimbly::school
