#include "engine/Log.h"
#include "engine/Result.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zimbly {

TEST(LogTest, CaptureSeesEntriesWithTheirLevel) {
    LogCapture log;
    Log::Info("hello");
    Log::Error("broken record at 3");
    EXPECT_TRUE(log.Contains("record at 3"));
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 1);
    EXPECT_EQ(log.Entries().size(), 2u);
}

// The school server logs from its pool threads: every entry must arrive, whole and once, and a
// capture read while they arrive must not tear.
TEST(LogTest, EntriesFromManyThreadsAtOnceArriveWhole) {
    constexpr int kThreads = 8;
    constexpr int kEntries = 500;
    Log::SetEcho(false);
    LogCapture log;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                // Long enough that a torn write would show as a short or mixed message.
                const std::string padding(200, static_cast<char>('a' + t));
                for (int i = 0; i < kEntries; ++i) Log::Warning(std::to_string(t) + ":" + std::to_string(i) + ":" + padding);
            });
        }
        // Reads while the threads write.
        while (log.CountLevel(Log::Level::Warning) < kThreads * kEntries) std::this_thread::yield();
    }
    Log::SetEcho(true);

    std::vector<int> next(kThreads, 0);
    for (const Log::Entry& entry : log.Entries()) {
        const std::size_t first = entry.message.find(':');
        const std::size_t second = entry.message.find(':', first + 1);
        ASSERT_NE(second, std::string::npos) << entry.message;
        const int t = std::stoi(entry.message.substr(0, first));
        const int i = std::stoi(entry.message.substr(first + 1, second - first - 1));
        ASSERT_TRUE(t >= 0 && t < kThreads) << entry.message;
        // Each thread's entries in the order it logged them, none lost or doubled.
        EXPECT_EQ(i, next[t]++) << entry.message;
        EXPECT_EQ(entry.message.substr(second + 1), std::string(200, static_cast<char>('a' + t)));
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kEntries));
}

TEST(ResultTest, CarriesValueOrError) {
    Result<int> good = 4;
    Result<int> bad = Result<int>::Failure("disk full");
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "disk full");
}

TEST(ResultTest, ReadingTheValueOfAFailedResultStopsWithHowToFixIt) {
    const Result<std::string> bad = Result<std::string>::Failure("disk full");
    EXPECT_DEATH((void)bad.value(), "test ok\\(\\) first");
    EXPECT_DEATH((void)*bad, "test ok\\(\\) first");
    EXPECT_DEATH((void)bad->size(), "test ok\\(\\) first");
}

}  // namespace zimbly
