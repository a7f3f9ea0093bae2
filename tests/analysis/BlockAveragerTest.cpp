/*
 * Checks BlockAverager against short sequences whose averages can be worked out by hand. The
 * averager works in place: a block goes in by pointer and the running result comes back in the
 * same memory, so the tests compare the buffers they passed in. Each result depends on the blocks
 * added before it, hence a new averager for every case of the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/averaging/BlockAverager.h"

namespace {

enum class Step { kLinear, kRms };

// Feeds one-value blocks and returns the values written back.
std::vector<double> Feed(BlockAverager& averager, Step step, const std::vector<double>& inputs) {
  std::vector<double> outputs;
  // x is a copy of the input, so the averager overwrites only that copy and the case's inputs stay
  // intact.
  for (double x : inputs) {
    if (step == Step::kLinear) {
      averager.AddLinear(&x);
    } else {
      averager.AddRms(&x);
    }
    outputs.push_back(x);
  }
  return outputs;
}

}  // namespace

TEST(BlockAverager, TargetOnePassesBlocksWithoutAccumulator) {
  BlockAverager averager;
  EXPECT_TRUE(averager.InitFromSettings(1, std::nullopt, std::nullopt, true));
  EXPECT_FALSE(averager.HasAccumulator());
  EXPECT_EQ(Feed(averager, Step::kLinear, {3.0, 4.0}), (std::vector<double>{3.0, 4.0}));
  EXPECT_EQ(Feed(averager, Step::kRms, {3.0, 4.0}), (std::vector<double>{3.0, 4.0}));
  // A target of 0 reads back as 1, and the done count is already 1 with no block added since Init.
  averager.Init(1, 0, BlockAverager::kLinear, false);
  EXPECT_EQ(averager.GetTargetCount(), 1u);
  EXPECT_EQ(averager.GetBlocksDone(), 1);
}

TEST(BlockAverager, AveragingSequences) {
  struct Case {
    const char* name;
    Step step;
    int mode;
    bool exponentialAllowed;
    std::vector<double> inputs;
    std::vector<double> outputs;
  };
  // With a target of 2, the RMS after 3 and 4 is sqrt((9 + 16) / 2) = sqrt(12.5). The linear mode
  // then starts again with 5, while the exponential one weights old and new by 1/2: sqrt((12.5 +
  // 25) / 2) = sqrt(18.75).
  const std::vector<Case> cases = {
      {"linear RMS restarts after T", Step::kRms, BlockAverager::kLinear, false, {3, 4, 5}, {3, std::sqrt(12.5), 5}},
      {"exponential RMS keeps weight 1/T", Step::kRms, BlockAverager::kExponential, true, {3, 4, 5},
       {3, std::sqrt(12.5), std::sqrt(18.75)}},
      {"exponential not allowed is linear", Step::kRms, BlockAverager::kExponential, false, {3, 4, 5},
       {3, std::sqrt(12.5), 5}},
      {"peak hold RMS", Step::kRms, BlockAverager::kPeakHold, false, {3, 1, 4}, {3, 3, 4}},
      {"peak hold linear", Step::kLinear, BlockAverager::kPeakHold, false, {3, 1, 4}, {3, 3, 4}},
      {"linear mean", Step::kLinear, BlockAverager::kLinear, false, {2, 4, 6}, {2, 3, 6}},  // the third block starts a new average
  };
  for (const Case& c : cases) {
    BlockAverager averager;
    const bool peakLinear = c.step == Step::kLinear && c.mode == BlockAverager::kPeakHold;
    averager.Init(1, peakLinear ? 3 : 2, c.mode, c.exponentialAllowed);
    const std::vector<double> got = Feed(averager, c.step, c.inputs);
    ASSERT_EQ(got.size(), c.outputs.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.outputs[i], 1e-12) << c.name << " " << i;
  }
}

TEST(BlockAverager, WholeBlocksAndRestart) {
  BlockAverager averager;
  EXPECT_FALSE(averager.InitFromSettings(3, 4u, 0, false));
  std::vector<double> a = {1.0, 2.0, 3.0};
  std::vector<double> b = {3.0, 4.0, 5.0};
  averager.AddLinear(a.data());
  // Two of four blocks are in, and each place is averaged on its own: (1 + 3) / 2 = 2.
  averager.AddLinear(b.data());
  EXPECT_EQ(b, (std::vector<double>{2.0, 3.0, 4.0}));
  EXPECT_EQ(averager.GetBlocksDone(), 2);
  averager.Restart();
  EXPECT_EQ(averager.GetBlocksDone(), 0);
  std::vector<double> c = {9.0, 9.0, 9.0};
  averager.AddLinear(c.data());
  EXPECT_EQ(c, (std::vector<double>{9.0, 9.0, 9.0}));
}

TEST(BlockAverager, MaxHoldCoversTheTailBeyondGroupsOfFour) {
  // Seven values make one group of four and a tail of three; the 9 at index 5 lies in the tail.
  const std::vector<double> block = {1, 9, 1, 9, 1, 9, 1};
  std::vector<double> accumulator = {5, 5, 5, 5, 5, 5, 5};
  BlockAverager::MaxHold(block.data(), accumulator.data(), 7);
  EXPECT_EQ(accumulator, (std::vector<double>{5, 9, 5, 9, 5, 9, 5}));
}

TEST(BlockAverager, RmsOfZeroBlocksIsZeroNotNaN) {
  BlockAverager averager;
  averager.Init(1, 8, BlockAverager::kExponential, true);
  double x = 0.0;
  for (int i = 0; i < 20; ++i) {
    // The square of 1e-160 is about 1e-320, below the normal double range; a mean square that
    // rounding took below zero would have a NaN root.
    x = i % 2 ? 1e-160 : 0.0;
    averager.AddRms(&x);
    EXPECT_FALSE(std::isnan(x)) << i;
  }
}
