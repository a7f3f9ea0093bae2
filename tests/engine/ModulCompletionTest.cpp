/*
 * Feeds ModulCompletion one block at a time and checks which blocks count as complete, then checks
 * how AcceptProcessorRate settles the rate of a board for one processor. Setup comes first on
 * every ModulCompletion, and Evaluate then takes the facts of one block per call. The object keeps
 * the last completion and the wait counts between calls, so the order of the blocks matters. Time
 * enters only through facts.now, so no test waits on a real clock. A BoardStatus is passed where
 * the wait flags are read back, otherwise nullptr.
 */
#include "engine/ModulCompletion.h"

#include <gtest/gtest.h>

#include <limits>

#include "boards/BoardStatus.h"
#include "engine/ModulRate.h"

namespace {

// Block times are counted in ticks of 100 ns, so ten million of them make a second.
constexpr std::int64_t kSecond = 10000000;
// An upper speed limit that no speed in these tests reaches, which leaves the window open at the
// top.
constexpr double kNoLimit = std::numeric_limits<float>::max();

// Sets only the fields named here. The rest keep their defaults, which have to describe a
// triggered block on a running board, because the tests expect completion without setting them.
CompletionFacts AllDone(double speed, std::int64_t now) {
  CompletionFacts facts;
  facts.any = facts.all = true;
  facts.none = false;
  facts.speed = speed;
  facts.now = now;
  return facts;
}

// Which modes complete a block in which the processors are done as given and the manual trigger is (not)
// given; the first block of a measurement, so the timer and the speed step have passed.
TEST(ModulCompletion, EachModeCompletesOnItsCondition) {
  struct Case {
    int mode;
    bool any;
    bool all;
    bool manual;
    bool complete;
  };
  // Modes 0 and 1 need one finished processor; 2, 3, 4 and 7 need all of them. Mode 5 needs all
  // plus the manual trigger, mode 6 any plus the manual trigger. Mode 8 does not complete even
  // with every condition given.
  const Case cases[] = {
      {0, true, false, false, true},  {0, false, false, false, false}, {1, true, false, false, true},  {1, false, false, false, false},
      {2, true, false, false, false}, {2, true, true, false, true},  {3, true, true, false, true},
      {3, true, false, false, false}, {4, true, true, false, true},  {5, true, true, false, false},
      {5, true, true, true, true},    {6, true, false, true, true},  {6, true, false, false, false},
      {7, true, true, false, true},   {7, true, false, true, false}, {8, true, true, true, false},
  };
  for (const Case& c : cases) {
    ModulCompletion completion;
    // The arguments are the mode, the speed step, the retrigger period, the lower and upper speed
    // limits, the blocks to wait before the board status shows it, and the trigger time-out, where
    // -1 means none.
    completion.Setup(c.mode, 100.0, 10 * kSecond, 0.0, kNoLimit, 25, -1);
    CompletionFacts facts = AllDone(50.0, 100 * kSecond);
    facts.any = c.any;
    facts.all = c.all;
    facts.manualTrigger = c.manual;
    EXPECT_EQ(completion.Evaluate(facts, nullptr).complete, c.complete)
        << "mode " << c.mode << " any " << c.any << " all " << c.all << " manual " << c.manual;
  }
}

TEST(ModulCompletion, SpeedRetriggerCompletesOncePerStepAndNeverTwiceAtOneSpeed) {
  ModulCompletion completion;
  completion.Setup(4, 100.0, 0, 0.0, kNoLimit, 25, -1);
  // The step is measured from the speed of the last completion, not from the previous block. After
  // 1100 completes, 1180 is only 80 away and does not, but 1200 does although it is just 20 above
  // its predecessor. From 1200 down, 1150 is too close and 1100 completes again.
  const double speeds[] = {1000, 1000, 1050, 1099.9, 1100, 1100, 1180, 1200, 1150, 1100, 1099};
  // A change of a whole step in either direction counts.
  const bool expected[] = {true, false, false, false, true, false, false, true, false, true, false};
  for (std::size_t i = 0; i < std::size(speeds); ++i) {
    EXPECT_EQ(completion.Evaluate(AllDone(speeds[i], static_cast<std::int64_t>(i) * kSecond), nullptr).complete,
              expected[i])
        << "block " << i << " at " << speeds[i];
  }
}

TEST(ModulCompletion, TimeRetriggerCompletesAtMostOncePerPeriodAndCountsDown) {
  ModulCompletion completion;
  completion.Setup(3, 0.0, 10 * kSecond, 0.0, kNoLimit, 25, -1);
  int completions = 0;
  // Lies far enough back for the first completion, at 100 s, to pass the distance check below.
  std::int64_t last = -100 * kSecond;
  // No remaining time has been seen yet, so the maximum lets the first countdown comparison pass.
  // It is set again after each completion, because the countdown then starts over from a higher
  // value.
  std::int64_t previousRemaining = std::numeric_limits<std::int64_t>::max();
  for (int block = 0; block < 100; ++block) {
    const std::int64_t now = 100 * kSecond + block * kSecond / 2;  // half-second blocks
    const CompletionResult result = completion.Evaluate(AllDone(10.0, now), nullptr);
    if (result.complete) {
      ++completions;
      EXPECT_GE(now - last, 10 * kSecond) << block;
      last = now;
      previousRemaining = std::numeric_limits<std::int64_t>::max();
      // Skips the assignment at the end of the loop, which would overwrite the maximum just set.
      continue;
    } else {
      EXPECT_LT(completion.GetRemaining(), previousRemaining) << block;  // counting down
      // With a completion at 100 s and a block at 103 s, 100 + 10 - 103 leaves 7 s.
      EXPECT_EQ(completion.GetRemaining(), completion.GetLastTime() + 10 * kSecond - now) << block;
    }
    previousRemaining = completion.GetRemaining();
  }
  EXPECT_EQ(completions, 5);  // at 100, 110, 120, 130 and 140 s of 100 .. 149.5 s
}

TEST(ModulCompletion, OutsideTheSpeedWindowNothingCompletesAndTheBoardShowsIt) {
  BoardStatus status;
  status.Init(0);
  ModulCompletion completion;
  completion.Setup(2, 0.0, 0, 10.0, 20.0, 2, -1);
  for (int block = 0; block < 3; ++block) {
    // All processors are done here, so only the speed of 25 outside the window of 10 to 20 holds
    // the completion back.
    const CompletionResult result = completion.Evaluate(AllDone(25.0, block * kSecond), &status);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.speedOutside);
  }
  EXPECT_TRUE(status.IsSpeedWait());  // waited past 2 blocks
  // A single block inside the window is enough: the same call completes and clears the wait flag.
  EXPECT_TRUE(completion.Evaluate(AllDone(15.0, 4 * kSecond), &status).complete);
  EXPECT_FALSE(status.IsSpeedWait());
}

