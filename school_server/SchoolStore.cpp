/*
 * Keeps schools, classes, users, courses, results, sessions and used key sets in a SQL database,
 * through one query interface for SQLite and PostgreSQL. Work is handed to the database as a
 * lambda marked Read or Write, so the checks and changes inside it belong to one transaction;
 * uploads outside SQLite send lone statements instead. Rows are read by column number, so each
 * SELECT list and the code reading it must keep the same order. Lookups of one row give an empty
 * optional when nothing matches and a failure when the query fails. The only state held in memory
 * is the course catalogue, shared between threads under a mutex.
 */
#include "school_server/SchoolStore.h"

#include "engine/Log.h"
#include "game_state/RecordText.h"

#include <map>

namespace zimbly::school {

namespace {

using Kind = Database::Kind;

// An absent value is bound as SQL NULL; OptionalInt does the reverse when reading.
SqlValue Optional(const std::optional<std::int64_t>& v) {
    return v ? SqlValue(*v) : SqlValue(nullptr);
}

// NULL has to be tested before Int is called, so that a missing value stays distinct from a stored
// 0.
std::optional<std::int64_t> OptionalInt(const SqlRow& row, std::size_t column) {
    return row.IsNull(column) ? std::nullopt : std::optional<std::int64_t>(row.Int(column));
}

// The order is a contract with ReadUser, which reads these 14 columns by offset. FindSessionView
// also counts on there being 14, to find the columns that follow them. A column added here needs a
// change in both.
constexpr std::string_view userColumns =
    "id, username, role, email, forename, surname, class_id, school_id, password_hash, registered,"
    " last_connection, minutes_played, one_star_allowance, last_level";

// The user whose `userColumns` start at column `at`.
User ReadUser(const SqlRow& row, std::size_t at = 0) {
    // Offsets 0 to 13 follow `userColumns`. With `at` = 7, as FindSessionView passes, the id is
    // column 7 and the last level column 20.
    User u;
    u.id = row.Int(at + 0);
    u.username = row.Text(at + 1);
    // AddUser writes the role as its enum number, so renumbering the Role values would change the
    // meaning of rows already stored.
    u.role = static_cast<Role>(row.Int(at + 2));
    u.email = row.Text(at + 3);
    u.forename = row.Text(at + 4);
    u.surname = row.Text(at + 5);
    u.classId = OptionalInt(row, at + 6);
    u.schoolId = OptionalInt(row, at + 7);
    u.passwordHash = row.Text(at + 8);
    u.registered = row.Int(at + 9);
    u.lastConnection = OptionalInt(row, at + 10);
    u.minutesPlayed = row.Real(at + 11);
    // NULL leaves the allowance unset, which is different from an allowance of 0.
    if (!row.IsNull(at + 12)) u.oneStarAllowance = static_cast<int>(row.Int(at + 12));
    u.lastLevel = OptionalInt(row, at + 13);
    return u;
}

// The same columns as `userColumns`, of the users table named u.
std::string PrefixedUserColumns() {
    // Cuts the list at its commas and puts the table name before each piece: "id, username"
    // becomes "u.id, u.username". The prefix is needed in joins, where names such as id occur in
    // several tables.
    std::string out;
    std::string_view rest = userColumns;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        while (name.starts_with(' ')) name.remove_prefix(1);
        // The first name gets no comma before it, so the list can be placed straight into a
        // SELECT.
        out += (out.empty() ? "u." : ", u.") + std::string(name);
        // At the last name there is no comma: substr(0, npos) above has taken all that was left,
        // and the empty rest ends the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return out;
}

// ResultValues gives its values in this same order. Both inserts into results start with these 12
// columns and append their own after them.
constexpr std::string_view resultColumns =
    "user_id, level_id, course_id, solution, moves, collected, total, score, time_taken, platform, version, uploaded";

// The 12 values must match `resultColumns` one for one: they are bound by position, so two swapped
// integers would be stored in the wrong columns without an error.
std::vector<SqlValue> ResultValues(const StoredResult& r) {
    return {r.userId, r.levelId, r.courseId, r.solution, r.moves, r.collected, r.total, r.score, r.timeTaken, r.platform,
            r.version, r.uploaded};
}

// Whether the pupil's guess of where the cat stops was right: NULL when they did not guess.
SqlValue PredictionValue(std::optional<bool> right) {
    // The answer is stored as 1 or 0, which leaves NULL free to mean that there was no guess.
    return right ? SqlValue(std::int64_t{*right ? 1 : 0}) : SqlValue(nullptr);
}

// The people are counted in a subquery rather than by a join, so a class with nobody in it still
// gives one row, with count 0. The count takes in every user whose class_id is the class, whatever
// the role. ReadClass reads the seven columns by number, and callers append their own WHERE and
// ORDER BY.
constexpr std::string_view classSelect =
    "SELECT c.id, c.school_id, s.name, c.name, c.course_id,"
    " (SELECT COUNT(*) FROM users u WHERE u.class_id = c.id), c.one_star_allowance"
    " FROM classes c JOIN schools s ON s.id = c.school_id";

ClassInfo ReadClass(const SqlRow& row) {
    // Columns 4 and 6 may be NULL: a class need not have a course or an allowance of its own.
    ClassInfo info{row.Int(0), row.Int(1), row.Text(2), row.Text(3), OptionalInt(row, 4), row.Int(5), std::nullopt};
    if (!row.IsNull(6)) info.oneStarAllowance = static_cast<int>(row.Int(6));
    return info;
}

// `where` is pasted into the SQL as text, so it must be a fixed condition from this code with
// exactly one placeholder; the value being looked for goes in `key`, which is bound. At most the
// first matching row is used, so the condition should name a unique column.
Result<std::optional<User>> FindUserWhere(Database& db, std::string_view where, SqlValue key) {
    return Run<std::optional<User>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::optional<User>> {
        auto rows = sql.Query("SELECT " + std::string(userColumns) + " FROM users WHERE " + std::string(where),
                              {std::move(key)});
        if (!rows) return Result<std::optional<User>>::Failure(rows.error());
        // No such user is a normal answer, not a failure: callers must test both the Result and
        // the optional inside it.
        if (rows->empty()) return std::optional<User>();
        return std::optional<User>(ReadUser(rows->front()));
    });
}

}  // namespace

