/*
 * Feeds short value sequences to the averagers that CreateAvgStat builds and compares each
 * published value and done flag with results worked out by hand. Feed drives the block and
 * floating tests in the same way, one Average call per value, with an optional Restart after a
 * done result. Block averagers are done at every n-th value and then begin again, while floating
 * ones stay done once their window is full. The remaining tests check which class the factory
 * picks and the small helper functions.
 */
#include "engine/AvgStat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace {

using namespace SignalAnalysis;

// Both vectors gain one entry per value fed, so the same index refers to the same step.
struct Results {
  std::vector<double> published;
  std::vector<bool> done;
};

// The averaging protocol of the single-value processors, with the restart after a done result.
Results Feed(AvgStat& averager, const std::vector<double>& values, bool restartWhenDone) {
  Results run;
  for (double v : values) {
    // Average replaces its argument with the result to publish, so v is a copy of the input and is
    // stored only after the call.
    const bool done = averager.Average(v);
    run.published.push_back(v);
    run.done.push_back(done);
    if (done && restartWhenDone) {
      averager.Restart();
    }
  }
  return run;
}

TEST(AvgStat, ProtocolTable) {
  struct Case {
    const char* name;
    std::uint32_t n;
    std::uint32_t option;
    std::uint32_t kind;
    bool floating;
    std::vector<double> values;
    std::vector<double> expected;
    std::vector<bool> done;
  };
  // With option 0, kind 1 gives the mean and kind 0 the root mean square: 3 and 4 give sqrt((9 +
  // 16) / 2) = sqrt(12.5). The median of an even count is the mean of the middle two, so 5, 1, 3,
  // 2 ends at 2.5.
  const Case cases[] = {
      {"linear", 4, 0, 1, false, {1, 2, 3, 6}, {1, 1.5, 2, 3}, {false, false, false, true}},
      {"quadratic", 2, 0, 0, false, {3, 4}, {3, std::sqrt(12.5)}, {false, true}},
      {"median", 4, 3, 1, false, {5, 1, 3, 2}, {5, 3, 3, 2.5}, {false, false, false, true}},
      {"maximum", 3, 1, 1, false, {2, 7, 4}, {2, 7, 7}, {false, false, true}},
      {"minimum", 3, 2, 1, false, {2, 7, 4}, {2, 2, 2}, {false, false, true}},
      {"n 1 publishes unchanged", 1, 0, 1, false, {4, -2}, {4, -2}, {true, true}},
      {"n 0 publishes unchanged", 0, 3, 1, false, {4, -2}, {4, -2}, {true, true}},
      {"a new block starts afresh", 2, 0, 1, false, {2, 4, 10, 20}, {2, 3, 10, 15}, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto averager = CreateAvgStat(c.n, c.option, c.kind, c.floating);
    // No Restart is made here, so the last case shows that a block averager drops its old values
    // by itself: after 2 and 4, the 10 is published as 10.
    const Results run = Feed(*averager, c.values, false);
    ASSERT_EQ(run.published.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(run.published[i], c.expected[i], 1e-12) << i;
    }
    EXPECT_EQ(run.done, c.done);
  }
}

TEST(AvgStat, FloatingLinearIsDoneFromTheThirdValue) {
  auto averager = CreateAvgStat(3, 0, 1, true);
  const Results run = Feed(*averager, {1, 2, 3, 4, 5}, true);
  EXPECT_EQ(run.published, (std::vector<double>{1, 1.5, 2, 3, 4}));
  EXPECT_EQ(run.done, (std::vector<bool>{false, false, true, true, true}));
  // The last value was followed by a Restart, and the count is still 3: restarting a floating
  // averager keeps its window filled.
  EXPECT_EQ(averager->count, 3u);
}

TEST(AvgStat, FloatingKindsOverTheirWindow) {
  struct Case {
    std::uint32_t option;
    std::uint32_t kind;
    double expected;  // over the window 4, 1, 3 of the values 9, 4, 1, 3
  };
  // The 9 has left the window by the fourth value, otherwise the maximum would be 9. The root mean
  // square is sqrt((16 + 1 + 9) / 3).
  for (const Case& c : {Case{0, 1, 8.0 / 3}, Case{0, 0, std::sqrt(26.0 / 3)}, Case{1, 1, 4}, Case{2, 1, 1},
                        Case{3, 1, 3}}) {
    SCOPED_TRACE(c.option * 10 + c.kind);
    auto averager = CreateAvgStat(3, c.option, c.kind, true);
    const Results run = Feed(*averager, {9, 4, 1, 3}, true);
    EXPECT_NEAR(run.published.back(), c.expected, 1e-12);
  }
}

TEST(AvgStat, CreateAvgStatTable) {
  struct Case {
    std::uint32_t option;
    std::uint32_t kind;
    bool floating;
    const std::type_info& type;
  };
  // Options 1 to 3 settle the class whatever the kind. For other options the kind decides: 0, 6
  // and 7 give the quadratic class, 1 and 5 the linear one.
  const Case cases[] = {
      {1, 0, true, typeid(AvgStatFloatMax)}, {1, 0, false, typeid(AvgStatMax)},
      {2, 1, true, typeid(AvgStatFloatMin)}, {2, 1, false, typeid(AvgStatMin)},
      {3, 6, true, typeid(AvgStatFloatMed)}, {3, 6, false, typeid(AvgStatMed)},
      {0, 0, true, typeid(AvgStatFloatSqr)}, {0, 0, false, typeid(AvgStatSqr)},
      {4, 6, false, typeid(AvgStatSqr)},     {0, 7, false, typeid(AvgStatSqr)},
      {0, 1, true, typeid(AvgStatFloatLin)}, {0, 1, false, typeid(AvgStatLin)},
      {9, 5, false, typeid(AvgStatLin)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.kind << " " << c.floating);
    auto averager = CreateAvgStat(4, c.option, c.kind, c.floating);
    EXPECT_EQ(typeid(*averager), c.type);
    EXPECT_EQ(averager->count, 0u);  // n > 1: counting starts at 0
  }
  auto single = CreateAvgStat(1, 0, 1, false);
  EXPECT_EQ(single->count, 1u);
  // Null settings fall back to a linear average over one value.
  auto defaults = CreateAvgStatFromSettings(nullptr, nullptr, nullptr, false);
  EXPECT_EQ(typeid(*defaults), typeid(AvgStatLin));
  EXPECT_EQ(defaults->n, 1u);
}

TEST(AvgStat, MedianOfAndAddSquare) {
  EXPECT_EQ(MedianOf({}), 0.0);
  EXPECT_EQ(MedianOf({3, 1, 2}), 2.0);
  EXPECT_EQ(MedianOf({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(AddSquare(1.0, 3.0), 10.0);
}

}  // namespace
