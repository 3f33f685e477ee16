#pragma once

#include "school_server/SchoolStore.h"

#include <atomic>
#include <optional>
#include <string>

namespace zimbly::school {

// How long a login lasts: it ends after two hours without a request and, whatever happens,
// twelve hours (a school day) after it began.
struct SessionPolicy {
    Seconds idle = 2 * 60 * 60;
    Seconds absolute = 12 * 60 * 60;
    // A session's last-seen time is written at most this often, so that every request of a busy
    // class is not also a write.
    Seconds touchEvery = 60;
    // Ended sessions are cleared away by a login at most this often per server process; until
    // then Resume refuses them all the same.
    Seconds sweepEvery = 60;
};

// The login sessions, kept in the database so that every server process behind one address
// knows them. A session is named by 256 random bits (64 hexadecimal characters) that only the
// client holds; the database keeps their SHA-256.
class SessionManager {
public:
    static constexpr std::size_t idBytes = 32;

    SessionManager(SchoolStore& store, SessionPolicy policy = {}) : store(store), policy(policy) {}

    // A new session for the user with the key set and token of its login request. Every login
    // makes a new one. Sessions that have ended are cleared away on the way now and then.
    Result<std::string> Start(std::int64_t userId, const std::string& aesKey, const std::string& aesIv,
                              const std::string& token, Seconds now);
    // The session that `sid` names while it lasts, with its user; nothing for an unknown or
    // ended one (an ended one is removed). One read, and a write once a minute at most.
    Result<std::optional<SessionView>> Resume(const std::string& sid, Seconds now);
    Status End(const std::string& sid);

    static std::string HashId(const std::string& sid);
    const SessionPolicy& Policy() const { return policy; }

private:
    SchoolStore& store;
    SessionPolicy policy;
    std::atomic<Seconds> nextSweep{0};
};

}  // namespace zimbly::school
