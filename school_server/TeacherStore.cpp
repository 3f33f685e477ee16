/*
 * Keeps a class's settings in SQL and reads back its pupils, their uploaded attempts and their
 * level visits, working on the database owned by the SchoolStore it was given. The setters look
 * the class up and write within one write transaction, so an unknown class is reported instead of
 * silently changing nothing. The attempt readers share one column list and one row converter,
 * which must stay in step. The two free functions at the end touch no database: they take maps of
 * the kind that ClassTopics and ClassPredictions return and write those choices into level
 * records, leaving records without a choice as they were.
 */
#include "school_server/TeacherStore.h"

#include "game_state/RecordText.h"

namespace zimbly::school {

namespace {

using Kind = Database::Kind;

// Runs on the caller's connection, so the check and the statements after it belong to the same
// transaction. It is needed because an UPDATE that matches no row is not an error in SQL. A failed
// query and a missing class both come back as failures, told apart by their message.
Status ClassExists(SqlConnection& sql, std::int64_t classId) {
    auto found = sql.Query("SELECT 1 FROM classes WHERE id = ?", {classId});
    if (!found) return Status::Failure(found.error());
    if (found->empty()) return Status::Failure("no class " + std::to_string(classId));
    return Success();
}

// The order here is a contract with ReadAttempts, which reads by position, 0 for r.id up to 13 for
// r.replay_note. A query using this list must give the results table the alias r.
constexpr std::string_view attemptColumns =
    "r.id, r.user_id, r.level_id, r.course_id, r.solution, r.moves, r.collected, r.total, r.score, r.time_taken, r.uploaded,"
    " r.prediction_right, r.replay_state, r.replay_note";

// Fills Attempt by position, so the column list, the indices here and the order of the struct's
// fields have to change together. Column 11 has three states: NULL becomes no guess, 1 becomes
// true and another number false. No rows give an empty vector.
std::vector<Attempt> ReadAttempts(const SqlRows& rows) {
    std::vector<Attempt> attempts;
    attempts.reserve(rows.size());
    for (const SqlRow& row : rows) {
        attempts.push_back(Attempt{row.Int(0), row.Int(1), row.Int(2), row.Int(3), row.Text(4), row.Int(5), row.Int(6),
                                   row.Int(7), row.Int(8), row.Real(9), row.Int(10),
                                   row.IsNull(11) ? std::nullopt : std::optional<bool>(row.Int(11) == 1), row.Text(12),
                                   row.Text(13)});
    }
    return attempts;
}

}  // namespace

Status TeacherStore::SetClassCourse(std::int64_t classId, std::optional<std::int64_t> courseId) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        if (Status exists = ClassExists(sql, classId); !exists) return exists;
        if (courseId) {
            // Looked up only when a course is given, so an unknown id fails with a message that
            // names it and leaves the class's setting untouched.
            auto course = sql.Query("SELECT 1 FROM courses WHERE id = ?", {*courseId});
            if (!course) return Status::Failure(course.error());
            if (course->empty()) return Status::Failure("no course " + std::to_string(*courseId));
        }
        // No course is stored as NULL, which clears an earlier choice. Both branches are wrapped
        // in SqlValue because an integer and nullptr have no common type for the conditional
        // operator.
        return AsStatus(sql.Query("UPDATE classes SET course_id = ? WHERE id = ?",
                                  {courseId ? SqlValue(*courseId) : SqlValue(nullptr), classId}));
    });
}

// Zero and none are different settings: 0 is stored as the number, none as NULL. A negative number
// is refused before a transaction is opened.
Status TeacherStore::SetOneStarAllowance(std::int64_t classId, std::optional<int> allowance) {
    if (allowance && *allowance < 0) return Status::Failure("the one-star allowance cannot be negative");
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        if (Status exists = ClassExists(sql, classId); !exists) return exists;
        return AsStatus(sql.Query("UPDATE classes SET one_star_allowance = ? WHERE id = ?",
                                  {allowance ? SqlValue(std::int64_t{*allowance}) : SqlValue(nullptr), classId}));
    });
}