Result<std::int64_t> SchoolStore::AddSchool(const std::string& name, Seconds now) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        // Looking first lets the refusal give the id of the school that already has the name,
        // which a failed insert would not tell.
        auto existing = sql.Query("SELECT id FROM schools WHERE name = ?", {name});
        if (!existing) return Result<std::int64_t>::Failure(existing.error());
        if (!existing->empty()) {
            return Result<std::int64_t>::Failure("a school named \"" + name + "\" exists (id " +
                                                 std::to_string(existing->front().Int(0)) + ")");
        }
        // RETURNING hands back the new id from the insert itself, so no second query is needed to
        // find it. The same form is used for classes, users and results.
        auto rows = sql.Query("INSERT INTO schools (name, created) VALUES (?, ?) RETURNING id", {name, now});
        if (!rows) return Result<std::int64_t>::Failure(rows.error());
        return rows->front().Int(0);
    });
}

Result<std::optional<School>> SchoolStore::FindSchool(std::int64_t id) {
    return Run<std::optional<School>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::optional<School>> {
        auto rows = sql.Query("SELECT id, name FROM schools WHERE id = ?", {id});
        if (!rows) return Result<std::optional<School>>::Failure(rows.error());
        if (rows->empty()) return std::optional<School>();
        return std::optional<School>(School{rows->front().Int(0), rows->front().Text(1)});
    });
}

Result<std::vector<School>> SchoolStore::ListSchools() {
    return Run<std::vector<School>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<School>> {
        auto rows = sql.Query("SELECT id, name FROM schools ORDER BY id");
        if (!rows) return Result<std::vector<School>>::Failure(rows.error());
        std::vector<School> schools;
        for (const SqlRow& row : *rows) schools.push_back(School{row.Int(0), row.Text(1)});
        return schools;
    });
}

Result<std::int64_t> SchoolStore::AddClass(std::int64_t schoolId, const std::string& name,
                                           std::optional<std::int64_t> courseId, Seconds now) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        using R = Result<std::int64_t>;
        // The school and the course are checked before the insert so that the caller gets a
        // message naming the missing id.
        auto school = sql.Query("SELECT 1 FROM schools WHERE id = ?", {schoolId});
        if (!school) return R::Failure(school.error());
        if (school->empty()) return R::Failure("no school " + std::to_string(schoolId));
        // A class may be created without a course; the column is then NULL and there is nothing to
        // check.
        if (courseId) {
            auto course = sql.Query("SELECT 1 FROM courses WHERE id = ?", {*courseId});
            if (!course) return R::Failure(course.error());
            if (course->empty()) return R::Failure("no course " + std::to_string(*courseId));
        }
        // Class names have to be unique only within one school: two schools can both have a class
        // "4B".
        auto existing = sql.Query("SELECT id FROM classes WHERE school_id = ? AND name = ?", {schoolId, name});
        if (!existing) return R::Failure(existing.error());
        if (!existing->empty()) {
            return R::Failure("the school already has a class named \"" + name + "\" (id " +
                              std::to_string(existing->front().Int(0)) + ")");
        }
        auto rows = sql.Query("INSERT INTO classes (school_id, name, course_id, created) VALUES (?, ?, ?, ?) RETURNING id",
                              {schoolId, name, Optional(courseId), now});
        if (!rows) return R::Failure(rows.error());
        return rows->front().Int(0);
    });
}

Result<std::optional<ClassInfo>> SchoolStore::FindClass(std::int64_t id) {
    return Run<std::optional<ClassInfo>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::optional<ClassInfo>> {
        auto rows = sql.Query(std::string(classSelect) + " WHERE c.id = ?", {id});
        if (!rows) return Result<std::optional<ClassInfo>>::Failure(rows.error());
        if (rows->empty()) return std::optional<ClassInfo>();
        return std::optional<ClassInfo>(ReadClass(rows->front()));
    });
}

