/*
 * Keeps the queue of replays in the results table and decides what a finished replay says about
 * the stored result. Claim marks pending rows with an expiry time and hands them out as jobs;
 * Renew moves that expiry, Release clears it, and Record writes the verdict, which takes the row
 * out of the pending state. JudgeReplay builds such a verdict without touching the database.
 * ClassMarks reads the outcomes back for reports, turning the stored state names into enum values
 * through the same table that Record writes them with.
 */
#include "school_server/ReplayStore.h"

#include <algorithm>

namespace zimbly::school {

namespace {

using Kind = Database::Kind;

// Indexed by the numeric value of ReplayState, so the order must match the enum's. The SQL below
// also spells out 'pending' and 'agrees', so renaming either here means changing those statements
// and the stored rows too.
constexpr std::string_view names[] = {"pending", "agrees", "differs", "stopped", "failed"};

SqlValue Optional(const std::optional<std::int64_t>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }
std::optional<std::int64_t> OptionalInt(const SqlRow& row, std::size_t column) {
    return row.IsNull(column) ? std::nullopt : std::optional<std::int64_t>(row.Int(column));
}

// Whole hundreds count as stars and the remainder is dropped: 100 gives "1 star", 250 gives "2
// stars".
std::string Stars(std::int64_t score) {
    const std::int64_t stars = score / 100;
    return std::to_string(stars) + (stars == 1 ? " star" : " stars");
}

std::string Moves(std::int64_t moves) { return std::to_string(moves) + (moves == 1 ? " move" : " moves"); }

}  // namespace

std::string_view ReplayStateName(ReplayState state) { return names[static_cast<std::size_t>(state)]; }

ReplayState ReplayStateFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == name) return static_cast<ReplayState>(i);
    }
    // A name that is not in the table reads as pending rather than as an error.
    return ReplayState::Pending;
}

ReplayVerdict JudgeReplay(const ReplayJob& job, bool completed, std::int64_t moves, std::int64_t score, std::int64_t collected,
                          std::string_view end) {
    ReplayVerdict verdict;
    verdict.completed = completed;
    verdict.moves = moves;
    // A run that does not complete the level earns nothing, whatever score was passed in.
    verdict.score = completed ? score : 0;
    verdict.collected = collected;
    // Decided before any comparison, so a run cut off by time is never reported as differing; its
    // figures are still kept in the verdict.
    if (end == "time-limit") {
        verdict.state = ReplayState::Stopped;
        verdict.note = "the program was still running at the end of the replay's time";
        return verdict;
    }
    // Differences are gathered, not cut short at the first. A job with 12 moves and score 300,
    // replayed to completion in 14 moves with score 200, gets the note "the replay earns 2 stars,
    // not 3 stars; it takes 14 moves, not 12".
    std::vector<std::string> differences;
    if (!completed) {
        // How the replaying program names the ends of a run that did not complete the level.
        const std::string how = end == "finished"        ? "the program ends away from the finish"
                                : end == "fell"          ? "the cat falls off"
                                : end == "pickup-failed" ? "a collect finds nothing to collect"
                                : end == "function-too-deep" ? "the function calls itself too deeply"
                                                             : std::string(end);
        differences.push_back("the replay does not complete the level: " + how);
    } else if (score != job.score) {
        differences.push_back("the replay earns " + Stars(score) + ", not " + Stars(job.score));
    }
    if (moves != job.moves) differences.push_back("it takes " + Moves(moves) + ", not " + std::to_string(job.moves));
    verdict.state = differences.empty() ? ReplayState::Agrees : ReplayState::Differs;
    for (const std::string& difference : differences) verdict.note += (verdict.note.empty() ? "" : "; ") + difference;
    return verdict;
}

Result<std::vector<ReplayJob>> ReplayStore::Claim(std::size_t most, Seconds now, Seconds until) {
    using R = Result<std::vector<ReplayJob>>;
    // PostgreSQL: the rows another server is claiming at this moment are skipped, not waited
    // for, and never claimed twice. SQLite has one server and one writer.
    const std::string lock = db.Dialect() == "postgresql" ? " FOR UPDATE SKIP LOCKED" : "";
    // Choosing and marking the rows is one statement. A claim that has run out makes its row
    // available again, so the results of a server that died are picked up without any clean-up;
    // the comparison is strict, so a claim ending exactly at `now` still holds.
    const std::string claim =
        "UPDATE results SET replay_claimed_until = ? WHERE id IN (SELECT id FROM results WHERE replay_state = 'pending'"
        " AND (replay_claimed_until IS NULL OR replay_claimed_until < ?) ORDER BY id LIMIT " +
        std::to_string(most) + lock + ") RETURNING id, course_id, level_id, solution, moves, collected, total, score";
    auto rows = db.WriteStatement(claim, std::vector<SqlValue>{until, now});
    if (!rows) return R::Failure(rows.error());
    std::vector<ReplayJob> jobs;
    for (const SqlRow& row : *rows) {
        // The column numbers follow the RETURNING list, which has the same order as ReplayJob's
        // fields; change all three together.
        jobs.push_back({row.Int(0), row.Int(1), row.Int(2), row.Text(3), row.Int(4), row.Int(5), row.Int(6), row.Int(7)});
    }
    // The subquery's ORDER BY only decides which rows are taken. RETURNING promises no order, so
    // oldest first is restored here.
    std::sort(jobs.begin(), jobs.end(), [](const ReplayJob& a, const ReplayJob& b) { return a.resultId < b.resultId; });
    return jobs;
}

