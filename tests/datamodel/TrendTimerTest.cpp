#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/values/FileTimes.h"
#include "datamodel/records/TrendTimer.h"
#include "platform/base/Clock.h"
#include "platform/base/Sync.h"

namespace {

constexpr std::int64_t kSecond = 10000000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

std::uint64_t Count(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// 2024-01-01 (a whole multiple of one day of the count) plus the time of day.
std::uint64_t Midnight() { return pm::ManualClock::kDefaultStart; }
std::uint64_t At(int h, int m, int s) { return Midnight() + h * kHour + m * kMinute + s * kSecond; }

// The test's clock stands at a time of day; the timer is fed with the clock's time as
// the measurement threads do.
class TrendTimerTest : public ::testing::Test {
 protected:
  FILETIME Now() const { return GetSystemFileTime(); }
  void SetNow(std::uint64_t t) { clock_.SetUtcFileTime(t); }

  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  TrendTimer timer_;
};

}  // namespace

TEST_F(TrendTimerTest, AlignedStartRoundsDownToTheBoundaryOfThePeriod) {
  struct Case {
    const char* name;
    std::int64_t period;
    bool aligned;
    std::uint64_t start;
    std::uint64_t next;
  };
  const Case cases[] = {
      {"30 min aligned to the minute", 30 * kMinute, true, At(10, 17, 35), At(10, 47, 0)},
      {"30 min not aligned", 30 * kMinute, false, At(10, 17, 35), At(10, 47, 35)},
      {"59 min aligned to the minute", 59 * kMinute, true, At(10, 17, 35), At(11, 16, 0)},
      {"1 h aligned to the hour", kHour, true, At(10, 17, 35), At(11, 0, 0)},
      {"2 h aligned to the hour", 2 * kHour, true, At(10, 17, 0), At(12, 0, 0)},
      {"23 h aligned to the hour", 23 * kHour, true, At(10, 17, 0), At(33, 0, 0)},
      {"1 day aligned to the day", kDay, true, At(10, 17, 35), At(24, 0, 0)},
      {"3 days aligned to the day", 3 * kDay, true, At(10, 17, 35), At(72, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer_.Setup(true, 1000, c.period, c.aligned);
    EXPECT_TRUE(timer_.IsStartPending());
    SetNow(c.start);
    timer_.Start(Now());
    EXPECT_FALSE(timer_.IsStartPending());
    EXPECT_TRUE(timer_.IsPointDue());  // the start itself is the first point
    EXPECT_EQ(Count(timer_.GetLast()), c.start);
    EXPECT_EQ(Count(timer_.GetCurrent()), c.start);
    EXPECT_EQ(Count(timer_.GetNext()), c.next);
  }
}

TEST_F(TrendTimerTest, TickSkipsMissedPointsAndMarksOnlyOne) {
  timer_.Setup(true, 1000, 30 * kMinute, true);
  SetNow(At(10, 17, 35));
  timer_.Start(Now());
  timer_.ResetWriteCount();  // the start point was taken

  SetNow(At(10, 46, 59));
  timer_.Tick(Now());
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetCurrent()), At(10, 46, 59));

  // next (10:47) + 3.5 periods.
  SetNow(At(10, 47, 0) + 3 * 30 * kMinute + 15 * kMinute);
  timer_.Tick(Now());
  EXPECT_TRUE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetLast()), At(10, 47, 0) + 3 * 30 * kMinute);
  EXPECT_EQ(Count(timer_.GetNext()), At(10, 47, 0) + 4 * 30 * kMinute);

  // While the point is due, later ticks move nothing but the current time.
  SetNow(At(20, 0, 0));
  timer_.Tick(Now());
  EXPECT_EQ(Count(timer_.GetNext()), At(10, 47, 0) + 4 * 30 * kMinute);
  EXPECT_EQ(Count(timer_.GetCurrent()), At(20, 0, 0));

  // A tick exactly on next marks the point at next.
  timer_.ResetWriteCount();
  const std::uint64_t next = Count(timer_.GetNext());
  SetNow(next);
  timer_.Tick(Now());
  EXPECT_TRUE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetLast()), next);
  EXPECT_EQ(Count(timer_.GetNext()), next + 30 * kMinute);
}