TEST(ModulCompletion, AnUntriggeredBlockOrAStoppedBoardCompletesNothing) {
  ModulCompletion completion;
  completion.Setup(2, 0.0, 0, 0.0, kNoLimit, 25, -1);
  CompletionFacts facts = AllDone(1.0, kSecond);
  facts.triggered = false;
  EXPECT_FALSE(completion.Evaluate(facts, nullptr).complete);
  // Triggered is restored first, so that the next refusal can only come from the stopped board.
  facts.triggered = true;
  facts.running = false;
  EXPECT_FALSE(completion.Evaluate(facts, nullptr).complete);
  // The refused blocks carried a time of 1 s. The last completion time must stay at its initial 0,
  // or a later retrigger period would count from a block that never completed.
  EXPECT_EQ(completion.GetLastTime(), 0);
}

TEST(ModulCompletion, WaitingForATriggerEndsThePositionOnlyPastItsTimeOut) {
  for (int timeout : {-1, 4}) {
    BoardStatus status;
    status.Init(0);
    ModulCompletion completion;
    completion.Setup(2, 0.0, 0, 0.0, kNoLimit, 2, timeout);
    CompletionFacts facts;
    facts.none = false;
    facts.allTriggered = true;
    facts.triggered = false;
    bool timedOut = false;
    // Declared outside the loop because it serves as the number of blocks evaluated. The time-out
    // comes at index 4, and the increment still runs before the loop condition ends the loop,
    // which gives 5.
    int block = 0;
    for (; block < 10 && !timedOut; ++block) {
      timedOut = completion.Evaluate(facts, &status).timedOut;
    }
    EXPECT_EQ(timedOut, timeout >= 0) << timeout;
    if (timedOut) {
      EXPECT_EQ(block, 5);  // the fifth block waits past 4
    }
    EXPECT_EQ(status.GetFlags() & 1u, 1u) << timeout;  // the long wait shows after 2 blocks
    // One triggered block must reset the wait count and clear the lowest status bit, both with and
    // without a preceding time-out.
    facts.triggered = true;
    completion.Evaluate(facts, &status);
    EXPECT_EQ(completion.GetTriggerWaitCount(), 0);
    EXPECT_EQ(status.GetFlags() & 1u, 0u);
  }
}

TEST(ModulRate, TheBoardRateServesAProcessorNativelyOrByFactorsOfTwoAndThree) {
  struct Case {
    const char* name;
    int boardRate;
    bool fullCapable;
    int need;
    bool needsFull;
    bool native65536;
    bool accepted;
    int rateAfter;
  };
  // A ratio made of twos and threes is accepted: 65536 / 16384 is 4, 196608 / 24576 is 8 and 65535
  // / 21845 is 3. 65536 / 10000 is not whole, so that row is refused although 65536 is native. A
  // need above the board rate raises the rate only if the processor supports it natively.
  const Case cases[] = {
      {"32768 board, 65536 processor, not native", 32768, false, 65536, false, false, false, 32768},
      {"32768 board, 65536 processor, native", 32768, false, 65536, false, true, true, 65536},
      {"16384 on 65536", 65536, true, 16384, false, true, true, 65536},
      {"10000 on 65536", 65536, true, 10000, false, true, false, 65536},
      {"24576 on 196608 (ratio 8)", 196608, true, 24576, false, true, true, 196608},
      {"21845 on 65536 (ratio 3)", 65535, true, 21845, false, true, true, 65535},
      {"full-rate type on a capable 32768 board", 32768, true, 8192, true, true, true, 65536},
      {"full-rate type on an incapable board", 32768, false, 8192, true, true, true, 32768},
      {"no need", 32768, false, 0, false, false, true, 32768},
  };
  for (const Case& c : cases) {
    // A copy, because AcceptProcessorRate changes the rate in place. The refused rows also check
    // that the rate is left as it was.
    int rate = c.boardRate;
    // The callback reports 32768 as native, 65536 as the row says, and other rates as not native.
    // The rows at 196608 and 65535 therefore pass on their ratio alone.
    const bool accepted = AcceptProcessorRate(rate, c.fullCapable, c.need, c.needsFull,
                                              [&](int r) { return r == 65536 ? c.native65536 : r == 32768; });
    EXPECT_EQ(accepted, c.accepted) << c.name;
    EXPECT_EQ(rate, c.rateAfter) << c.name;
  }
}

}  // namespace
