// Pretrigger percentages, the trigger gate, and the delayed and decimated mark streams of the connectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "analysis/filters/MarkScan.h"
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

// The word-wise searches against a byte loop: marks in the first and the last byte of a word, in the bytes
// past the last whole word, none at all, and arrays that are null or empty.
TEST(TriggerFlags, MarkSearchesFindWhatAByteLoopFinds) {
  struct Case {
    int length;
    std::vector<int> marks;
  };
  const Case cases[] = {{64, {}},     {64, {0}},  {64, {7}},      {64, {8}},     {64, {63}}, {61, {60}},
                        {61, {57, 3}}, {5, {4}},   {5, {}},        {0, {}},       {16, {15, 9}}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.length) + 8, 0xFF);  // marks past the end
    std::fill(bytes.begin(), bytes.begin() + c.length, 0);
    for (int m : c.marks) bytes[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(m + 1);
    const int first = static_cast<int>(std::find_if(bytes.begin(), bytes.begin() + c.length,
                                                    [](std::uint8_t b) { return b != 0; }) -
                                       bytes.begin());
    EXPECT_EQ(FirstMark(bytes.data(), c.length), first) << c.length << " bytes, " << c.marks.size() << " marks";
    EXPECT_EQ(AnyMark(bytes.data(), c.length), !c.marks.empty()) << c.length << " bytes";
  }
  EXPECT_EQ(FirstMark(nullptr, 12), 12);
  EXPECT_FALSE(AnyMark(nullptr, 12));
}

// Long stretches without marks pass the copies by once every copy holds none: the connectors still hold what
// delaying and decimating the whole mark stream gives, block after block, collisions included, when marks come
// back (at a block's end, so that the copies carry them into the next block, or a mark every third sample) and
// when the longest delay is longer than a block.
TEST(TriggerConnectors, QuietStretchesLeaveWhatTheWholeStreamGives) {
  constexpr int kBlock = 96;
  std::vector<std::uint8_t> trigger(kBlock, 0), second(kBlock, 0);
  TriggerConnectorSet set;
  set.Init(trigger.data(), second.data(), kBlock);
  struct Shape {
    int delay;
    int ratio;
  };
  const Shape shapes[] = {{0, 1}, {43, 1}, {43, 2}, {129, 4}, {0, 3}};
  std::vector<std::shared_ptr<TriggerConnector>> connectors;
  for (const Shape& shape : shapes) {
    FilterStage stage;
    stage.delay = static_cast<std::uint32_t>(shape.delay);
    stage.ratioNum = shape.ratio;
    stage.length = kBlock / shape.ratio;
    connectors.push_back(set.GetConnector(stage));
  }
  // The marks of each block: trigger marks and speed marks by sample; blocks not listed have none.
  struct Marks {
    std::vector<std::pair<int, std::uint8_t>> trigger, second;
  };
  std::vector<Marks> blocks(18);
  blocks[0] = {{{5, 1}, {90, 1}}, {{0, 2}, {95, 3}}};
  blocks[6] = {{{95, 1}}, {}};
  blocks[11] = {{}, {{40, 4}, {41, 5}}};  // two in one step of every decimator: a collision
  for (int at = 1; at < kBlock; at += 3) blocks[13].trigger.emplace_back(at, static_cast<std::uint8_t>(at));
  blocks[13].second = {{9, 6}, {10, 7}, {11, 8}};  // three in a step of 4
  std::vector<std::uint8_t> triggerStream, secondStream;
  bool settledOnce = false;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    std::fill(trigger.begin(), trigger.end(), 0);
    std::fill(second.begin(), second.end(), 0);
    for (const auto& [at, mark] : blocks[k].trigger) trigger[static_cast<std::size_t>(at)] = mark;
    for (const auto& [at, mark] : blocks[k].second) second[static_cast<std::size_t>(at)] = mark;
    triggerStream.insert(triggerStream.end(), trigger.begin(), trigger.end());
    secondStream.insert(secondStream.end(), second.begin(), second.end());
    settledOnce = settledOnce || set.settled;
    set.Update();
    for (std::size_t n = 0; n < connectors.size(); ++n) {
      const Shape& shape = shapes[n];
      // Each output takes the first mark of its step of delayed samples; a second one is a collision.
      auto expect = [&](const std::vector<std::uint8_t>& stream, const std::uint8_t* got, bool& collision) {
        for (int j = 0; j < kBlock / shape.ratio; ++j) {
          std::uint8_t first = 0;
          for (int t = 0; t < shape.ratio; ++t) {
            const long p = static_cast<long>(k) * kBlock + j * shape.ratio + t - shape.delay;
            const std::uint8_t mark = p >= 0 ? stream[static_cast<std::size_t>(p)] : 0;
            if (mark == 0) continue;
            if (first == 0) {
              first = mark;
            } else {
              collision = true;
            }
          }
          ASSERT_EQ(got[j], first) << "block " << k << ", delay " << shape.delay << ", step " << shape.ratio
                                   << ", output " << j;
        }
      };
      bool triggerCollision = false;
      bool secondCollision = false;
      expect(triggerStream, connectors[n]->triggerMarks, triggerCollision);
      expect(secondStream, connectors[n]->secondMarks, secondCollision);
      if (connectors[n]->decimator != nullptr) {
        EXPECT_EQ(connectors[n]->decimator->collisionInBlock != 0, secondCollision)
            << "block " << k << ", delay " << shape.delay << ", step " << shape.ratio;
      }
    }
  }
  // The quiet stretches were passed by (after three blocks: 129 samples of delay and a block).
  EXPECT_TRUE(settledOnce);
  EXPECT_TRUE(set.settled);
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
