// Pretrigger percentages, the trigger gate, and the delayed and decimated mark streams of the connectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "analysis/filters/TriggerConnectorSet.h"
#include "analysis/filters/TriggerGate.h"
#include "analysis/filters/TriggerPercent.h"
#include "analysis/filters/TriggerRing.h"

TEST(TriggerPercent, PercentagesOfALength) {
  struct Case {
    int percent;
    std::uint32_t length;
    std::uint32_t plain;
    int signedValue;
  };
  for (const Case& c : {Case{25, 1000, 250, 250}, Case{100, 1000, 999, 999}, Case{0, 1000, 0, 0},
                        Case{25, 0, 0, 0}, Case{-25, 1000, 0, -250}, Case{-150, 1000, 0, -999},
                        Case{INT_MIN, 1000, 0, 0},
                        // 50 x 100 000 000 does not fit 32 bits
                        Case{50, 100000000, 50000000, 50000000}, Case{-90, 4000000000u, 0, 0}}) {
    EXPECT_EQ(PercentOfLength(c.percent, c.length), c.plain) << c.percent << " " << c.length;
    if (c.length <= static_cast<std::uint32_t>(INT_MAX)) {
      EXPECT_EQ(SignedPercentOfLength(c.percent, c.length), c.signedValue) << c.percent << " " << c.length;
    }
  }
}

TEST(TriggerGate, OpensOnTheTriggerOrAfterItsDelay) {
  TriggerGate delayed;
  delayed.Init(false, -10, 1000);
  EXPECT_EQ(delayed.delay, 100u);
  EXPECT_FALSE(delayed.Process(1));
  for (int i = 1; i <= 100; ++i) ASSERT_FALSE(delayed.Process(i == 50 ? 1 : 0)) << i;
  EXPECT_TRUE(delayed.Process(0));  // the 101st sample after the trigger
  EXPECT_FALSE(delayed.Rearm());
  EXPECT_FALSE(delayed.IsOpen());

  TriggerGate atOnce;
  atOnce.Init(false, 0, 1000);
  EXPECT_FALSE(atOnce.Process(2));
  EXPECT_FALSE(atOnce.Process(0));
  EXPECT_TRUE(atOnce.Process(1));

  TriggerGate freeRun;
  EXPECT_TRUE(freeRun.Init(true, 20, 1000));
  EXPECT_TRUE(freeRun.IsOpen());
  EXPECT_FALSE(freeRun.hasDelay);
  EXPECT_TRUE(freeRun.Rearm());
}

