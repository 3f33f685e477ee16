#include "school_server/SessionManager.h"

#include "server/Keystile_Security.h"

#include <sodium.h>


namespace zimbly::school {

std::string SessionManager::HashId(const std::string& sid) { return KeystileAsset::Keystile_Security::hash(sid); }

Result<std::string> SessionManager::Start(std::int64_t userId, const std::string& aesKey, const std::string& aesIv,
                                          const std::string& token, Seconds now) {
    if (sodium_init() < 0) return Result<std::string>::Failure("the system's random source is not available");
    unsigned char bytes[idBytes];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * idBytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    const std::string sid(hex);
    sodium_memzero(bytes, sizeof bytes);

    Seconds due = nextSweep.load();
    if (now >= due && nextSweep.compare_exchange_strong(due, now + policy.sweepEvery)) {
        if (auto cleared = store.DeleteExpiredSessions(now - policy.idle, now - policy.absolute); !cleared) {
            nextSweep = now;  // the next login tries again
            return Result<std::string>::Failure(cleared.error());
        }
    }
    if (Status made = store.CreateSession({HashId(sid), userId, aesKey, aesIv, token, now, now}); !made) {
        return Result<std::string>::Failure(made.error());
    }
    return sid;
}

Result<std::optional<SessionView>> SessionManager::Resume(const std::string& sid, Seconds now) {
    using R = Result<std::optional<SessionView>>;
    if (sid.size() != 2 * idBytes) return std::optional<SessionView>();
    const std::string idHash = HashId(sid);
    auto found = store.FindSessionView(idHash);
    if (!found) return R::Failure(found.error());
    if (!found->has_value()) return std::optional<SessionView>();
    SessionRecord& session = (*found)->session;
    if (now - session.lastSeen >= policy.idle || now - session.created >= policy.absolute) {
        if (Status ended = store.DeleteSession(idHash); !ended) return R::Failure(ended.error());
        return std::optional<SessionView>();
    }
    if (now - session.lastSeen >= policy.touchEvery) {
        if (Status touched = store.TouchSession(idHash, now); !touched) return R::Failure(touched.error());
        session.lastSeen = now;
    }
    return std::move(*found);
}

Status SessionManager::End(const std::string& sid) { return store.DeleteSession(HashId(sid)); }

}  // namespace zimbly::school