Result<std::vector<ClassInfo>> SchoolStore::ListClasses(std::optional<std::int64_t> schoolId) {
    return Run<std::vector<ClassInfo>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<ClassInfo>> {
        // Without a school the classes of all schools are listed. The id comes last in the
        // ordering so that classes with equal school and class names still come in a fixed order.
        auto rows = schoolId ? sql.Query(std::string(classSelect) + " WHERE c.school_id = ? ORDER BY s.name, c.name, c.id",
                                         {*schoolId})
                             : sql.Query(std::string(classSelect) + " ORDER BY s.name, c.name, c.id");
        if (!rows) return Result<std::vector<ClassInfo>>::Failure(rows.error());
        std::vector<ClassInfo> classes;
        for (const SqlRow& row : *rows) classes.push_back(ReadClass(row));
        return classes;
    });
}

// Removes the class together with its users and what is stored about them, and tells how many
// users and results went. The steps depend on their order: count, then the rows found through
// users, then the users, then the class.
Result<ClassDeletion> SchoolStore::DeleteClass(std::int64_t id) {
    return Run<ClassDeletion>(db, Kind::Write, [&](SqlConnection& sql) -> Result<ClassDeletion> {
        using R = Result<ClassDeletion>;
        auto found = sql.Query("SELECT 1 FROM classes WHERE id = ?", {id});
        if (!found) return R::Failure(found.error());
        if (found->empty()) return R::Failure("no class " + std::to_string(id));
        // The counts are taken before anything is deleted, since afterwards both would be 0. They
        // are the answer given at the end.
        auto counts = sql.Query(
            "SELECT (SELECT COUNT(*) FROM users WHERE class_id = ?),"
            " (SELECT COUNT(*) FROM results r JOIN users u ON u.id = r.user_id WHERE u.class_id = ?)",
            {id, id});
        if (!counts) return R::Failure(counts.error());
        // The pupils' sessions, results and positions go with them (ON DELETE CASCADE); they are
        // named here too, so that the deletion does not rest on the cascade alone.
        for (std::string_view table : {"sessions", "results", "positions"}) {
            // The rows are found through users.class_id, so this loop must finish before the users
            // are deleted; after that the subquery would match nobody.
            auto removed = sql.Query("DELETE FROM " + std::string(table) +
                                         " WHERE user_id IN (SELECT id FROM users WHERE class_id = ?)",
                                     {id});
            if (!removed) return R::Failure(removed.error());
        }
        // The class itself goes last, after the rows that carry its id.
        for (std::string_view statement : {"DELETE FROM users WHERE class_id = ?", "DELETE FROM class_topics WHERE class_id = ?",
                                           "DELETE FROM class_topic_predictions WHERE class_id = ?",
                                           "DELETE FROM classes WHERE id = ?"}) {
            if (auto removed = sql.Query(statement, {id}); !removed) return R::Failure(removed.error());
        }
        return ClassDeletion{counts->front().Int(0), counts->front().Int(1)};
    });
}

// Adds an account and gives its new id. The id inside `user` is not used, since the database
// assigns one, and the password hash is stored as it is given, so it must already be hashed.
Result<std::int64_t> SchoolStore::AddUser(const User& user) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        using R = Result<std::int64_t>;
        auto existing = sql.Query("SELECT 1 FROM users WHERE username = ?", {user.username});
        if (!existing) return R::Failure(existing.error());
        if (!existing->empty()) return R::Failure("the user name " + user.username + " is taken");
        std::optional<std::int64_t> schoolId = user.schoolId;
        if (user.classId) {
            auto klass = sql.Query("SELECT school_id FROM classes WHERE id = ?", {*user.classId});
            if (!klass) return R::Failure(klass.error());
            if (klass->empty()) return R::Failure("no class " + std::to_string(*user.classId));
            const std::int64_t classSchool = klass->front().Int(0);
            // A class decides the school. If class 7 is in school 2, a user given with class 7 and
            // no school is stored with school 2, and one given with class 7 and school 3 is
            // refused. This keeps school_id and class_id from disagreeing.
            if (schoolId && *schoolId != classSchool) {
                return R::Failure("class " + std::to_string(*user.classId) + " belongs to another school");
            }
            schoolId = classSchool;
        } else if (schoolId) {
            // With no class to take the school from, the given one must exist. A user with neither
            // is accepted, and both columns are NULL.
            auto school = sql.Query("SELECT 1 FROM schools WHERE id = ?", {*schoolId});
            if (!school) return R::Failure(school.error());
            if (school->empty()) return R::Failure("no school " + std::to_string(*schoolId));
        }
        const SqlValue allowance = user.oneStarAllowance ? SqlValue(std::int64_t{*user.oneStarAllowance}) : SqlValue(nullptr);
        // The 13 values are bound by position in the order of the column list. The school bound is
        // the one worked out above, not `user.schoolId`.
        auto rows = sql.Query(
            "INSERT INTO users (username, role, email, forename, surname, class_id, school_id, password_hash,"
            " registered, last_connection, minutes_played, one_star_allowance, last_level)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {user.username, std::int64_t{static_cast<std::int32_t>(user.role)}, user.email, user.forename, user.surname,
             Optional(user.classId), Optional(schoolId), user.passwordHash, user.registered,
             Optional(user.lastConnection), user.minutesPlayed, allowance, Optional(user.lastLevel)});
        if (!rows) return R::Failure(rows.error());
        return rows->front().Int(0);
    });
}

Result<std::optional<User>> SchoolStore::FindUser(std::int64_t id) { return FindUserWhere(db, "id = ?", id); }

