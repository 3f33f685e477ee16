/*
 * Makes repeated password attempts for one name and address wait longer and longer. Reserve
 * belongs before the password check, since it counts the attempt in advance; Succeeded then
 * deletes that count, and Clear deletes a name's counts at every address. The counts live in the
 * login_delays table, while nextForget is held per process and only paces the removal of stale
 * rows.
 */
#include "school_server/LoginThrottle.h"

#include "engine/Log.h"

#include <algorithm>

namespace zimbly::school {

namespace {

// How often a server process looks for names nobody has tried for a while.
constexpr Seconds forgetEvery = 10 * 60;

}  // namespace

Seconds LoginThrottle::WaitAfter(std::int64_t failures) const {
    // With the default policy 3 failures give 1 second, 5 give 4, and 9 give 64, cut to 60. The
    // cap of 30 keeps the shift in range however high the count grows.
    if (failures < policy.freeFailures) return 0;
    // 1, 2, 4, ... seconds, up to the longest wait.
    const std::int64_t doublings = std::min<std::int64_t>(failures - policy.freeFailures, 30);
    return std::min<Seconds>(Seconds{1} << doublings, policy.longestWait);
}

Result<bool> LoginThrottle::Reserve(const std::string& username, const std::string& address, Seconds now) {
    bool allowed = false;
    Status status = db.Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
        // The upsert makes the row and takes its lock (PostgreSQL) or the write lock (SQLite), so
        // that a second server's reservation of the same row waits here and then sees this one.
        auto rows = sql.Query(
            "INSERT INTO login_delays (username, address, attempts, last_attempt) VALUES (?, ?, 0, ?)"
            " ON CONFLICT (username, address) DO UPDATE SET attempts = login_delays.attempts"
            " RETURNING attempts, last_attempt",
            {username, address, now});
        if (!rows) return Status::Failure(rows.error());
        if (rows->empty()) return Status::Failure("the login delay was not recorded");
        const std::int64_t attempts = rows->front().Int(0);
        const Seconds last = rows->front().Int(1);
        // A new row carries `now` as its last attempt, so zero attempts must pass without the time
        // check. With 5 attempts, the last at 100, tries are refused until 104.
        allowed = attempts == 0 || now >= last + WaitAfter(attempts);
        // A refused try leaves the row unchanged, so it does not lengthen the wait.
        if (!allowed) return Success();
        return AsStatus(sql.Query(
            "UPDATE login_delays SET attempts = attempts + 1, last_attempt = ? WHERE username = ? AND address = ?",
            {now, username, address}));
    });
    if (!status) return Result<bool>::Failure(status.error());

    Seconds due = nextForget.load();
    // Of several threads that find the time due, the exchange lets one through to delete.
    if (now >= due && nextForget.compare_exchange_strong(due, now + forgetEvery)) {
        Status forgotten = db.Transaction(Database::Kind::Write, [&](SqlConnection& sql) {
            return AsStatus(sql.Query("DELETE FROM login_delays WHERE last_attempt < ?", {now - policy.forgetAfter}));
        });
        // The reservation is already committed, so a failed cleanup must not change the answer.
        if (!forgotten) Log::Warning("school server: old login delays could not be forgotten: " + forgotten.error());
    }
    return allowed;
}

Status LoginThrottle::Succeeded(const std::string& username, const std::string& address) {
    return db.Transaction(Database::Kind::Write, [&](SqlConnection& sql) {
        return AsStatus(sql.Query("DELETE FROM login_delays WHERE username = ? AND address = ?", {username, address}));
    });
}

Result<std::int64_t> LoginThrottle::Clear(const std::string& username) {
    std::int64_t cleared = 0;
    Status status = db.Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
        auto rows = sql.Query("DELETE FROM login_delays WHERE username = ? RETURNING address", {username});
        if (!rows) return Status::Failure(rows.error());
        // One row comes back per deleted address; a name without failures gives 0.
        cleared = static_cast<std::int64_t>(rows->size());
        return Success();
    });
    if (!status) return Result<std::int64_t>::Failure(status.error());
    return cleared;
}

}  // namespace zimbly::school