TEST(TriggerFlags, DelayCarriesMarksIntoTheNextBlock) {
  std::vector<std::uint8_t> block(8, 0);
  TriggerFlagDelay delay;
  delay.Init(block.data(), 8, 3);
  block[6] = 1;
  delay.Shift();
  EXPECT_EQ(std::vector<std::uint8_t>(delay.Output(), delay.Output() + 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  block.assign(8, 0);
  block[0] = 2;
  delay.Shift();
  EXPECT_EQ(std::vector<std::uint8_t>(delay.Output(), delay.Output() + 8),
            (std::vector<std::uint8_t>{0, 1, 0, 2, 0, 0, 0, 0}));
}

TEST(TriggerFlags, DecimatorKeepsTheFirstMarkAndReportsCollisions) {
  std::vector<std::uint8_t> block = {0, 2, 0, 1, 0, 0, 1, 0, 9, 9};  // the last two lie past 2 x 4
  TriggerFlagDecimator decimator;
  decimator.Init(block.data(), 10, 2);
  EXPECT_EQ(decimator.step, 5);
  decimator.Decimate();
  EXPECT_EQ(decimator.output, (std::vector<std::uint8_t>{2, 1}));
  EXPECT_EQ(decimator.collisionInBlock, 1);
  EXPECT_EQ(decimator.collisionSeen, 1);
  block = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  decimator.Decimate();
  EXPECT_EQ(decimator.output, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(decimator.collisionInBlock, 0);
  EXPECT_EQ(decimator.collisionSeen, 1);
}

// A block without marks gives zeros, also right after a block with marks and when the only marks lie past what
// the output covers; marks coming back are taken again.
TEST(TriggerFlags, DecimatorGivesZerosForBlocksWithoutMarks) {
  std::vector<std::uint8_t> block(11, 0);
  TriggerFlagDecimator decimator;
  decimator.Init(block.data(), 11, 2);
  ASSERT_EQ(decimator.step, 5);
  const std::vector<std::vector<std::uint8_t>> blocks = {
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 2, 0, 4, 0, 0, 0}};
  const std::vector<std::vector<std::uint8_t>> outputs = {{3, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 2}};
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    block = blocks[k];
    decimator.Decimate();
    EXPECT_EQ(decimator.output, outputs[k]) << "block " << k;
    EXPECT_EQ(decimator.collisionInBlock, k == 4 ? 1 : 0) << "block " << k;
  }
  EXPECT_EQ(decimator.collisionSeen, 1);
}

TEST(TriggerConnectors, EqualDelayAndStepShareOneConnector) {
  std::vector<std::uint8_t> marks(64, 0), second(64, 0);
  TriggerConnectorSet set;
  set.Init(marks.data(), second.data(), 64);
  FilterStage plain;
  plain.length = 64;
  FilterStage a, b, c;
  for (FilterStage* s : {&a, &b, &c}) {
    s->delay = 43;
    s->ratioNum = 2;
    s->length = 32;
  }
  c.delay = 129;
  const auto first = set.GetConnector(a);
  EXPECT_EQ(set.GetConnector(b), first);
  EXPECT_NE(set.GetConnector(c), first);
  const auto board = set.GetConnector(plain);
  EXPECT_EQ(board->triggerMarks, marks.data());
  EXPECT_EQ(board->length, 64);
  EXPECT_EQ(board->decimator, nullptr);
  EXPECT_EQ(first->length, 32);
  EXPECT_EQ(first->decimator, set.secondDecimators[0].get());
  EXPECT_EQ(set.maxDelay, 129);
  EXPECT_EQ(set.triggerDelays.size(), 2u);
  EXPECT_EQ(set.triggerDecimators.size(), 2u);

  // Marks move by the delay, then to the decimated index; those near the block end reach the next block.
  second[10] = 5;
  marks[60] = 1;
  set.Update();
  EXPECT_EQ(first->secondMarks[(10 + 43) / 2], 5);
  EXPECT_EQ(std::count(first->triggerMarks, first->triggerMarks + 32, 1), 0);
  second.assign(64, 0);
  marks.assign(64, 0);
  set.Update();
  EXPECT_EQ(std::count(first->secondMarks, first->secondMarks + 32, 5), 0);
  EXPECT_EQ(first->triggerMarks[(60 + 43 - 64) / 2], 1);
}

namespace {

// What a ring hands out after each push, as first values (marks and second values follow the first).
std::vector<std::vector<double>> Drain(TriggerRing& ring, const std::vector<std::uint8_t>& marks) {
  std::vector<std::vector<double>> handedOut;
  for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
    ring.Push(i);
    std::vector<double> now;
    double a = 0, b = 0;
    std::uint8_t m = 0;
    while (ring.Get(a, b, m)) {
      EXPECT_EQ(b, -a);
      now.push_back(a);
    }
    handedOut.push_back(now);
  }
  return handedOut;
}

}  // namespace

TEST(TriggerRing, HandsOutTheHistoryThenFollowsOrWaitsForItsDelay) {
  std::vector<double> first = {10, 11, 12, 13, 14, 15, 16};
  std::vector<double> second = {-10, -11, -12, -13, -14, -15, -16};
  std::vector<std::uint8_t> marks = {0, 0, 0, 0, 3, 0, 0};
  using Out = std::vector<std::vector<double>>;
  TriggerRing ring;
  ring.Init(first.data(), second.data(), marks.data(), 3);
  EXPECT_EQ(Drain(ring, marks), (Out{{}, {}, {}, {}, {11, 12, 13, 14}, {15}, {16}}));
  EXPECT_TRUE(ring.IsOpen());
  ring.Rearm();
  EXPECT_FALSE(ring.IsOpen());
  marks = {0, 1, 0, 0, 0, 0, 0};  // fewer samples kept than the ring holds
  EXPECT_EQ(Drain(ring, marks), (Out{{}, {10, 11}, {12}, {13}, {14}, {15}, {16}}));

  TriggerRing delayed;
  delayed.Init(first.data(), second.data(), marks.data(), -2);
  EXPECT_EQ(Drain(delayed, marks), (Out{{}, {}, {}, {13}, {14}, {15}, {16}}));
  TriggerRing plain;
  plain.Init(first.data(), second.data(), marks.data(), 0);
  EXPECT_EQ(Drain(plain, marks), (Out{{}, {11}, {12}, {13}, {14}, {15}, {16}}));
}