TEST_F(TrendTimerTest, CasesThatNeverMarkAPoint) {
  // A period of 0 makes only the start a point.
  timer_.Setup(true, 1000, 0, true);
  EXPECT_FALSE(timer_.IsPeriodic());
  SetNow(At(10, 0, 0));
  timer_.Start(Now());
  EXPECT_TRUE(timer_.IsPointDue());
  timer_.ResetWriteCount();
  SetNow(At(10, 0, 0) + 400 * kDay);
  timer_.Tick(Now());
  EXPECT_FALSE(timer_.IsPointDue());

  // A disabled timer ignores its start.
  timer_.Setup(false, 0, 0, false);
  timer_.Start(Now());
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetCurrent()), 0u);

  // A tick before the first start finds no next point placed yet.
  timer_.Setup(true, 1000, kMinute, false);
  timer_.Tick(Now());
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_TRUE(timer_.IsStartPending());

  // Only the first start after a set-up places the points.
  SetNow(At(10, 0, 0));
  timer_.Start(Now());
  timer_.ResetWriteCount();
  SetNow(At(10, 0, 30));
  timer_.Start(Now());
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetNext()), At(10, 1, 0));
  EXPECT_EQ(Count(timer_.GetCurrent()), At(10, 0, 30));
}

TEST_F(TrendTimerTest, WrittenBytesMakeAPointDueAboveTheSizeLimit) {
  timer_.Setup(true, 100, 0, false);
  SetNow(At(9, 0, 0));
  timer_.Start(Now());
  timer_.ResetWriteCount();
  SetNow(At(9, 5, 0));
  timer_.Tick(Now());

  timer_.AddWrite(60);
  timer_.AddWrite(40);  // exactly the limit is not above it
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(timer_.GetByteTotal(), 100u);
  EXPECT_EQ(timer_.GetWriteCount(), 2u);
  timer_.AddWrite(1);
  EXPECT_TRUE(timer_.IsPointDue());
  EXPECT_EQ(timer_.GetByteTotal(), 0u);
  EXPECT_EQ(timer_.GetWriteCount(), 0u);
  EXPECT_EQ(Count(timer_.GetLast()), At(9, 5, 0));
  timer_.AddWrite(500);  // nothing while a point is due
  EXPECT_EQ(timer_.GetByteTotal(), 0u);

  timer_.ResetWriteCount();
  timer_.SetCountLimit(3);
  timer_.AddWrite(1);
  timer_.AddWrite(1);
  EXPECT_FALSE(timer_.IsPointDue());
  timer_.AddWrite(1);
  EXPECT_TRUE(timer_.IsPointDue());

  // The all-zero disabled set-up counts nothing and never becomes due: a due point
  // would hold the on-line board's cycle while no one takes points.
  timer_.Setup(false, 0, 0, false);
  for (int i = 0; i < 5; ++i) timer_.AddWrite(10);
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(timer_.GetWriteCount(), 0u);
  EXPECT_EQ(timer_.GetByteTotal(), 0u);
}

TEST_F(TrendTimerTest, SetupClearsTheHoldAndEveryCount) {
  timer_.Setup(true, 10, kMinute, false);
  SetNow(At(8, 0, 0));
  timer_.Start(Now());
  timer_.SetHold(1);
  EXPECT_EQ(timer_.GetWriteError(), 1);
  timer_.Setup(true, 10, kMinute, false);
  EXPECT_EQ(timer_.GetWriteError(), 0);
  EXPECT_FALSE(timer_.IsPointDue());
  EXPECT_EQ(Count(timer_.GetNext()), 0u);
  EXPECT_EQ(Count(timer_.GetLast()), 0u);
  EXPECT_EQ(Count(timer_.GetCurrent()), 0u);
}

// Buffers call the timer while holding their own lock; the timer takes nothing else, so
// writers holding different buffer locks and a ticking thread finish and lose no write.
TEST_F(TrendTimerTest, CallsFromInsideBufferLocksNeitherBlockNorLoseWrites) {
  timer_.Setup(true, ~0ull, kMinute, false);
  timer_.SetCountLimit(~0u);
  timer_.Start(Now());
  timer_.ResetWriteCount();
  constexpr int kThreads = 4;
  constexpr int kWrites = 5000;
  CCriticalSection bufferLocks[kThreads];
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < kWrites; ++k) {
        CSingleLock buffer(&bufferLocks[i], TRUE);
        timer_.AddWrite(1);
      }
    });
  }
  threads.emplace_back([&] {
    for (int k = 0; k < kWrites; ++k) {
      CSingleLock buffer(&bufferLocks[k % kThreads], TRUE);
      timer_.Tick(Now());
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(timer_.GetWriteCount(), static_cast<std::uint32_t>(kThreads * kWrites));
  EXPECT_EQ(timer_.GetByteTotal(), static_cast<std::uint64_t>(kThreads * kWrites));
}

TEST(TrendTimerGlobal, IsOneObject) { EXPECT_EQ(&TrendTimer::Global(), &TrendTimer::Global()); }