// A topic without a stored row is absent from the map, which is not the same as false:
// ApplyClassTopics leaves the records of an absent topic alone.
Result<std::map<std::int64_t, bool>> TeacherStore::ClassTopics(std::int64_t classId, std::int64_t courseId) {
    using R = Result<std::map<std::int64_t, bool>>;
    return Run<std::map<std::int64_t, bool>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        auto rows = sql.Query("SELECT topic_id, enabled FROM class_topics WHERE class_id = ? AND course_id = ?",
                              {classId, courseId});
        if (!rows) return R::Failure(rows.error());
        std::map<std::int64_t, bool> topics;
        for (const SqlRow& row : *rows) topics[row.Int(0)] = row.Int(1) == 1;
        return topics;
    });
}

Status TeacherStore::SetClassTopics(std::int64_t classId, std::int64_t courseId, const std::map<std::int64_t, bool>& topics) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        if (Status exists = ClassExists(sql, classId); !exists) return exists;
        for (const auto& [topic, enabled] : topics) {
            // Inserts the choice or, when this class, course and topic already have a row,
            // overwrites its flag; "excluded" is the row that was to be inserted. This relies on a
            // unique key over exactly those three columns. Sending the same map twice therefore
            // leaves the same rows.
            auto set = sql.Query(
                "INSERT INTO class_topics (class_id, course_id, topic_id, enabled) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (class_id, course_id, topic_id) DO UPDATE SET enabled = excluded.enabled",
                {classId, courseId, topic, std::int64_t{enabled ? 1 : 0}});
            if (!set) return Status::Failure(set.error());
        }
        return Success();
    });
}

// Works like ClassTopics but on a table of its own, so a topic can have a guess choice without
// having an open or locked choice, and the other way round.
Result<std::map<std::int64_t, bool>> TeacherStore::ClassPredictions(std::int64_t classId, std::int64_t courseId) {
    using R = Result<std::map<std::int64_t, bool>>;
    return Run<std::map<std::int64_t, bool>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        auto rows = sql.Query("SELECT topic_id, predict FROM class_topic_predictions WHERE class_id = ? AND course_id = ?",
                              {classId, courseId});
        if (!rows) return R::Failure(rows.error());
        std::map<std::int64_t, bool> topics;
        for (const SqlRow& row : *rows) topics[row.Int(0)] = row.Int(1) == 1;
        return topics;
    });
}

Status TeacherStore::SetClassPredictions(std::int64_t classId, std::int64_t courseId,
                                         const std::map<std::int64_t, bool>& topics) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        if (Status exists = ClassExists(sql, classId); !exists) return exists;
        for (const auto& [topic, predict] : topics) {
            auto set = sql.Query(
                "INSERT INTO class_topic_predictions (class_id, course_id, topic_id, predict) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (class_id, course_id, topic_id) DO UPDATE SET predict = excluded.predict",
                {classId, courseId, topic, std::int64_t{predict ? 1 : 0}});
            if (!set) return Status::Failure(set.error());
        }
        return Success();
    });
}

// Works in two steps: one read collects the ids in name order, then the users are loaded one at a
// time through the SchoolStore after that read has ended. The order of the ids is the order of the
// result. An unknown class fails, while a class without pupils gives an empty list.
Result<std::vector<User>> TeacherStore::Pupils(std::int64_t classId) {
    using R = Result<std::vector<User>>;
    auto ids = Run<std::vector<std::int64_t>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<std::int64_t>> {
        using I = Result<std::vector<std::int64_t>>;
        if (Status exists = ClassExists(sql, classId); !exists) return I::Failure(exists.error());
        auto rows = sql.Query("SELECT id FROM users WHERE class_id = ? ORDER BY surname, forename, username", {classId});
        if (!rows) return I::Failure(rows.error());
        std::vector<std::int64_t> found;
        for (const SqlRow& row : *rows) found.push_back(row.Int(0));
        return found;
    });
    if (!ids) return R::Failure(ids.error());
    std::vector<User> pupils;
    for (std::int64_t id : *ids) {
        auto user = store.FindUser(id);
        if (!user) return R::Failure(user.error());
        // A pupil may have been removed or moved to another class since the ids were read, so the
        // class is compared again and such a pupil is left out rather than reported as an error.
        if (user->has_value() && (*user)->classId == classId) pupils.push_back(std::move(**user));
    }
    return pupils;
}

