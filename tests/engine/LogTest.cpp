#include "engine/Log.h"
#include "engine/Result.h"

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