Result<std::optional<User>> SchoolStore::FindUserByName(const std::string& username) {
    return FindUserWhere(db, "username = ?", username);
}

Status SchoolStore::SetPasswordHash(std::int64_t userId, const std::string& passwordHash) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        // The number of rows changed is not looked at, so an id without a user is not reported
        // from here as it is in SavePosition.
        return AsStatus(sql.Query("UPDATE users SET password_hash = ? WHERE id = ?", {passwordHash, userId}));
    });
}

// Stores the time of this login and answers with the time of the one before, empty when the user
// has not logged in before.
Result<std::optional<Seconds>> SchoolStore::RecordLogin(std::int64_t userId, Seconds now) {
    return Run<std::optional<Seconds>>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::optional<Seconds>> {
        using R = Result<std::optional<Seconds>>;
        // The old time must be read before the update overwrites it. Both happen in one write
        // transaction.
        auto before = sql.Query("SELECT last_connection FROM users WHERE id = ?", {userId});
        if (!before) return R::Failure(before.error());
        if (before->empty()) return R::Failure("no user " + std::to_string(userId));
        auto updated = sql.Query("UPDATE users SET last_connection = ? WHERE id = ?", {now, userId});
        if (!updated) return R::Failure(updated.error());
        return OptionalInt(before->front(), 0);
    });
}

Status SchoolStore::AddMinutesPlayed(std::int64_t userId, double minutes) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        // The sum is made inside the UPDATE, so two additions for the same user at once both
        // count; reading the total, adding and writing it back could lose one.
        return AsStatus(sql.Query("UPDATE users SET minutes_played = minutes_played + ? WHERE id = ?", {minutes, userId}));
    });
}

// Keeps the position twice: users.last_level holds just the newest level, while positions gets a
// new row at each call and so holds the sequence.
Status SchoolStore::SavePosition(std::int64_t userId, std::int64_t levelId, Seconds now) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        // RETURNING gives a row only when the user exists, which serves as the check before a
        // position is inserted for that id.
        auto updated = sql.Query("UPDATE users SET last_level = ? WHERE id = ? RETURNING id", {levelId, userId});
        if (!updated) return Status::Failure(updated.error());
        if (updated->empty()) return Status::Failure("no user " + std::to_string(userId));
        return AsStatus(
            sql.Query("INSERT INTO positions (user_id, level_id, saved) VALUES (?, ?, ?)", {userId, levelId, now}));
    });
}

// Stores a course under the id it brings. An existing course is refused unless `replace` is set;
// then its name is changed and its level list is written again from the start, while its creation
// time stays.
Status SchoolStore::PutCourse(const Course& course, bool replace, Seconds now) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        auto existing = sql.Query("SELECT 1 FROM courses WHERE id = ?", {course.id});
        if (!existing) return Status::Failure(existing.error());
        if (!existing->empty()) {
            if (!replace) {
                return Status::Failure("course " + std::to_string(course.id) + " exists (replace it with --replace)");
            }
            auto renamed = sql.Query("UPDATE courses SET name = ? WHERE id = ?", {course.name, course.id});
            if (!renamed) return Status::Failure(renamed.error());
            // The old levels have to go before the new ones are inserted, because the new list
            // uses the same positions from 0 and may be shorter than the old.
            auto cleared = sql.Query("DELETE FROM course_levels WHERE course_id = ?", {course.id});
            if (!cleared) return Status::Failure(cleared.error());
        } else {
            auto added = sql.Query("INSERT INTO courses (id, name, created) VALUES (?, ?, ?)", {course.id, course.name, now});
            if (!added) return Status::Failure(added.error());
        }
        // Every server process reads its copy of the level lists again at its next request.
        if (auto bumped = sql.Query("UPDATE catalogue_version SET version = version + 1"); !bumped) {
            return Status::Failure(bumped.error());
        }
        // The index becomes the position that GetCourse sorts by, so the order of `records` is
        // kept. Messages count from 1: a bad record at index 0 is reported as level 1.
        for (std::size_t i = 0; i < course.records.size(); ++i) {
            // The first field of a record is its level id. It is copied into a column of its own
            // so that levels can be found by id, while the record text is stored unchanged.
            const auto fields = RecordText::SplitFields(course.records[i]);
            const std::optional<int> levelId = RecordText::ParseInt(fields.front());
            if (!levelId) return Status::Failure("level " + std::to_string(i + 1) + " has no level id");
            auto added = sql.Query("INSERT INTO course_levels (course_id, position, level_id, record) VALUES (?, ?, ?, ?)",
                                   {course.id, static_cast<std::int64_t>(i), std::int64_t{*levelId}, course.records[i]});
            if (!added) return Status::Failure(added.error());
        }
        return Success();
    });
}

Result<std::optional<Course>> SchoolStore::GetCourse(std::int64_t id) {
    return Run<std::optional<Course>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::optional<Course>> {
        using R = Result<std::optional<Course>>;
        auto head = sql.Query("SELECT id, name FROM courses WHERE id = ?", {id});
        if (!head) return R::Failure(head.error());
        if (head->empty()) return std::optional<Course>();
        Course course{head->front().Int(0), head->front().Text(1), {}};
        // Rows come in no promised order without ORDER BY; the position restores the order in
        // which PutCourse received the records.
        auto levels = sql.Query("SELECT record FROM course_levels WHERE course_id = ? ORDER BY position", {id});
        if (!levels) return R::Failure(levels.error());
        for (const SqlRow& row : *levels) course.records.push_back(row.Text(0));
        return std::optional<Course>(std::move(course));
    });
}