Result<std::vector<Attempt>> TeacherStore::Attempts(std::int64_t userId, std::optional<std::int64_t> levelId) {
    using R = Result<std::vector<Attempt>>;
    return Run<std::vector<Attempt>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        // Ends inside the WHERE clause so that the level condition can be appended with AND.
        // Newest first rests on the descending id, not on the upload time.
        const std::string select = "SELECT " + std::string(attemptColumns) + " FROM results r WHERE r.user_id = ?";
        auto rows = levelId ? sql.Query(select + " AND r.level_id = ? ORDER BY r.id DESC", {userId, *levelId})
                            : sql.Query(select + " ORDER BY r.id DESC", {userId});
        if (!rows) return R::Failure(rows.error());
        return ReadAttempts(*rows);
    });
}

Result<std::optional<Attempt>> TeacherStore::FindAttempt(std::int64_t attemptId) {
    using R = Result<std::optional<Attempt>>;
    return Run<std::optional<Attempt>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        auto rows = sql.Query("SELECT " + std::string(attemptColumns) + " FROM results r WHERE r.id = ?", {attemptId});
        if (!rows) return R::Failure(rows.error());
        std::vector<Attempt> found = ReadAttempts(*rows);
        // A missing attempt is a success holding an empty optional; a failure means that the query
        // itself went wrong.
        if (found.empty()) return std::optional<Attempt>();
        return std::optional<Attempt>(std::move(found.front()));
    });
}

// The join goes by the class a pupil is in now, so attempts made before a move count for the new
// class. An unknown class gives an empty list, not a failure. The order is the reverse of the one
// in Attempts.
Result<std::vector<Attempt>> TeacherStore::ClassAttempts(std::int64_t classId) {
    using R = Result<std::vector<Attempt>>;
    return Run<std::vector<Attempt>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        auto rows = sql.Query("SELECT " + std::string(attemptColumns) +
                                  " FROM results r JOIN users u ON u.id = r.user_id WHERE u.class_id = ? ORDER BY r.id",
                              {classId});
        if (!rows) return R::Failure(rows.error());
        return ReadAttempts(*rows);
    });
}

Result<std::vector<LevelVisits>> TeacherStore::ClassVisits(std::int64_t classId) {
    using R = Result<std::vector<LevelVisits>>;
    return Run<std::vector<LevelVisits>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        // Gives one row for each pupil and level with at least one saved position, so a level
        // never opened has no entry rather than a count of 0. Three positions of pupil 7 on level
        // 12, saved at 100, 250 and 180, become {7, 12, 3, 250}. The rows come in no promised
        // order.
        auto rows = sql.Query(
            "SELECT p.user_id, p.level_id, COUNT(*), MAX(p.saved) FROM positions p JOIN users u ON u.id = p.user_id"
            " WHERE u.class_id = ? GROUP BY p.user_id, p.level_id",
            {classId});
        if (!rows) return R::Failure(rows.error());
        std::vector<LevelVisits> visits;
        for (const SqlRow& row : *rows) visits.push_back(LevelVisits{row.Int(0), row.Int(1), row.Int(2), row.Int(3)});
        return visits;
    });
}

