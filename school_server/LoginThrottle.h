#pragma once

#include "school_server/SchoolStore.h"

#include <atomic>
#include <string>

namespace zimbly::school {

// Slows down guessing at a password, per user name and client address, whether the account
// exists or not: after a few failures each further try must wait, doubling, up to a minute
// after the last one. Nothing locks a name for longer, and a guesser at one address never slows
// the owner at another. A success clears the count of its name and address; a teacher can clear
// a name's everywhere (`clear-login-delay`).
struct ThrottlePolicy {
    std::int64_t freeFailures = 3;
    Seconds longestWait = 60;
    Seconds forgetAfter = 24 * 60 * 60;
};

// The counts are kept in the database, so that every server process behind one address shares
// them.
class LoginThrottle {
public:
    LoginThrottle(SchoolStore& store, ThrottlePolicy policy = {}) : db(store.Db()), policy(policy) {}

    // Whether a password for this name from this address may be checked now. A true answer has
    // already counted the attempt as a failure, in one transaction with the look, so that logins
    // arriving together cannot all pass on one count; Succeeded takes it back. A failure means
    // the attempt could not be recorded: the login must then be refused.
    Result<bool> Reserve(const std::string& username, const std::string& address, Seconds now);
    Status Succeeded(const std::string& username, const std::string& address);
    // Forgets the failures of a name from every address; how many addresses had some.
    Result<std::int64_t> Clear(const std::string& username);

    // The wait after the last failure before the next try, with `failures` counted.
    Seconds WaitAfter(std::int64_t failures) const;

private:
    Database& db;
    ThrottlePolicy policy;
    std::atomic<Seconds> nextForget{0};
};

}  // namespace zimbly::school
