#include "school_server/PasswordHasher.h"

#include "server/Keystile_Security.h"

#include <gtest/gtest.h>

#include <thread>

namespace zimbly::school {
namespace {

TEST(PasswordHasherTest, StoresOnlyASaltedArgon2idHashThatVerifies) {
    PasswordHasher hasher(2, PasswordHasher::Minimal());
    const std::string sent = PasswordHasher::ClientForm("Secret-1");
    auto first = hasher.Hash(sent);
    auto second = hasher.Hash(sent);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(first->starts_with("$argon2id$"));
    EXPECT_EQ(first->find(sent), std::string::npos);
    EXPECT_NE(*first, *second);  // each hash has its own salt
    EXPECT_TRUE(hasher.Verify(*first, sent));
    EXPECT_TRUE(hasher.Verify(*second, sent));
    EXPECT_FALSE(hasher.Verify(*first, PasswordHasher::ClientForm("Secret-2")));
    // A stored text that is not an Argon2id hash (a plain digest, garbage) never matches.
    for (std::string_view stored : {std::string_view(sent), std::string_view(""), std::string_view("$argon2id$broken")}) {
        EXPECT_FALSE(hasher.Verify(stored, sent)) << stored;
    }
}

TEST(PasswordHasherTest, ClientFormIsWhatTheGameSends) {
    // The game filters the typed password to letters, digits, "_" and ".", lower-cases it, then
    // sends its SHA-256.
    EXPECT_EQ(PasswordHasher::ClientForm("Pass Word-9!"), KeystileAsset::Keystile_Security::hash("password9"));
}

TEST(PasswordHasherTest, HashesOfOtherLimitsAskForARehash) {
    PasswordHasher minimal(1, PasswordHasher::Minimal());
    PasswordHasher interactive(1, PasswordHasher::Interactive());
    auto stored = minimal.Hash("x");
    ASSERT_TRUE(stored.ok());
    EXPECT_FALSE(minimal.NeedsRehash(*stored));
    EXPECT_TRUE(interactive.NeedsRehash(*stored));
    EXPECT_TRUE(interactive.Verify(*stored, "x"));  // the limits travel inside the stored text
}

TEST(PasswordHasherTest, StoresTheRecommendedLimitsByDefault) {
    PasswordHasher hasher;
    auto stored = hasher.Hash("x");
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(stored->starts_with("$argon2id$v=19$m=7168,t=5,p=1$")) << *stored;
    EXPECT_FALSE(hasher.NeedsRehash(*stored));
}

TEST(PasswordHasherTest, ManyThreadsShareTheBoundedSlots) {
    const std::size_t oneHash = PasswordHasher::Minimal().memoryBytes;
    PasswordHasher older(1, {1, 4 * oneHash});
    const std::string big = *older.Hash("pupil");
    // Slots by count, by memory, and a budget smaller than one stored hash, which still runs alone.
    for (auto [slots, budget] : {std::pair{2, 64 * oneHash}, std::pair{8, 2 * oneHash}, std::pair{8, oneHash / 2}}) {
        PasswordHasher hasher(slots, PasswordHasher::Minimal(), budget);
        std::vector<std::thread> threads;
        std::atomic<int> verified{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&, i] {
                const std::string sent = PasswordHasher::ClientForm("pupil" + std::to_string(i));
                auto stored = hasher.Hash(sent);
                if (stored && hasher.Verify(*stored, sent) && hasher.Verify(big, "pupil")) ++verified;
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(verified, 8) << slots << " " << budget;
    }
}

}  // namespace
}  // namespace zimbly::school
