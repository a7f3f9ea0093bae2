/*
 * Tests a bounded store of time-stamped points, each with a main value and a fixed number of row
 * values, and the shared start time that its seconds can be counted from. A ring must be allocated
 * before it holds anything; Push then opens a new newest column, and SetValue fills the rows of
 * that column. Old points leave from the front, either when the capacity is reached or when a
 * scrolling window moves past them, and the minima and maxima are checked along with the points.
 * The time base is static state shared by all tests and threads, so tests that rely on it reset
 * and set it first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "datamodel/records/TrendRing.h"

namespace {

// Plays two parts in these tests: as a stored value it stands for "undefined", and with either
// sign it is what the extremes hold before a defined value arrives.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::uint64_t kSecond = 10000000;  // 100 ns units
// 2024-03-01 10:00:00 as a count of 100 ns since 1601-01-01.
constexpr std::uint64_t kOrigin = 133537752000000000ull;

FILETIME At(std::uint64_t count) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(count);
  t.dwHighDateTime = static_cast<DWORD>(count >> 32);
  return t;
}

FILETIME AtSeconds(std::uint64_t seconds) { return At(kOrigin + seconds * kSecond); }

// The inverse of At. The high half is widened before the shift, because shifting a 32-bit value by
// 32 bits is undefined. The tests compare times through this count, as FILETIME has no comparison
// operators.
std::uint64_t Count(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A ring counting seconds from kOrigin.
void AllocateFromOrigin(TrendRing& ring, std::uint32_t keep, std::uint32_t capacity, std::uint32_t rows) {
  // A failed ASSERT_TRUE returns from this helper only, not from the test that called it. It also
  // needs a function returning void, so the ring is passed in by reference.
  ASSERT_TRUE(ring.AllocateWithOrigin(keep, capacity, rows, At(kOrigin)));
}

}  // namespace

TEST(TrendRing, FullRingKeepsTheNewestPoints) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10000, 25000, 1);
  // Fills the ring exactly to its capacity. Value and row both encode the index (point 7 holds
  // 1007 and -7), so any column that shifts wrongly shows up in the numbers below.
  for (std::uint32_t i = 0; i < 25000; ++i) {
    ring.Push(AtSeconds(i), 1000.0 + i);
    ring.SetValue(0, -1.0 * i);
  }
  EXPECT_EQ(ring.GetCount(), 25000u);
  EXPECT_EQ(ring.GetValueMin(), 1000.0);

  // The 25 001st point drops the 15 000 oldest first.
  ring.Push(AtSeconds(25000), 1000.0 + 25000);
  ring.SetValue(0, -25000.0);
  // Of 25000 points the newest 10000 are kept and the pushed one is added, giving 10001. The
  // newest column is therefore 10000, and the oldest point left is second 15000.
  ASSERT_EQ(ring.GetCount(), 10001u);
  EXPECT_EQ(ring.GetCurrentColumn(), 10000u);
  EXPECT_EQ(Count(ring.GetTimes()[0]), Count(AtSeconds(15000)));
  EXPECT_EQ(ring.GetSeconds()[0], 15000.0);
  EXPECT_EQ(ring.GetValues()[0], 16000.0);
  EXPECT_EQ(ring.GetRow(0)[0], -15000.0);
  EXPECT_EQ(ring.GetValues()[10000], 26000.0);
  EXPECT_EQ(ring.GetSeconds()[10000], 25000.0);
  // The extremes cover only what remains.
  EXPECT_EQ(ring.GetValueMin(), 16000.0);
  EXPECT_EQ(ring.GetValueMax(), 26000.0);
  // The row falls while the main value rises, so its minimum belongs to the newest point and its
  // maximum to the oldest one kept.
  EXPECT_EQ(ring.GetRowMin(0), -25000.0);
  EXPECT_EQ(ring.GetRowMax(0), -15000.0);
}

TEST(TrendRing, CapacityIsAboveTheKeepCount) {
  struct Case {
    std::uint32_t keep;
    std::uint32_t capacity;
    std::uint32_t expected;
  };
  // The expected capacity is the larger of the requested one and keep + 1, so a full ring that
  // drops down to keep points has a free slot for the new one. With 512 and 512 that gives 513;
  // with 256 and 512 the request stands.
  const Case cases[] = {
      {512, 512, 513}, {256, 512, 512}, {32, 64, 64}, {1, 0, 2}, {10, 3, 11}, {0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    TrendRing ring;
    ASSERT_TRUE(ring.Allocate(c.keep, c.capacity, 2));
    EXPECT_EQ(ring.GetCapacity(), c.expected);
    EXPECT_EQ(ring.GetKeepCount(), c.keep);
    EXPECT_EQ(ring.GetRowCount(), 2u);
    EXPECT_TRUE(ring.IsOriginPending());
    // An empty minimum starts at the largest double and an empty maximum at its negative, so the
    // first defined value replaces both.
    EXPECT_EQ(ring.GetValueMin(), kLargest);
    EXPECT_EQ(ring.GetValueMax(), -kLargest);
    EXPECT_EQ(ring.GetRowMin(1), kLargest);
    EXPECT_EQ(ring.GetRowMax(1), -kLargest);
  }
  // Keeping every point leaves no room to push: refused rather than wrapped around.
  TrendRing ring;
  // 4294967295 + 1 would be 0 in 32 bits, so no capacity above this keep count can be expressed.
  EXPECT_FALSE(ring.Allocate(std::numeric_limits<std::uint32_t>::max(), 5, 1));
  EXPECT_FALSE(ring.HasArrays());
  ring.Push(AtSeconds(1), 1.0);
  EXPECT_EQ(ring.GetCount(), 0u);
}

TEST(TrendRing, NoRowsMeansNoArrays) {
  TrendRing ring;
  // Zero rows count as success, unlike the refused keep count, yet nothing is allocated. A true
  // result alone does not mean there are arrays; HasArrays tells.
  EXPECT_TRUE(ring.Allocate(100, 200, 0));
  EXPECT_FALSE(ring.HasArrays());
  EXPECT_EQ(ring.GetCapacity(), 0u);
  EXPECT_EQ(ring.GetTimes(), nullptr);
  EXPECT_EQ(ring.GetRow(0), nullptr);
  ring.Push(AtSeconds(1), 1.0);
  ring.SetValue(0, 1.0);
  EXPECT_EQ(ring.GetCount(), 0u);
  EXPECT_FALSE(ring.AllocateMarks());
}

TEST(TrendRing, FirstPushTakesTheTimeBaseEvenWhenUnset) {
  // The time set last stays the origin after a reset clears the flag.
  MeasTimeBase::Reset();
  MeasTimeBase::SetIfUnset(AtSeconds(100));
  MeasTimeBase::Reset();
  EXPECT_FALSE(MeasTimeBase::IsSet());

  TrendRing ring;
  ASSERT_TRUE(ring.Allocate(10, 20, 1));
  // The origin is fixed by the first push, not by Allocate. The time base still holds second 100
  // although its flag is clear, so this point lies at 105 - 100 = 5 s.
  ring.Push(AtSeconds(105), 1.0);
  EXPECT_FALSE(ring.IsOriginPending());
  EXPECT_EQ(Count(ring.GetOrigin()), Count(AtSeconds(100)));
  EXPECT_EQ(ring.GetSeconds()[0], 5.0);

  // Later pushes keep that origin, whatever the time base does.
  MeasTimeBase::SetIfUnset(AtSeconds(200));
  // The time base now stands at second 200, but the ring goes on counting from 100: 110 - 100 = 10
  // s.
  ring.Push(AtSeconds(110), 2.0);
  EXPECT_EQ(ring.GetSeconds()[1], 10.0);

  // A new allocation takes the origin anew.
  ASSERT_TRUE(ring.Allocate(10, 20, 1));
  // Allocating again made the origin pending once more, so this push picks up second 200: 230 -
  // 200 = 30 s.
  ring.Push(AtSeconds(230), 1.0);
  EXPECT_EQ(ring.GetSeconds()[0], 30.0);
}

TEST(TrendRing, GivenOriginIsKept) {
  MeasTimeBase::Reset();
  MeasTimeBase::SetIfUnset(AtSeconds(1000));
  TrendRing ring;
  // An origin given here leaves nothing pending, so the push does not consult the time base at
  // second 1000: 3 - 2 = 1 s.
  ASSERT_TRUE(ring.AllocateWithOrigin(1, 3, 1, AtSeconds(2)));
  EXPECT_FALSE(ring.IsOriginPending());
  ring.Push(AtSeconds(3), 1.0);
  EXPECT_EQ(ring.GetSeconds()[0], 1.0);
  EXPECT_EQ(Count(ring.GetOrigin()), Count(AtSeconds(2)));
  MeasTimeBase::Reset();
}

TEST(MeasTimeBase, FirstReportFixesTheTime) {
  MeasTimeBase::Reset();
  MeasTimeBase::SetIfUnset(AtSeconds(7));
  MeasTimeBase::SetIfUnset(AtSeconds(8));
  EXPECT_TRUE(MeasTimeBase::IsSet());
  EXPECT_EQ(Count(MeasTimeBase::GetTime()), Count(AtSeconds(7)));
  MeasTimeBase::Reset();
  EXPECT_EQ(Count(MeasTimeBase::GetTime()), Count(AtSeconds(7)));
  // Reset only reopens the base for the next report. The old time 7 stays readable until this call
  // replaces it with 9.
  MeasTimeBase::SetIfUnset(AtSeconds(9));
  EXPECT_EQ(Count(MeasTimeBase::GetTime()), Count(AtSeconds(9)));
  MeasTimeBase::Reset();
}

// The engine resets, boards report and processors read from their own threads; the
// first report after a reset wins.
TEST(MeasTimeBase, ConcurrentUseIsAtomic) {
  constexpr int kBoards = 4;
  constexpr int kRounds = 50;
  // From here on every time the base can hold is one of the boards' times.
  MeasTimeBase::Reset();
  MeasTimeBase::SetIfUnset(AtSeconds(1000));
  for (int round = 0; round < kRounds; ++round) {
    MeasTimeBase::Reset();
    // Holds the threads back until all have been created, so that they run against each other
    // instead of one after the other.
    std::atomic<bool> go{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> threads;
    for (int board = 0; board < kBoards; ++board) {
      // The board number is captured by value because the loop variable changes while the threads
      // run. The flag can be captured by reference, since the threads are joined before the round
      // ends.
      threads.emplace_back([&go, board] {
        while (!go.load()) std::this_thread::yield();
        MeasTimeBase::SetIfUnset(AtSeconds(1000 + board));
      });
    }
    threads.emplace_back([&go, &badReads] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 20; ++i) {
        // A read sees the time of the round before or one board's whole time, never a
        // mix of two.
        const std::uint64_t t = Count(MeasTimeBase::GetTime());
        // The lower bound is tested first, so the unsigned subtraction of kOrigin cannot wrap
        // around. The boards report seconds 1000 to 1003, all whole seconds.
        const bool boardTime = t >= Count(AtSeconds(1000)) && t < Count(AtSeconds(1000 + kBoards)) &&
                               (t - kOrigin) % kSecond == 0;
        if (!boardTime) ++badReads;
      }
    });
    go.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(badReads.load(), 0);
    ASSERT_TRUE(MeasTimeBase::IsSet());
    const std::uint64_t winner = Count(MeasTimeBase::GetTime());
    EXPECT_GE(winner, Count(AtSeconds(1000)));
    EXPECT_LT(winner, Count(AtSeconds(1000 + kBoards)));
    // Later reports leave the winner alone.
    MeasTimeBase::SetIfUnset(AtSeconds(1000 + kBoards + 1));
    // The refused report was second 1005, outside the boards' range. Had it been taken, the next
    // round's reader could see it and count a bad read.
    EXPECT_EQ(Count(MeasTimeBase::GetTime()), winner);
  }
  MeasTimeBase::Reset();
}

// A trend ring fed by a processor and scrolled by a graph, each under the owner's lock,
// while the time base is reset and set around it.
TEST(MeasTimeBase, RingsOnSeveralThreadsShareIt) {
  MeasTimeBase::Reset();
  MeasTimeBase::SetIfUnset(AtSeconds(0));
  std::atomic<bool> stop{false};
  std::thread engine([&stop] {
    while (!stop.load()) {
      // The same second is set again each time, so a ring gets second 0 as its origin whether it
      // reads before, between or after these two calls.
      MeasTimeBase::Reset();
      MeasTimeBase::SetIfUnset(AtSeconds(0));
    }
  });
  std::vector<std::thread> processors;
  std::atomic<int> wrong{0};
  for (int p = 0; p < 3; ++p) {
    processors.emplace_back([&wrong] {
      for (int i = 0; i < 200; ++i) {
        // A new ring in each pass makes its first push fetch the origin again, 200 times per
        // thread. Each ring belongs to one thread, so only the time base is shared.
        TrendRing ring;
        if (!ring.Allocate(2, 4, 1)) ++wrong;
        ring.Push(AtSeconds(10), 1.0);
        if (ring.GetSeconds()[0] != 10.0) ++wrong;
      }
    });
  }
  // The processors are joined before the engine is told to stop, so the time base keeps being
  // reset for as long as they run.
  for (std::thread& t : processors) t.join();
  stop.store(true);
  engine.join();
  EXPECT_EQ(wrong.load(), 0);
  MeasTimeBase::Reset();
}

TEST(TrendRing, ScrollingWindowMovesInThirdsAndDropsWhatItLeft) {
  constexpr std::int64_t kSpan = 60 * kSecond;
  // Pushed one by one, updating after each: the window stays at 0..60 s until a point
  // passes its end, then moves in steps of 20 s.
  struct Step {
    std::uint64_t pointSeconds;
    double startSeconds;
    double endSeconds;
    std::uint32_t count;  // points left
  };
  // A point exactly on the end (60) does not move the window. Point 70 moves it to 20..80 and
  // drops the points at 0 and 10, leaving 8 - 2 = 6; the point on the new start stays.
  const Step steps[] = {
      {0, 0, 60, 1},   {10, 0, 60, 2},   {20, 0, 60, 3},   {30, 0, 60, 4},   {40, 0, 60, 5},
      {50, 0, 60, 6},  {60, 0, 60, 7},   {70, 20, 80, 6},  {80, 20, 80, 7},  {90, 40, 100, 6},
      {100, 40, 100, 7}, {110, 60, 120, 6}, {120, 60, 120, 7}, {130, 80, 140, 6},
  };
  TrendRing ring;
  AllocateFromOrigin(ring, 100, 200, 1);
  FILETIME start{};
  FILETIME end{};
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pointSeconds);
    ring.Push(AtSeconds(s.pointSeconds), static_cast<double>(s.pointSeconds));
    // The four window variables carry the position from one call to the next, so they must outlive
    // the loop body.
    ring.UpdateWindow(start, end, startSeconds, endSeconds, kSpan);
    EXPECT_EQ(startSeconds, s.startSeconds);
    EXPECT_EQ(endSeconds, s.endSeconds);
    EXPECT_EQ(Count(start), Count(AtSeconds(static_cast<std::uint64_t>(s.startSeconds))));
    EXPECT_EQ(Count(end), Count(AtSeconds(static_cast<std::uint64_t>(s.endSeconds))));
    EXPECT_EQ(ring.GetCount(), s.count);
  }
  EXPECT_EQ(ring.GetSeconds()[0], 80.0);
  EXPECT_EQ(ring.GetValueMin(), 80.0);
}

TEST(TrendRing, ScrollingWindowPlacedFromNothingInOneCall) {
  TrendRing ring;
  AllocateFromOrigin(ring, 100, 200, 1);
  for (std::uint64_t s = 0; s <= 130; s += 10) ring.Push(AtSeconds(s), static_cast<double>(s));
  FILETIME start{};
  FILETIME end{};
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  // One call ends where steps of 20 s would: the ends 60, 80, 100 and 120 lie before the newest
  // point at 130, and 140 is the first that does not. The eight points before second 80 are
  // dropped.
  ring.UpdateWindow(start, end, startSeconds, endSeconds, 60 * kSecond);
  EXPECT_EQ(startSeconds, 80.0);
  EXPECT_EQ(endSeconds, 140.0);
  EXPECT_EQ(Count(start), Count(AtSeconds(80)));
  EXPECT_EQ(Count(end), Count(AtSeconds(140)));
  ASSERT_EQ(ring.GetCount(), 6u);
  EXPECT_EQ(ring.GetSeconds()[0], 80.0);
  EXPECT_EQ(ring.GetSeconds()[5], 130.0);
}

TEST(TrendRing, TinySpanStillReachesTheNewestPoint) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 1);
  ring.Push(AtSeconds(0), 1.0);
  ring.Push(AtSeconds(1), 2.0);
  // A third of 1 or 2 units is 0 in integer division, so a step of just that size would never get
  // to the newest point, 10000000 units further on.
  for (std::int64_t span : {1, 2}) {
    SCOPED_TRACE(span);
    FILETIME start{};
    FILETIME end{};
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    ring.UpdateWindow(start, end, startSeconds, endSeconds, span);
    EXPECT_GE(Count(end), Count(AtSeconds(1)));
    EXPECT_LT(Count(end), Count(AtSeconds(1)) + 3);
    EXPECT_EQ(Count(end) - Count(start), static_cast<std::uint64_t>(span));
    EXPECT_EQ(ring.GetCount(), 1u);
  }
}

TEST(TrendRing, WholeRingWindow) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 1);
  // Values no window here would produce, so an untouched output can be told from a written one.
  FILETIME start = AtSeconds(999);
  FILETIME end = AtSeconds(999);
  double startSeconds = -1.0;
  double endSeconds = -1.0;
  // Empty: nothing changes.
  ring.UpdateWindow(start, end, startSeconds, endSeconds, 0);
  EXPECT_EQ(Count(start), Count(AtSeconds(999)));
  EXPECT_EQ(startSeconds, -1.0);

  // One point: a window of 1 ms from it.
  ring.Push(AtSeconds(5), 1.0);
  ring.UpdateWindow(start, end, startSeconds, endSeconds, 0);
  EXPECT_EQ(Count(start), Count(AtSeconds(5)));
  // 10000 units of 100 ns make 1 ms. Without it a single point would give a window of zero width.
  EXPECT_EQ(Count(end), Count(AtSeconds(5)) + 10000);
  EXPECT_EQ(startSeconds, 5.0);
  EXPECT_DOUBLE_EQ(endSeconds, 5.001);

  // More points: first to last, nothing dropped.
  ring.Push(AtSeconds(8), 2.0);
  ring.Push(AtSeconds(12), 3.0);
  // A negative span means the whole ring, just as 0 does. The window left by the previous call is
  // replaced, not scrolled.
  ring.UpdateWindow(start, end, startSeconds, endSeconds, -5);
  EXPECT_EQ(Count(start), Count(AtSeconds(5)));
  EXPECT_EQ(Count(end), Count(AtSeconds(12)));
  EXPECT_EQ(startSeconds, 5.0);
  EXPECT_EQ(endSeconds, 12.0);
  EXPECT_EQ(ring.GetCount(), 3u);
}

TEST(TrendRing, UndefinedValuesAreStoredButNotCounted) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 2);
  ring.Push(AtSeconds(1), 4.0);
  ring.SetValue(0, 2.0);
  ring.SetValue(1, kLargest);
  ring.Push(AtSeconds(2), kLargest);
  ring.SetValue(0, kLargest);
  ring.SetValue(1, -3.0);
  EXPECT_EQ(ring.GetRow(0)[1], kLargest);
  EXPECT_EQ(ring.GetValues()[1], kLargest);
  // Row 0 holds 2.0 and an undefined value. If the latter counted, the maximum would be the
  // largest double instead of 2.0.
  EXPECT_EQ(ring.GetRowMin(0), 2.0);
  EXPECT_EQ(ring.GetRowMax(0), 2.0);
  EXPECT_EQ(ring.GetRowMin(1), -3.0);
  EXPECT_EQ(ring.GetRowMax(1), -3.0);
  EXPECT_EQ(ring.GetValueMin(), 4.0);
  EXPECT_EQ(ring.GetValueMax(), 4.0);
  // A row the ring does not have is ignored.
  ring.SetValue(2, 100.0);
  // A row that does not exist reads like an empty one: its extreme is the starting value and its
  // pointer is null.
  EXPECT_EQ(ring.GetRowMax(2), -kLargest);
  EXPECT_EQ(ring.GetRow(2), nullptr);
}

TEST(TrendRing, DropOldest) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 1);
  const double values[] = {1.0, 9.0, 5.0, 7.0};
  for (int i = 0; i < 4; ++i) {
    ring.Push(AtSeconds(i), values[i]);
    ring.SetValue(0, -values[i]);
  }
  // Removes 1.0 and 9.0, which were the minimum and the maximum, so both extremes have to be found
  // again from the remaining 5.0 and 7.0.
  ring.DropOldest(2);
  ASSERT_EQ(ring.GetCount(), 2u);
  EXPECT_EQ(ring.GetValues()[0], 5.0);
  EXPECT_EQ(ring.GetValueMin(), 5.0);
  EXPECT_EQ(ring.GetValueMax(), 7.0);
  EXPECT_EQ(ring.GetRowMin(0), -7.0);
  EXPECT_EQ(ring.GetRowMax(0), -5.0);
  // The newest point is still the one SetValue writes to.
  ring.SetValue(0, -6.5);
  EXPECT_EQ(ring.GetRow(0)[1], -6.5);

  // Dropping all of them keeps the extremes.
  ring.DropOldest(5);
  // Asking for 5 with 2 points left just empties the ring. With no point to compute from, the
  // extremes stay as they were.
  EXPECT_EQ(ring.GetCount(), 0u);
  EXPECT_EQ(ring.GetValueMin(), 5.0);
  EXPECT_EQ(ring.GetValueMax(), 7.0);
}

TEST(TrendRing, ClearKeepsArraysAndOrigin) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 1);
  ring.Push(AtSeconds(3), 1.0);
  ring.Clear();
  EXPECT_EQ(ring.GetCount(), 0u);
  EXPECT_TRUE(ring.HasArrays());
  // Clear empties the ring but leaves the extremes of the removed points standing.
  EXPECT_EQ(ring.GetValueMax(), 1.0);
  ring.Push(AtSeconds(4), 2.0);
  EXPECT_EQ(ring.GetSeconds()[0], 4.0);

  // Goes further than Clear: capacity and row count fall to 0 too, so the ring must be allocated
  // again before it can take points.
  ring.FreeArrays();
  EXPECT_FALSE(ring.HasArrays());
  EXPECT_EQ(ring.GetCount(), 0u);
  EXPECT_EQ(ring.GetCapacity(), 0u);
  EXPECT_EQ(ring.GetRowCount(), 0u);
}

TEST(TrendRing, MarkAtTime) {
  TrendRing ring;
  AllocateFromOrigin(ring, 10, 20, 1);
  ring.Push(AtSeconds(1), 1.0);
  ring.Push(AtSeconds(3), 2.0);
  // Without marks nothing is marked and nothing breaks.
  ring.MarkAtTime(AtSeconds(3));
  EXPECT_EQ(ring.GetMarks(), nullptr);

  ASSERT_TRUE(ring.AllocateMarks());
  ring.Push(AtSeconds(3), 3.0);  // same time as the point before
  ring.MarkAtTime(AtSeconds(2));  // between two points
  // Only an exact time match sets a mark; second 2 lies between points and does not go to a
  // neighbour.
  for (std::uint32_t i = 0; i < ring.GetCount(); ++i) EXPECT_EQ(ring.GetMarks()[i], 0) << i;

  ring.MarkAtTime(AtSeconds(3));
  // The points lie at seconds 1, 3 and 3. Of those sharing a time, the newest gets the mark, so
  // index 2 is set and index 1 is not.
  EXPECT_EQ(ring.GetMarks()[1], 0);
  EXPECT_EQ(ring.GetMarks()[2], 1);

  // A push clears the mark of its slot; marks move with their points.
  ring.MarkAtTime(AtSeconds(1));
  // The marks are 1, 0, 1 before the drop. Removing the oldest point takes its mark along and
  // leaves 0, 1.
  ring.DropOldest(1);
  EXPECT_EQ(ring.GetMarks()[0], 0);
  EXPECT_EQ(ring.GetMarks()[1], 1);
}