Status ReplayStore::Record(std::int64_t resultId, const ReplayVerdict& verdict, Seconds now) {
    // An absent value is stored as NULL and false as 0, which keeps "not known" apart from "did
    // not complete".
    const std::optional<std::int64_t> completed =
        verdict.completed ? std::optional<std::int64_t>(*verdict.completed ? 1 : 0) : std::nullopt;
    auto rows = db.WriteStatement(
        "UPDATE results SET replay_state = ?, replay_claimed_until = NULL, replay_completed = ?, replay_moves = ?,"
        " replay_score = ?, replay_collected = ?, replay_note = ?, replayed = ? WHERE id = ?",
        std::vector<SqlValue>{std::string(ReplayStateName(verdict.state)), Optional(completed), Optional(verdict.moves),
                              Optional(verdict.score), Optional(verdict.collected), verdict.note, now, resultId});
    return AsStatus(rows);
}

Status ReplayStore::Renew(const std::vector<std::int64_t>& resultIds, Seconds until) {
    // Without an id the list would be "IN ()", which PostgreSQL rejects.
    if (resultIds.empty()) return Success();
    std::string sql = "UPDATE results SET replay_claimed_until = ? WHERE replay_state = 'pending' AND id IN (";
    std::vector<SqlValue> values = {until};
    for (std::int64_t id : resultIds) {
        // `until` is already in `values`, so a size of 1 means this is the first id and takes no
        // comma. Two ids give "IN (?, ?", closed when the statement is run.
        sql += values.size() == 1 ? "?" : ", ?";
        values.emplace_back(id);
    }
    return AsStatus(db.WriteStatement(sql + ")", values));
}

Status ReplayStore::Release(const std::vector<std::int64_t>& resultIds) {
    for (std::int64_t id : resultIds) {
        // The state check leaves results that already have a verdict untouched. On a failure the
        // remaining ids keep their claims until these run out.
        auto rows = db.WriteStatement("UPDATE results SET replay_claimed_until = NULL WHERE id = ? AND replay_state = 'pending'",
                                      std::vector<SqlValue>{id});
        if (!rows) return AsStatus(rows);
    }
    return Success();
}

Result<std::vector<std::string>> ReplayStore::CourseRecords(std::int64_t courseId) {
    using R = Result<std::vector<std::string>>;
    auto course = store.GetCourse(courseId);
    if (!course) return R::Failure(course.error());
    // Reading can succeed and still find no course; both cases reach the caller as a failure.
    if (!course->has_value()) return R::Failure("there is no course " + std::to_string(courseId));
    return std::move((*course)->records);
}

Result<std::vector<ReplayMark>> ReplayStore::ClassMarks(std::int64_t classId) {
    using R = Result<std::vector<ReplayMark>>;
    auto rows = Run<SqlRows>(db, Kind::Read, [&](SqlConnection& sql) {
        return sql.Query(
            "SELECT r.id, u.username, r.level_id, r.moves, r.score, r.uploaded, r.replay_state, r.replay_completed,"
            " r.replay_moves, r.replay_score, r.replay_note FROM results r JOIN users u ON u.id = r.user_id"
            " WHERE u.class_id = ? AND r.replay_state <> 'agrees' ORDER BY u.username, r.id",
            {classId});
    });
    if (!rows) return R::Failure(rows.error());
    std::vector<ReplayMark> marks;
    for (const SqlRow& row : *rows) {
        ReplayMark mark;
        mark.resultId = row.Int(0);
        mark.username = row.Text(1);
        mark.levelId = row.Int(2);
        mark.moves = row.Int(3);
        mark.score = row.Int(4);
        mark.uploaded = row.Int(5);
        mark.state = ReplayStateFromName(row.Text(6));
        // Left empty when the column is NULL, as it is for a verdict recorded without figures.
        if (!row.IsNull(7)) mark.replayCompleted = row.Int(7) != 0;
        mark.replayMoves = OptionalInt(row, 8);
        mark.replayScore = OptionalInt(row, 9);
        mark.note = row.Text(10);
        marks.push_back(std::move(mark));
    }
    return marks;
}

}  // namespace zimbly::school