Result<Pseudonymised> TeacherStore::Pseudonymise(std::int64_t classId) {
    using R = Result<Pseudonymised>;
    return Run<Pseudonymised>(db, Kind::Write, [&](SqlConnection& sql) -> R {
        if (Status exists = ClassExists(sql, classId); !exists) return R::Failure(exists.error());
        // Read before the first rename, because the renames change the very columns it sorts by.
        // The id at the end settles the order of pupils with equal names.
        auto pupils = sql.Query("SELECT id FROM users WHERE class_id = ? ORDER BY surname, forename, username, id", {classId});
        if (!pupils) return R::Failure(pupils.error());
        auto results = sql.Query(
            "SELECT COUNT(*) FROM results r JOIN users u ON u.id = r.user_id WHERE u.class_id = ?", {classId});
        if (!results) return R::Failure(results.error());
        std::int64_t n = 0;
        for (const SqlRow& row : *pupils) {
            const std::int64_t id = row.Int(0);
            // The shown number counts within the class, while the user name is built from the id
            // and so differs between classes too. If the sorted ids are 42 and 17, pupil 42
            // becomes "Pupil 1" with "former-pupil-42" and pupil 17 becomes "Pupil 2" with
            // "former-pupil-17".
            ++n;
            // "-" is a character the game's login leaves out, so nobody can type this name, and
            // an empty stored password never verifies.
            auto renamed = sql.Query(
                "UPDATE users SET username = ?, forename = ?, surname = '', email = '', password_hash = '' WHERE id = ?",
                {"former-pupil-" + std::to_string(id), "Pupil " + std::to_string(n), id});
            if (!renamed) return R::Failure(renamed.error());
            // Clearing the password affects only later logins; a session already open has its own
            // row and has to be deleted separately.
            if (auto ended = sql.Query("DELETE FROM sessions WHERE user_id = ?", {id}); !ended) {
                return R::Failure(ended.error());
            }
        }
        // COUNT(*) without grouping returns one row even when nothing matches, so front() is valid
        // for a class without results. The results are counted, not changed.
        return Pseudonymised{n, results->front().Int(0)};
    });
}

// Walks the records in order and rewrites the flag only where the topic differs from the record
// before. With topics 3, 3, 5, 3 and the choice 3 = false, the first and fourth records get "0"
// and the other two pass unchanged. The output has as many records as the input, in the same
// order.
std::vector<std::string> ApplyClassTopics(const std::vector<std::string>& records, const std::map<std::int64_t, bool>& topics) {
    constexpr std::size_t topicField = 1, enabledField = 10;
    std::vector<std::string> out;
    out.reserve(records.size());
    std::optional<int> previousTopic;
    for (const std::string& record : records) {
        const auto fields = RecordText::SplitFields(record);
        const std::optional<int> topic = fields.size() > topicField ? RecordText::ParseInt(fields[topicField]) : std::nullopt;
        const bool opensRun = topic && topic != previousTopic;
        // Set before the early exit below, so records that are passed through still count when
        // runs are told apart. A record without a readable topic resets it, and the next readable
        // one opens a run again.
        previousTopic = topic;
        auto chosen = topic ? topics.find(*topic) : topics.end();
        if (!opensRun || chosen == topics.end() || fields.size() <= enabledField) {
            out.push_back(record);
            continue;
        }
        std::string rewritten;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) rewritten += RecordText::fieldSeparator;
            rewritten += i == enabledField ? (chosen->second ? "1" : "0") : std::string(fields[i]);
        }
        out.push_back(std::move(rewritten));
    }
    return out;
}

std::vector<std::string> ApplyClassPredictions(const std::vector<std::string>& records,
                                               const std::map<std::int64_t, bool>& topics) {
    constexpr std::size_t topicField = 1, predictField = 18;
    std::vector<std::string> out;
    out.reserve(records.size());
    for (const std::string& record : records) {
        const auto fields = RecordText::SplitFields(record);
        const std::optional<int> topic = fields.size() > topicField ? RecordText::ParseInt(fields[topicField]) : std::nullopt;
        auto chosen = topic ? topics.find(*topic) : topics.end();
        // A record with fewer than 18 fields is passed through, since a flag appended to it would
        // land at a lower index than 18 and be taken for another field.
        if (chosen == topics.end() || fields.size() < predictField) {
            out.push_back(record);
            continue;
        }
        const char* flag = chosen->second ? "1" : "0";
        // Exactly 18 fields occupy indices 0 to 17, so appending one puts the flag at index 18.
        // Longer records already have that field and get it replaced below, keeping whatever
        // follows it.
        if (fields.size() == predictField) {
            out.push_back(record + RecordText::fieldSeparator + flag);
            continue;
        }
        std::string rewritten;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) rewritten += RecordText::fieldSeparator;
            rewritten += i == predictField ? std::string(flag) : std::string(fields[i]);
        }
        out.push_back(std::move(rewritten));
    }
    return out;
}

}  // namespace zimbly::school
