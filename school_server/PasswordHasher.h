#pragma once

#include "engine/Result.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zimbly::school {

// Stores what the game sends for a password (the hexadecimal SHA-256 of the filtered,
// lower-cased password) only as an Argon2id hash with its own random salt (libsodium's
// crypto_pwhash_str, whose text carries its own limits, so hashes made with other limits keep
// verifying). Each hash takes its memory limit in RAM for a moment, so hashes run in parallel
// only up to `maxConcurrent` and only while their memory together stays within
// `memoryBudgetBytes`: a burst of logins waits its turn instead of exhausting memory.
class PasswordHasher {
public:
    struct Cost {
        unsigned long long operations;
        std::size_t memoryBytes;
    };
    // What stored passwords are hashed with: 7 MiB, 5 passes, 1 lane, one of the settings that
    // OWASP's password storage advice lists as equally strong for Argon2id (47 MiB and 1 pass
    // to 7 MiB and 5 passes). Under a class's logins at once the checks wait on the memory, not
    // on the processor, and a smaller area is filled, cleared and handed back to the system
    // in less time: eight checks at once of the 7 MiB setting do about six times as many a
    // second as of 47 MiB and two to three times as many as of 19 MiB, 2 passes
    // (bench/school_server/load, --password-cost), which the server stored before; those
    // hashes verify and are replaced at the next successful login.
    static Cost Recommended();
    // libsodium's interactive limits (64 MiB, 2 passes): what stored passwords were hashed with
    // first; such hashes verify and are replaced at the next successful login.
    static Cost Interactive();
    // The least that libsodium accepts; for tests only, where hundreds of hashes are made.
    static Cost Minimal();

    static constexpr std::size_t defaultMemoryBudgetBytes = std::size_t{512} << 20;
    // One hash at a time per processor thread.
    static int DefaultConcurrency();

    explicit PasswordHasher(int maxConcurrent = DefaultConcurrency(), Cost cost = Recommended(),
                            std::size_t memoryBudgetBytes = defaultMemoryBudgetBytes);

    // The text the game sends for `password`: RemoveSpecialCharacters, lower case, then the
    // lower-case hexadecimal SHA-256. The administration commands use it for the passwords
    // they are given, so that the stored hash matches what the game sends.
    static std::string ClientForm(std::string_view password);

    // The stored form ("$argon2id$v=19$m=...") of what the client sent. Fails only when the
    // system is out of memory.
    Result<std::string> Hash(std::string_view clientHash);
    // Whether `clientHash` matches the stored form, with the limits the stored form names. A
    // stored form that is not an Argon2id hash never matches.
    bool Verify(std::string_view stored, std::string_view clientHash);
    // Spends the time of one verification without an account, so that a login with an unknown
    // user name takes as long as one with a wrong password.
    void VerifyNothing(std::string_view clientHash);
    // True when `stored` was made with other limits than this hasher's (rehash it at the next
    // successful login).
    bool NeedsRehash(std::string_view stored) const;

    int MaxConcurrent() const { return maxConcurrent; }

private:
    class Slot;

    int maxConcurrent;
    Cost cost;
    std::size_t memoryBudget;
    std::mutex mutex;
    std::condition_variable freed;
    int running = 0;
    std::size_t memoryInUse = 0;
    std::string dummy;
};

}  // namespace zimbly::school
