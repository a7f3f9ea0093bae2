/*
 * Checks running statistics over sample blocks and the range helpers against hand-computed
 * results. Samples go in one at a time or as a whole block, and both routes must give the same
 * figures. Init sets the block length from the rate, a frequency and a period count, and a result
 * that cannot be computed is the undefined value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/averaging/WidebandStats.h"
#include "core/values/ValueFunctions.h"

namespace {

const double kNone = m7100::UndefinedValue();

// For 1, -3, 2 the absolute values sum to 6, the squares to 14 and the fourth powers to 98;
// kurtosis is the mean fourth power over the squared mean square.
void ExpectOneMinusThreeTwo(const WidebandStats& stats) {
  EXPECT_EQ(stats.GetMinimum(), -3.0);
  EXPECT_EQ(stats.GetMaximum(), 2.0);
  EXPECT_EQ(stats.GetPeak(), 3.0);
  EXPECT_EQ(stats.GetPeakToPeak(), 5.0);
  EXPECT_DOUBLE_EQ(stats.GetMeanAbs(), 2.0);
  EXPECT_DOUBLE_EQ(stats.GetRms(), std::sqrt(14.0 / 3.0));
  EXPECT_DOUBLE_EQ(stats.GetCrestFactor(), 3.0 / std::sqrt(14.0 / 3.0));
  EXPECT_DOUBLE_EQ(stats.GetKurtosis(), (98.0 / 3.0) / ((14.0 / 3.0) * (14.0 / 3.0)));
}

}  // namespace

TEST(WidebandStats, SamplesAndBlocksGiveTheSameStatistics) {
  WidebandStats stats;
  stats.Init(65536.0f, 0.0f);
  for (double x : {1.0, -3.0, 2.0}) stats.AddSample(x);
  EXPECT_EQ(stats.GetCount(), 3u);
  ExpectOneMinusThreeTwo(stats);

  std::vector<double> block = {1.0, -3.0, 2.0};
  stats.AddSample(100.0);  // replaced by the block
  stats.AddBlock(block.data(), 3);
  EXPECT_EQ(stats.GetCount(), 3u);
  ExpectOneMinusThreeTwo(stats);
}

TEST(WidebandStats, SineOverWholePeriods) {
  WidebandStats stats;
  // 1000 / 10 gives 100 samples per period, times 3 periods.
  stats.Init(1000.0f, 10.0f, 3);
  ASSERT_EQ(stats.GetBlockLength(), 300u);
  const double amplitude = 2.5;
  for (std::uint32_t i = 0; i < stats.GetBlockLength(); ++i) {
    stats.AddSample(amplitude * std::sin(6.283185307179586 * i / 100.0 + 0.3));
  }
  EXPECT_NEAR(stats.GetRms(), amplitude / std::sqrt(2.0), 1e-12);
  // The tolerance is wider because no sample need fall exactly on the crest.
  EXPECT_NEAR(stats.GetCrestFactor(), std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(stats.GetKurtosis(), 1.5, 1e-12);
}

TEST(WidebandStats, BlockLengthFromSettings) {
  WidebandStats stats;
  stats.Init(65536.0f, 25.0f);
  EXPECT_EQ(stats.GetBlockLength(), 4096u);
  stats.Init(65536.0f, 25.0f, 4);
  // 65536 / 25 is 2621.44, cut to whole samples before multiplying by the periods.
  EXPECT_EQ(stats.GetBlockLength(), 2621u * 4u);
  stats.Init(65536.0f, 0.0f, 4);  // no usable frequency
  EXPECT_EQ(stats.GetBlockLength(), 4096u);
}

TEST(WidebandStats, ValuesThatCannotBeComputedAreNoValue) {
  WidebandStats stats;
  stats.Init(1000.0f, 0.0f);
  for (double value : {stats.GetPeak(), stats.GetPeakToPeak(), stats.GetMeanAbs(), stats.GetRms(),
                       stats.GetCrestFactor(), stats.GetKurtosis()}) {
    EXPECT_EQ(value, kNone);
  }
  // With an RMS of zero, the ratios have no divisor, while RMS and peak remain valid zeros.
  for (int i = 0; i < 4; ++i) stats.AddSample(0.0);
  EXPECT_EQ(stats.GetRms(), 0.0);
  EXPECT_EQ(stats.GetPeak(), 0.0);
  EXPECT_EQ(stats.GetCrestFactor(), kNone);
  EXPECT_EQ(stats.GetKurtosis(), kNone);
  stats.AddBlock(nullptr, 5);
  EXPECT_EQ(stats.GetCount(), 0u);
}

TEST(WidebandStats, RangeHelpersClampTheRange) {
  std::vector<double> values(100, 1.0);
  values[0] = -7.0;
  values[99] = 5.0;
  EXPECT_EQ(MaxAbsInRange(values.data(), -5, 1000000, 100, 0.0), 7.0);
  EXPECT_EQ(MaxAbsInRange(values.data(), 1, 98, 100, 0.0), 1.0);
  // The last argument is added to each value first: |1 - 10| = 9 beats |5 - 10| = 5.
  EXPECT_EQ(MaxAbsInRange(values.data(), 1, 99, 100, -10.0), 9.0);
  EXPECT_EQ(MaxAbsInRange(values.data(), 0, 5, 0, 0.0), kNone);

  const std::vector<double> small = {3.0, -1.0, 1.0, 3.0, -3.0};
  EXPECT_DOUBLE_EQ(RmsInRange(small.data(), -2, 99, 5, 0.0), std::sqrt(29.0 / 5.0));
  EXPECT_DOUBLE_EQ(RmsInRange(small.data(), 1, 2, 5, 1.0), std::sqrt(4.0 / 2.0));
  EXPECT_EQ(RmsInRange(small.data(), 3, 1, 5, 0.0), kNone);
  EXPECT_EQ(RmsInRange(nullptr, 0, 1, 5, 0.0), kNone);
}
