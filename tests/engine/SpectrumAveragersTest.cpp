// The spectrum averagers as the spectrum processors use them: the caller's array receives the current average.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"

namespace {

struct Case {
  const char* name;
  int kind;                // CreateAvgSpec's code; -1: the min/max/mean kind
  std::uint32_t target;
  std::vector<double> in;  // one line per spectrum
  std::vector<double> out;
  double result;           // the averager's own result vector after the last
  double minimum;          // no value checked when negative
  double maximum;
};

TEST(SpectrumAveragers, SuccessiveResultsInTheCallersArray) {
  const Case cases[] = {
      {"linear", 0, 3, {1, 2, 3}, {1, 1.5, 2}, 6, -1, -1},
      {"min/max", -1, 3, {1, 3, 2}, {1, 2, 2}, 6, 1, 3},
      {"target 1", 0, 1, {1, 3, 2}, {1, 3, 2}, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SignalAnalysis::AvgSpec> averager(
        c.kind < 0 ? new SignalAnalysis::AvgSpecMinMaxAvg() : SignalAnalysis::CreateAvgSpec(c.kind));
    averager->Init(c.target, 1);
    for (std::size_t i = 0; i < c.in.size(); ++i) {
      double line = c.in[i];
      averager->Add(&line, 1);
      EXPECT_DOUBLE_EQ(line, c.out[i]) << i;
    }
    EXPECT_EQ(averager->count, c.target > 1 ? c.in.size() : 1u);
    if (c.target > 1) {
      ASSERT_EQ(averager->result.size(), 1u);
      EXPECT_DOUBLE_EQ(averager->result[0], c.result);
    }
    if (c.minimum >= 0) {
      ASSERT_EQ(averager->minimum.size(), 1u);
      EXPECT_DOUBLE_EQ(averager->minimum[0], c.minimum);
      EXPECT_DOUBLE_EQ(averager->maximum[0], c.maximum);
    }
  }
}

}  // namespace