Result<std::vector<CourseSummary>> SchoolStore::ListCourses() {
    return Run<std::vector<CourseSummary>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<CourseSummary>> {
        // A course without levels is listed too, with a count of 0, because the count is a
        // subquery and not a join.
        auto rows = sql.Query(
            "SELECT c.id, c.name, (SELECT COUNT(*) FROM course_levels l WHERE l.course_id = c.id) FROM courses c ORDER BY c.id");
        if (!rows) return Result<std::vector<CourseSummary>>::Failure(rows.error());
        std::vector<CourseSummary> courses;
        for (const SqlRow& row : *rows) courses.push_back(CourseSummary{row.Int(0), row.Text(1), row.Int(2)});
        return courses;
    });
}

// Changes fields, given by index, in all copies of a level, since several courses may contain it
// and each has its own record text. The answer is the number of records rewritten; 0 means that no
// course has the level.
Result<std::int64_t> SchoolStore::UpdateLevelFields(std::int64_t levelId,
                                                    const std::vector<std::pair<std::size_t, std::string>>& changes) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        using R = Result<std::int64_t>;
        // All values are checked before any record is touched. A separator inside a value would
        // split it in two when the record is next read, and shift the fields after it.
        for (const auto& [field, value] : changes) {
            if (value.find(RecordText::fieldSeparator) != std::string::npos) {
                return R::Failure("a record field cannot hold \"|\"");
            }
        }
        auto rows = sql.Query("SELECT course_id, position, record FROM course_levels WHERE level_id = ?", {levelId});
        if (!rows) return R::Failure(rows.error());
        std::int64_t changed = 0;
        for (const SqlRow& row : *rows) {
            const std::string record = row.Text(2);
            auto fields = RecordText::SplitFields(record);
            for (const auto& [field, value] : changes) {
                // An index past the end of a record is passed over and the record is not
                // lengthened. For "12|a|b", a change of field 1 to "x" gives "12|x|b", while a
                // change of field 5 does nothing.
                if (field < fields.size()) fields[field] = value;
            }
            std::string rewritten;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) rewritten += RecordText::fieldSeparator;
                rewritten += fields[i];
            }
            // Course and position together name one row, so a course that holds the level twice
            // has both copies updated.
            auto updated = sql.Query("UPDATE course_levels SET record = ? WHERE course_id = ? AND position = ?",
                                     {rewritten, row.Int(0), row.Int(1)});
            if (!updated) return R::Failure(updated.error());
            // Records are counted, not fields: one record counts once however many of its fields
            // changed, and also when the new text equals the old.
            ++changed;
        }
        return changed;
    });
}

Result<bool> SchoolStore::LevelExists(std::int64_t levelId) {
    return Run<bool>(db, Kind::Read, [&](SqlConnection& sql) -> Result<bool> {
        auto rows = sql.Query("SELECT 1 FROM course_levels WHERE level_id = ? LIMIT 1", {levelId});
        if (!rows) return Result<bool>::Failure(rows.error());
        return !rows->empty();
    });
}

// Stores a result unconditionally: no request hash is written, so a second call with the same
// result adds a second row, and older attempts are not trimmed. Uploads that may arrive twice
// belong in AddResultOnce.
Result<std::int64_t> SchoolStore::AddResult(const StoredResult& r, std::optional<bool> predictionRight) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        std::vector<SqlValue> values = ResultValues(r);
        // prediction_right follows the 12 shared columns in the statement, so its value must be
        // pushed last.
        values.push_back(PredictionValue(predictionRight));
        auto rows = sql.Query("INSERT INTO results (" + std::string(resultColumns) +
                                  ", prediction_right) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                              values);
        if (!rows) return Result<std::int64_t>::Failure(rows.error());
        return rows->front().Int(0);
    });
}

