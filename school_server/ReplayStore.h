#pragma once

#include "school_server/SchoolStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly::school {

// What replaying a stored result found, as results.replay_state holds it.
enum class ReplayState { Pending, Agrees, Differs, Stopped, Failed };
std::string_view ReplayStateName(ReplayState state);
ReplayState ReplayStateFromName(std::string_view name);

// One stored result waiting for its replay: what the game sent.
struct ReplayJob {
    std::int64_t resultId = 0;
    std::int64_t courseId = 0;
    std::int64_t levelId = 0;
    std::string solution;
    std::int64_t moves = 0;
    std::int64_t collected = 0;
    std::int64_t total = 0;
    std::int64_t score = 0;
};

// The replay's own figures and what they make of the result. The figures are there only when the
// replay ran to an end; `note` says what stopped or failed it, or how it differs.
struct ReplayVerdict {
    ReplayState state = ReplayState::Failed;
    std::optional<bool> completed;
    std::optional<std::int64_t> moves;
    std::optional<std::int64_t> score;
    std::optional<std::int64_t> collected;
    std::string note;
};

// How a replay that ran to its end compares with what the game sent: it agrees when it completes
// the level with the same score (so the same stars) in the same moves; a run still going at the
// replay's bound of play is stopped.
ReplayVerdict JudgeReplay(const ReplayJob& job, bool completed, std::int64_t moves, std::int64_t score, std::int64_t collected,
                          std::string_view end);

// One result of a class as its replay left it, for the reports.
struct ReplayMark {
    std::int64_t resultId = 0;
    std::string username;
    std::int64_t levelId = 0;
    std::int64_t moves = 0;
    std::int64_t score = 0;
    Seconds uploaded = 0;
    ReplayState state = ReplayState::Pending;
    std::optional<bool> replayCompleted;
    std::optional<std::int64_t> replayMoves;
    std::optional<std::int64_t> replayScore;
    std::string note;
};

// The queue of replays in the results table itself, so that a restart loses none: a result is
// pending from its upload until a server records its verdict. Servers claim results for a while
// (`replay_claimed_until`); on PostgreSQL the claim skips rows another server is claiming at that
// moment, so no two replay the same result. Safe to share between threads.
class ReplayStore {
public:
    explicit ReplayStore(SchoolStore& store) : store(store), db(store.Db()) {}

    // Claims up to `most` pending results no other server holds, oldest first, until `until`.
    Result<std::vector<ReplayJob>> Claim(std::size_t most, Seconds now, Seconds until);
    // Stores the verdict of a claimed result (which may have been trimmed away since: no error).
    Status Record(std::int64_t resultId, const ReplayVerdict& verdict, Seconds now);
    // Holds claimed results that are still pending until `until`.
    Status Renew(const std::vector<std::int64_t>& resultIds, Seconds until);
    // Gives claimed results back to the queue unreplayed, for a server that stops.
    Status Release(const std::vector<std::int64_t>& resultIds);
    // The level records of a course, in course order, as the game is given them.
    Result<std::vector<std::string>> CourseRecords(std::int64_t courseId);
    // The results of a class's pupils that are pending or did not replay as agreeing, by pupil
    // and upload.
    Result<std::vector<ReplayMark>> ClassMarks(std::int64_t classId);

private:
    SchoolStore& store;
    Database& db;
};

}  // namespace zimbly::school
