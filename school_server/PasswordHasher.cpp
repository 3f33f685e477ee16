/*
 * Turns passwords into the client's hash form and stores and checks that form as Argon2id text
 * through libsodium. Hash and Verify both hold a Slot while libsodium works, and VerifyNothing
 * goes through Verify. The slots share the running count and the memory in use under one mutex,
 * and callers block until there is room. The constructor starts libsodium before it makes the
 * first hash.
 */
#include "school_server/PasswordHasher.h"

#include "engine/Assert.h"
#include "game_state/Helpers.h"
#include "server/Keystile_Security.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <thread>

namespace zimbly::school {

namespace {

void InitialiseSodium() {
    // The static runs sodium_init once, even when threads arrive together; a result of 1 means it
    // was already started.
    static const int initialised = sodium_init();
    ZIMBLY_ASSERT(initialised >= 0 && "libsodium could not start: the system's random source is missing");
}

// The memory a stored hash takes to verify: its "m=" field, in KiB.
std::optional<std::size_t> MemoryOf(std::string_view stored) {
    // For "$argon2id$v=19$m=7168,t=5,p=1$..." the number ends at the comma, and 7168 KiB give
    // 7340032 bytes.
    const std::size_t at = stored.find("$m=");
    if (at == std::string_view::npos) return std::nullopt;
    const char* first = stored.data() + at + 3;
    std::size_t kibibytes = 0;
    const auto [end, error] = std::from_chars(first, stored.data() + stored.size(), kibibytes);
    // The upper bound keeps the multiplication by 1024 from overflowing a 64-bit size.
    if (error != std::errc() || end == first || kibibytes > (std::size_t{1} << 32)) return std::nullopt;
    return kibibytes * 1024;
}

}  // namespace

// Holds room for one hash of `bytes` for as long as it lives. A hash larger than the whole
// budget still runs, alone.
class PasswordHasher::Slot {
public:
    Slot(PasswordHasher& h, std::size_t bytes) : h(h), bytes(bytes) {
        std::unique_lock lock(h.mutex);
        h.freed.wait(lock, [&] {
            // An idle hasher admits a hash of any size, or one above the budget would wait
            // forever. With 512 MiB, 73 hashes of 7 MiB fit at once if maxConcurrent allows it.
            return h.running == 0 || (h.running < h.maxConcurrent && h.memoryInUse + bytes <= h.memoryBudget);
        });
        ++h.running;
        h.memoryInUse += bytes;
    }
    ~Slot() {
        {
            std::lock_guard lock(h.mutex);
            --h.running;
            h.memoryInUse -= bytes;
        }
        // Waiters may need different amounts of memory, so all of them look again; a single one
        // woken might not fit while another would.
        h.freed.notify_all();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    PasswordHasher& h;
    std::size_t bytes;
};

PasswordHasher::Cost PasswordHasher::Recommended() { return {5, std::size_t{7} << 20}; }

PasswordHasher::Cost PasswordHasher::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHasher::Cost PasswordHasher::Minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

// hardware_concurrency may return 0 when the number is unknown.
int PasswordHasher::DefaultConcurrency() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

PasswordHasher::PasswordHasher(int maxConcurrent, Cost cost, std::size_t memoryBudgetBytes)
    : maxConcurrent(std::max(maxConcurrent, 1)), cost(cost), memoryBudget(memoryBudgetBytes) {
    InitialiseSodium();
    // The stand-in hash that VerifyNothing checks against; its input is never used anywhere.
    dummy = Hash(KeystileAsset::Keystile_Security::hash("no account has this password")).value();
}

std::string PasswordHasher::ClientForm(std::string_view password) {
    std::string filtered = Helpers::RemoveSpecialCharacters(password);
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF, which
    // plain char can hold for non-ASCII bytes.
    std::transform(filtered.begin(), filtered.end(), filtered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return KeystileAsset::Keystile_Security::hash(filtered);
}

Result<std::string> PasswordHasher::Hash(std::string_view clientHash) {
    char out[crypto_pwhash_STRBYTES];
    int rc = 0;
    {
        // The inner scope gives the memory back before the result is turned into a string.
        Slot slot(*this, cost.memoryBytes);
        rc = crypto_pwhash_str_alg(out, clientHash.data(), clientHash.size(), cost.operations, cost.memoryBytes,
                                   crypto_pwhash_ALG_ARGON2ID13);
    }
    if (rc != 0) return Result<std::string>::Failure("password hashing ran out of memory");
    return std::string(out);
}

bool PasswordHasher::Verify(std::string_view stored, std::string_view clientHash) {
    // The length limit leaves room for the terminating zero in `text`, which libsodium needs.
    if (stored.size() >= crypto_pwhash_STRBYTES || !stored.starts_with("$argon2id$")) return false;
    const auto memory = MemoryOf(stored);
    if (!memory) return false;
    char text[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.begin(), stored.end(), text);
    // Room is taken for the stored hash's own memory, not for `cost`: an older 64 MiB hash
    // reserves 64 MiB.
    Slot slot(*this, *memory);
    return crypto_pwhash_str_verify(text, clientHash.data(), clientHash.size()) == 0;
}

void PasswordHasher::VerifyNothing(std::string_view clientHash) { (void)Verify(dummy, clientHash); }

bool PasswordHasher::NeedsRehash(std::string_view stored) const {
    if (stored.size() >= crypto_pwhash_STRBYTES) return true;
    char text[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.begin(), stored.end(), text);
    // libsodium returns -1 for text it cannot parse, so that counts as needing a rehash too.
    return crypto_pwhash_str_needs_rehash(text, cost.operations, cost.memoryBytes) != 0;
}

}  // namespace zimbly::school