// Stores an uploaded result unless one with the same `requestHash` is already there. The answer is
// the new id, or an empty optional for a repeat, which is not a failure. A stored upload may also
// cause older attempts of the same user on the same level to be deleted.
Result<std::optional<std::int64_t>> SchoolStore::AddResultOnce(const StoredResult& r, const std::string& requestHash,
                                                               std::optional<bool> predictionRight) {
    using R = Result<std::optional<std::int64_t>>;
    // The insert has 16 placeholders, filled in this order: the 12 result columns, the request
    // hash, the prediction, then the user and level for the count in RETURNING.
    std::vector<SqlValue> values = ResultValues(r);
    values.emplace_back(requestHash);
    values.push_back(PredictionValue(predictionRight));
    values.emplace_back(r.userId);
    values.emplace_back(r.levelId);
    // Two copies at once on two servers: PostgreSQL holds the second at the index until the
    // first commits, then skips it; SQLite has one writer at a time anyway. The insert also
    // counts the pupil's older attempts on the level (on the index, a few dozen entries), so
    // that the trim below runs only once there is something it could remove: until then every
    // upload would run a delete that removes nothing. Only rows older than the new
    // one are counted, which reads the same on both backends, whether or not the statement's
    // own row is visible to its subquery.
    static const std::string insert = "INSERT INTO results (" + std::string(resultColumns) +
                                      ", request_hash, prediction_right) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                      " ON CONFLICT (request_hash) DO NOTHING RETURNING id, (SELECT COUNT(*) FROM results"
                                      " o WHERE o.user_id = ? AND o.level_id = ? AND o.id < results.id)";
    // The best is the game's: the highest score, among three stars the fewest moves, else the
    // first received.
    static const std::string trim =
        "DELETE FROM results WHERE user_id = ? AND level_id = ?"
        " AND id NOT IN (SELECT id FROM results WHERE user_id = ? AND level_id = ? ORDER BY id DESC LIMIT " +
        std::to_string(attemptsKept) +
        ")"
        " AND id NOT IN (SELECT id FROM results WHERE user_id = ? AND level_id = ?"
        " ORDER BY score DESC, CASE WHEN score = 300 THEN moves ELSE 0 END, id LIMIT 1)";
    // The user and level are bound three times, for the delete and for its two subqueries. What
    // survives is the newest attemptsKept rows plus the best one if it is older, so one more than
    // the limit can remain. Of two scores of 300 with 8 and 6 moves the one with 6 is kept; of two
    // scores of 200 the moves do not count and the lower id wins.
    const std::vector<SqlValue> keys = {r.userId, r.levelId, r.userId, r.levelId, r.userId, r.levelId};
    // Nothing is let go while the newest attemptsKept hold every attempt. A failed trim only
    // leaves more attempts, so it never fails the upload.
    auto trimIfOver = [&](const SqlRow& inserted, SqlConnection* within) {
        // Column 1 counts the older attempts, without the new one. If the limit were 10, 9 older
        // ones and the new one make 10 and nothing is done; 10 older ones make 11 and the trim
        // runs.
        if (inserted.Int(1) < attemptsKept) return;
        // Inside a transaction the delete must use that transaction's connection; with no
        // connection passed it is a write statement of its own, after the insert has been done.
        auto trimmed = within ? within->Query(trim, keys) : db.WriteStatement(trim, keys);
        if (!trimmed) Log::Warning("school server: the older attempts of a pupil could not be trimmed: " + trimmed.error());
    };
    // Declared outside the lambda because the transaction gives back only a Status; it stays empty
    // when the insert was skipped.
    std::optional<std::int64_t> id;
    if (db.Dialect() == "sqlite") {
        // One writer runs every statement in turn and commits the waiting works together: the
        // trim goes in the insert's own work, so that an upload at the limit waits for one
        // commit, not two. (PostgreSQL sends a lone statement with its commit in one round trip,
        // which a work of two statements would not.)
        Status stored = db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
            auto rows = sql.Query(insert, values);
            if (!rows) return Status::Failure(rows.error());
            // RETURNING gives no row when ON CONFLICT skipped the insert, so an empty answer means
            // a repeat.
            if (rows->empty()) return Success();
            id = rows->front().Int(0);
            trimIfOver(rows->front(), &sql);
            return Success();
        });
        // The status is tested before `id` is used: the lambda may have set an id although the
        // transaction as a whole then failed.
        if (!stored) return R::Failure(stored.error());
        return id;
    }
    auto rows = db.WriteStatement(insert, values);
    if (!rows) return R::Failure(rows.error());
    if (rows->empty()) return std::optional<std::int64_t>();
    // The result is already stored at this point, so the id is returned whatever becomes of the
    // trim.
    id = rows->front().Int(0);
    trimIfOver(rows->front(), nullptr);
    return id;
}

// Gives the level lists of all courses, at least as new as `version`, which callers can take from
// FindSessionView. The copy in memory is used while it is new enough. The lists are shared as
// const, so a caller can go on reading the ones it holds while another thread replaces the cached
// pointer.
Result<std::shared_ptr<const CourseCatalogue>> SchoolStore::Catalogue(std::int64_t version) {
    using R = Result<std::shared_ptr<const CourseCatalogue>>;
    {
        // The lock covers just the look at the pointer and is released before the database is
        // read, so a slow query does not hold up threads whose version is cached. Two threads may
        // therefore load the same lists at once, which costs time but does no harm.
        std::lock_guard lock(catalogueMutex);
        if (catalogue && catalogue->version >= version) return catalogue;
    }
    auto loaded = Run<std::shared_ptr<const CourseCatalogue>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        // One statement, so that the version and the lists are of one moment on either backend.
        auto rows = sql.Query(
            "SELECT v.version, c.id, l.level_id FROM catalogue_version v LEFT JOIN courses c ON 1 = 1"
            " LEFT JOIN course_levels l ON l.course_id = c.id");
        if (!rows) return R::Failure(rows.error());
        auto made = std::make_shared<CourseCatalogue>();
        for (const SqlRow& row : *rows) {
            // The joins repeat the version on each row. Version 5 with course 1 holding levels 10
            // and 11 and an empty course 2 gives (5, 1, 10), (5, 1, 11) and (5, 2, NULL). With no
            // courses at all there is still one row, (5, NULL, NULL), so the version is known even
            // then.
            made->version = row.Int(0);
            if (row.IsNull(1)) continue;
            // The entry is created before the level is tested for NULL, so that a course without
            // levels is present with an empty set and not missing.
            auto& levels = made->levels[row.Int(1)];
            if (!row.IsNull(2)) levels.insert(row.Int(2));
        }
        if (!made->levels.empty()) made->firstCourse = made->levels.begin()->first;
        return std::shared_ptr<const CourseCatalogue>(std::move(made));
    });
    if (!loaded) return loaded;
    std::lock_guard lock(catalogueMutex);
    // Another thread may have stored newer lists while this one was reading, so the cached copy is
    // replaced only by a higher version and never goes back.
    if (!catalogue || (*loaded)->version > catalogue->version) catalogue = *loaded;
    return *loaded;
}

