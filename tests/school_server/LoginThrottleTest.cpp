#include "school_server/LoginThrottle.h"

#include "StorageBackends.h"

#include <atomic>
#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;

constexpr Seconds t0 = 1'700'000'000;

class LoginThrottleTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = std::make_unique<SchoolStore>(*db);
    }
    void TearDown() override {
        store.reset();
        BackendTest::TearDown();
    }
    std::unique_ptr<SchoolStore> store;
};

TEST_P(LoginThrottleTest, DelaysGrowToAMinutePerNameAndAddress) {
    LoginThrottle throttle(*store);
    auto tries = [&](const std::string& name, const std::string& address, Seconds now) {
        auto r = throttle.Reserve(name, address, now);
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() && *r;
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tries("ann", "10.0.0.9", t0)) << i;
    EXPECT_FALSE(tries("ann", "10.0.0.9", t0));
    // Another address, another name: not slowed by the guesses above.
    EXPECT_TRUE(tries("ann", "10.0.0.5", t0));
    EXPECT_TRUE(tries("bob", "10.0.0.9", t0));

    // 1, 2, 4, ... seconds after each failure, never more than a minute.
    Seconds now = t0;
    for (Seconds wait : {1, 2, 4, 8, 16, 32, 60, 60, 60}) {
        EXPECT_FALSE(tries("ann", "10.0.0.9", now + wait - 1)) << wait;
        now += wait;
        EXPECT_TRUE(tries("ann", "10.0.0.9", now)) << wait;
    }
    // A success clears that address only; the teacher's clear every address.
    ASSERT_TRUE(throttle.Succeeded("ann", "10.0.0.9").ok());
    EXPECT_TRUE(tries("ann", "10.0.0.9", now));
    EXPECT_EQ(*throttle.Clear("ann"), 2);
    EXPECT_EQ(*throttle.Clear("ann"), 0);
}

// Many logins of one name at once, on two server processes: no more pass than the free tries.
TEST_P(LoginThrottleTest, ParallelTriesPassNoMoreThanTheLimit) {
    auto otherDb = scratch->Open();
    ASSERT_TRUE(otherDb);
    SchoolStore otherStore(*otherDb);
    LoginThrottle first(*store), second(otherStore);
    std::atomic<int> passed{0}, failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, i] {
            auto r = (i % 2 ? first : second).Reserve("ann", "10.0.0.9", t0);
            if (!r) ++failed;
            if (r && *r) ++passed;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(passed, ThrottlePolicy{}.freeFailures);
}

ZIMBLY_ON_BOTH_BACKENDS(LoginThrottleTest);

}  // namespace
}  // namespace zimbly::school
