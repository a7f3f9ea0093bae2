/*
 * Checks the limits and durations that the run-up settings derive from their stored numbers, what
 * a reset leaves alone, and two answers that depend on the current module. That module is global
 * state, so tests that change it set it back to 0 at the end.
 */
#include "settings/RunupGlobals.h"

#include <gtest/gtest.h>

#include "settings/InstrumentGlobals.h"

namespace {

TEST(RunupGlobalsTest, FileSizeLimit) {
  const struct {
    std::int32_t limit;
    // The limit counts units of 1048576 bytes and is held between 1 and 10000: 500 gives
    // 524288000. A negative limit ends at the upper bound, not the lower.
    std::uint64_t bytes;
  } cases[] = {{0, 1048576ULL},         {1, 1048576ULL},         {500, 524288000ULL},
               {10000, 10485760000ULL}, {20000, 10485760000ULL}, {-5, 10485760000ULL}};
  for (const auto& c : cases) {
    RunupGlobals r;
    r.sizeLimit = c.limit;
    EXPECT_EQ(r.GetMaxFileBytes(), c.bytes) << c.limit;
  }
}

TEST(RunupGlobalsTest, DurationInTimeUnits) {
  const struct {
    std::int32_t unit;
    std::int32_t duration;
    // Ticks are 100 ns long, so 30 minutes are 30 * 60 * 10000000 = 18000000000. Unit 0 is days, 1
    // hours and 2 minutes; other units count as days.
    std::uint64_t ticks;
  } cases[] = {{2, 30, 18000000000ULL},  {0, 1, 864000000000ULL}, {1, 2, 72000000000ULL},
               {7, 1, 864000000000ULL},  {-1, 1, 864000000000ULL}, {2, 0, 0},
               // A negative duration is taken as unsigned.
               {2, -1, 4294967295ULL * 600000000ULL}};
  for (const auto& c : cases) {
    RunupGlobals r;
    r.timeUnit = c.unit;
    r.duration = c.duration;
    EXPECT_EQ(r.GetDuration(), c.ticks) << c.unit << " " << c.duration;
  }
}

TEST(RunupGlobalsTest, ReadingLimitCountsOnlyWhileTheRunupModuleIsCurrent) {
  RunupGlobals r;
  SetCurrentModule(RunupGlobals::kRunupModule);
  EXPECT_FALSE(r.IsOverReadingLimit(1000000));  // -1: no limit
  r.readingLimit = 0;
  EXPECT_FALSE(r.IsOverReadingLimit(1000000));
  r.readingLimit = 5;
  EXPECT_FALSE(r.IsOverReadingLimit(5));
  EXPECT_TRUE(r.IsOverReadingLimit(6));
  SetCurrentModule(2);
  EXPECT_FALSE(r.IsOverReadingLimit(6));
  SetCurrentModule(0);
}

TEST(RunupGlobalsTest, ResetKeepsTheReadingLimit) {
  RunupGlobals r;
  r.sizeLimit = 1;
  r.timeUnit = 2;
  r.duration = 3;
  r.trendAxis = 1;
  r.onlineTrendMinutes = 9;
  r.readingLimit = 50;
  r.Reset();
  EXPECT_EQ(r.sizeLimit, 1000);
  EXPECT_EQ(r.timeUnit, 0);
  EXPECT_EQ(r.duration, 0);
  EXPECT_EQ(r.trendAxis, 0);
  EXPECT_EQ(r.onlineTrendMinutes, 0);
  EXPECT_EQ(r.readingLimit, 50);
}

TEST(RunupGlobalsTest, AnglesAreNotCountedInModule12) {
  InstrumentGlobals g;
  g.anglesCounting = true;
  EXPECT_TRUE(g.GetAnglesCounting());
  SetCurrentModule(12);
  EXPECT_FALSE(g.GetAnglesCounting());
  SetCurrentModule(0);
}

}  // namespace