Result<std::vector<StoredResult>> SchoolStore::ResultsOf(std::int64_t userId, std::optional<std::int64_t> courseId) {
    return Run<std::vector<StoredResult>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<StoredResult>> {
        const std::string select =
            "SELECT user_id, level_id, course_id, solution, moves, collected, total, score, time_taken, platform,"
            " version, uploaded FROM results WHERE user_id = ?";
        // Ordering by id gives the results in the order of their ids, with or without the course
        // filter.
        auto rows = courseId ? sql.Query(select + " AND course_id = ? ORDER BY id", {userId, *courseId})
                             : sql.Query(select + " ORDER BY id", {userId});
        if (!rows) return Result<std::vector<StoredResult>>::Failure(rows.error());
        std::vector<StoredResult> results;
        for (const SqlRow& row : *rows) {
            // The fields are filled by position, so the SELECT above, StoredResult and these
            // column numbers must change together.
            results.push_back(StoredResult{row.Int(0), row.Int(1), row.Int(2), row.Text(3), row.Int(4), row.Int(5),
                                           row.Int(6), row.Int(7), row.Real(8), row.Text(9), row.Text(10), row.Int(11)});
        }
        return results;
    });
}

// Sums up each pupil of a class: levels passed, stars, last level, last login and minutes. The
// pupils and their best scores come from two queries, joined here by user id, so that a pupil
// without results is listed as well.
Result<std::vector<PupilProgress>> SchoolStore::ClassProgress(std::int64_t classId) {
    return Run<std::vector<PupilProgress>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::vector<PupilProgress>> {
        using R = Result<std::vector<PupilProgress>>;
        // Without this check an unknown class would look the same as a class with no pupils.
        auto found = sql.Query("SELECT 1 FROM classes WHERE id = ?", {classId});
        if (!found) return R::Failure(found.error());
        if (found->empty()) return R::Failure("no class " + std::to_string(classId));
        auto pupils = sql.Query(
            "SELECT id, username, forename, surname, last_level, last_connection, minutes_played FROM users"
            " WHERE class_id = ? ORDER BY surname, forename, username",
            {classId});
        if (!pupils) return R::Failure(pupils.error());
        // The best score of each level a pupil has played.
        auto best = sql.Query(
            "SELECT r.user_id, r.level_id, MAX(r.score) FROM results r JOIN users u ON u.id = r.user_id"
            " WHERE u.class_id = ? GROUP BY r.user_id, r.level_id",
            {classId});
        if (!best) return R::Failure(best.error());
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> totals;  // user: levels, stars
        for (const SqlRow& row : *best) {
            auto& [levels, stars] = totals[row.Int(0)];
            // A level counts when its best score is above 0, and each full 100 points is a star,
            // the division dropping the rest. Best scores of 300, 150 and 0 give 2 levels and 3 +
            // 1 + 0 = 4 stars. A negative score is taken as 0, so it cannot reduce the sum.
            if (row.Int(2) > 0) ++levels;
            stars += std::max<std::int64_t>(row.Int(2), 0) / 100;
        }
        std::vector<PupilProgress> progress;
        for (const SqlRow& row : *pupils) {
            // For a pupil with no results the map makes a new entry, whose two numbers start at 0.
            const auto& [levels, stars] = totals[row.Int(0)];
            progress.push_back(PupilProgress{row.Text(1), row.Text(2), row.Text(3), levels, stars, OptionalInt(row, 4),
                                             OptionalInt(row, 5), row.Real(6)});
        }
        return progress;
    });
}

// The session is stored under the hash of its id, so later lookups must hash the id they receive
// in the same way before they call FindSession, TouchSession or DeleteSession.
Status SchoolStore::CreateSession(const SessionRecord& s) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        return AsStatus(sql.Query(
            "INSERT INTO sessions (id_hash, user_id, aes_key, aes_iv, token, created, last_seen) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {s.idHash, s.userId, s.aesKey, s.aesIv, s.token, s.created, s.lastSeen}));
    });
}

