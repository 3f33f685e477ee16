#include "school_server/Roster.h"

#include "game_state/PupilNames.h"

#include <algorithm>
#include <functional>
#include <set>

namespace zimbly::school {

namespace {

using Kind = Database::Kind;

// The game's limits on what a registration may hold.
constexpr std::size_t minimumUsernameBytes = 3, maximumUsernameBytes = 64, maximumNameBytes = 254;
// The numbers a clash may take before the name counts as used up.
constexpr int maximumDuplicate = 999;

bool Storable(std::string_view text) {
    return text.size() <= maximumNameBytes && text.find('|') == std::string_view::npos &&
           std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The first free user name for the pupil: taken neither by an account nor within `batch`.
Result<std::string> FreeName(SqlConnection& sql, const std::string& forename, const std::string& surname,
                             std::set<std::string>& batch) {
    for (int duplicate = 0; duplicate <= maximumDuplicate; ++duplicate) {
        std::string name = PupilNames::RegistrationUsername(forename, surname, duplicate);
        if (batch.contains(name)) continue;
        auto taken = sql.Query("SELECT 1 FROM users WHERE username = ?", {name});
        if (!taken) return Result<std::string>::Failure(taken.error());
        if (!taken->empty()) continue;
        batch.insert(name);
        return name;
    }
    return Result<std::string>::Failure("every user name for " + forename + " " + surname + " is taken");
}

}  // namespace

std::string Roster::Unusable(const std::string& forename, const std::string& surname) {
    if (forename.empty() && surname.empty()) return "no name";
    if (forename.empty()) return "no forename";
    if (surname.empty()) return "no surname";
    if (!Storable(forename) || !Storable(surname)) return "the name is too long or holds characters that cannot be stored";
    const std::string base = PupilNames::RegistrationUsername(forename, surname);
    if (base.size() < minimumUsernameBytes) {
        return "the user name \u201C" + base + "\u201D would be shorter than " + std::to_string(minimumUsernameBytes) +
               " letters (only a-z, 0-9, \u201C.\u201D and \u201C_\u201D count)";
    }
    if (base.size() + 4 > maximumUsernameBytes) return "the user name would be too long";
    return "";
}

Result<RosterPlan> Roster::Preview(const std::vector<ClassList::Pupil>& pupils) {
    return Run<RosterPlan>(db, Kind::Read, [&](SqlConnection& sql) -> Result<RosterPlan> {
        RosterPlan plan;
        std::set<std::string> batch;
        for (const ClassList::Pupil& p : pupils) {
            if (std::string why = Unusable(p.forename, p.surname); !why.empty()) {
                plan.skipped.push_back({p.forename, p.surname, p.line, why});
                continue;
            }
            auto name = FreeName(sql, p.forename, p.surname, batch);
            if (!name) {
                plan.skipped.push_back({p.forename, p.surname, p.line, name.error()});
                continue;
            }
            plan.pupils.push_back({p.forename, p.surname, p.line, *name});
        }
        return plan;
    });
}

Result<std::vector<User>> Roster::Create(std::int64_t classId, const std::vector<ClassList::Pupil>& pupils,
                                         const std::vector<std::string>& hashes, const std::string& teacherEmail, Seconds now) {
    using R = Result<std::vector<User>>;
    if (hashes.size() != pupils.size()) return R::Failure("a password for each pupil is needed");
    if (pupils.size() > maximumPupils) return R::Failure("at most " + std::to_string(maximumPupils) + " pupils at once");
    return Run<std::vector<User>>(db, Kind::Write, [&](SqlConnection& sql) -> R {
        auto klass = sql.Query("SELECT school_id FROM classes WHERE id = ?", {classId});
        if (!klass) return R::Failure(klass.error());
        if (klass->empty()) return R::Failure("no class " + std::to_string(classId));
        const std::int64_t schoolId = klass->front().Int(0);
        std::vector<User> made;
        std::set<std::string> batch;
        for (std::size_t i = 0; i < pupils.size(); ++i) {
            const ClassList::Pupil& p = pupils[i];
            if (std::string why = Unusable(p.forename, p.surname); !why.empty()) {
                return R::Failure(p.forename + " " + p.surname + ": " + why);
            }
            auto name = FreeName(sql, p.forename, p.surname, batch);
            if (!name) return R::Failure(name.error());
            User u;
            u.username = *name;
            u.role = Role::Student;
            u.email = PupilNames::PupilEmail(teacherEmail, *name);
            u.forename = p.forename;
            u.surname = p.surname;
            u.classId = classId;
            u.schoolId = schoolId;
            u.passwordHash = hashes[i];
            u.registered = now;
            auto id = sql.Query(
                "INSERT INTO users (username, role, email, forename, surname, class_id, school_id, password_hash, registered)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                {u.username, std::int64_t{static_cast<std::int32_t>(u.role)}, u.email, u.forename, u.surname, classId,
                 schoolId, u.passwordHash, now});
            if (!id) return R::Failure(id.error());
            u.id = id->front().Int(0);
            made.push_back(std::move(u));
        }
        return made;
    });
}

Status Roster::ResetPassword(std::int64_t userId, const std::string& passwordHash) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        auto updated = sql.Query("UPDATE users SET password_hash = ? WHERE id = ? RETURNING id", {passwordHash, userId});
        if (!updated) return Status::Failure(updated.error());
        if (updated->empty()) return Status::Failure("no user " + std::to_string(userId));
        auto ended = sql.Query("DELETE FROM sessions WHERE user_id = ?", {userId});
        return ended ? Success() : Status::Failure(ended.error());
    });
}

Status Roster::Move(std::int64_t userId, std::int64_t classId) {
    return db.Transaction(Kind::Write, [&](SqlConnection& sql) -> Status {
        auto pupil = sql.Query("SELECT c.school_id FROM users u JOIN classes c ON c.id = u.class_id WHERE u.id = ?", {userId});
        auto target = sql.Query("SELECT school_id FROM classes WHERE id = ?", {classId});
        if (!pupil) return Status::Failure(pupil.error());
        if (!target) return Status::Failure(target.error());
        if (pupil->empty()) return Status::Failure("no pupil " + std::to_string(userId));
        if (target->empty() || target->front().Int(0) != pupil->front().Int(0)) {
            return Status::Failure("no class " + std::to_string(classId) + " in the pupil's school");
        }
        auto moved = sql.Query("UPDATE users SET class_id = ? WHERE id = ?", {classId, userId});
        return moved ? Success() : Status::Failure(moved.error());
    });
}

}  // namespace zimbly::school