Result<std::optional<SessionRecord>> SchoolStore::FindSession(const std::string& idHash) {
    return Run<std::optional<SessionRecord>>(db, Kind::Read, [&](SqlConnection& sql) -> Result<std::optional<SessionRecord>> {
        auto rows = sql.Query(
            "SELECT id_hash, user_id, aes_key, aes_iv, token, created, last_seen FROM sessions WHERE id_hash = ?", {idHash});
        if (!rows) return Result<std::optional<SessionRecord>>::Failure(rows.error());
        // An unknown or deleted session gives an empty optional. The age of the session is not
        // examined here; the caller has the created and last_seen times to judge it by.
        if (rows->empty()) return std::optional<SessionRecord>();
        const SqlRow& row = rows->front();
        return std::optional<SessionRecord>(
            SessionRecord{row.Text(0), row.Int(1), row.Text(2), row.Text(3), row.Text(4), row.Int(5), row.Int(6)});
    });
}

// Fetches in one query the session, its user, the class's course and allowance, and the current
// catalogue version, so that a request does not need a query for each. The version can be passed
// on to Catalogue.
Result<std::optional<SessionView>> SchoolStore::FindSessionView(const std::string& idHash) {
    using R = Result<std::optional<SessionView>>;
    // Built once, at the first call, since the text does not change. The class is joined with LEFT
    // JOIN because a user may have none; an inner join would make such a user's session seem not
    // to exist.
    static const std::string select =
        "SELECT s.id_hash, s.user_id, s.aes_key, s.aes_iv, s.token, s.created, s.last_seen, " + PrefixedUserColumns() +
        ", c.course_id, c.one_star_allowance, (SELECT version FROM catalogue_version) FROM sessions s JOIN users u ON u.id = s.user_id"
        " LEFT JOIN classes c ON c.id = u.class_id WHERE s.id_hash = ?";
    return Run<std::optional<SessionView>>(db, Kind::Read, [&](SqlConnection& sql) -> R {
        auto rows = sql.Query(select, {idHash});
        if (!rows) return R::Failure(rows.error());
        if (rows->empty()) return std::optional<SessionView>();
        const SqlRow& row = rows->front();
        // Columns 0 to 6 are the session, 7 to 20 the 14 of `userColumns`, then 21 the course, 22
        // the allowance and 23 the catalogue version. If `userColumns` grows, the 14 must grow
        // with it, or the last three are read from the wrong places.
        constexpr std::size_t userAt = 7, afterUser = userAt + 14;
        SessionView view;
        view.session = SessionRecord{row.Text(0), row.Int(1), row.Text(2), row.Text(3), row.Text(4), row.Int(5), row.Int(6)};
        view.user = ReadUser(row, userAt);
        // The course is empty in two cases that are not told apart here: the user has no class, or
        // the class has no course.
        view.classCourseId = OptionalInt(row, afterUser);
        if (!row.IsNull(afterUser + 1)) view.classOneStarAllowance = static_cast<int>(row.Int(afterUser + 1));
        view.catalogueVersion = row.Int(afterUser + 2);
        return std::optional<SessionView>(std::move(view));
    });
}

// Moves last_seen forward, which is what keeps a session in use from being removed as idle by
// DeleteExpiredSessions. The creation time is left alone, so the limit on total age still holds.
Status SchoolStore::TouchSession(const std::string& idHash, Seconds now) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        return AsStatus(sql.Query("UPDATE sessions SET last_seen = ? WHERE id_hash = ?", {now, idHash}));
    });
}

Status SchoolStore::DeleteSession(const std::string& idHash) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        return AsStatus(sql.Query("DELETE FROM sessions WHERE id_hash = ?", {idHash}));
    });
}

// Either limit is enough to end a session: not seen since `idleBefore`, or created before
// `createdBefore`. Both are points in time, not durations, and the comparison is strict: with
// `idleBefore` = 1000 a session last seen at 999 goes and one seen at 1000 stays.
Result<std::int64_t> SchoolStore::DeleteExpiredSessions(Seconds idleBefore, Seconds createdBefore) {
    return Run<std::int64_t>(db, Kind::Write, [&](SqlConnection& sql) -> Result<std::int64_t> {
        auto rows = sql.Query("DELETE FROM sessions WHERE last_seen < ? OR created < ? RETURNING id_hash",
                              {idleBefore, createdBefore});
        if (!rows) return Result<std::int64_t>::Failure(rows.error());
        // One hash comes back for each deleted row, so the number of rows is the number of
        // sessions removed.
        return static_cast<std::int64_t>(rows->size());
    });
}

// Marks a key set as used and tells whether this was its first use: true when the row was
// inserted, false when the hash was already there. Test and insert are one statement, so of two
// requests with the same key set at once just one gets true.
Result<bool> SchoolStore::UseKeySet(const std::string& keyHash, Seconds now) {
    return Run<bool>(db, Kind::Write, [&](SqlConnection& sql) -> Result<bool> {
        auto rows = sql.Query("INSERT INTO used_key_sets (key_hash, used) VALUES (?, ?) ON CONFLICT (key_hash) DO NOTHING"
                              " RETURNING key_hash",
                              {keyHash, now});
        if (!rows) return Result<bool>::Failure(rows.error());
        return !rows->empty();
    });
}

// Once its row is deleted, a key set counts as new to UseKeySet again. `before` must therefore lie
// far enough back that a repeat of such an old key set no longer needs to be noticed.
Status SchoolStore::ForgetKeySets(Seconds before) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) {
        return AsStatus(sql.Query("DELETE FROM used_key_sets WHERE used < ?", {before}));
    });
}

}  // namespace zimbly::school
