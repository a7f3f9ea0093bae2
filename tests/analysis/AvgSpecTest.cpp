#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"
#include "core/values/ValueFunctions.h"

using SignalAnalysis::AvgSpec;

namespace {

const double kNone = m7100::UndefinedValue();

// Feeds one-line spectra and returns what the averager wrote back for each.
std::vector<double> Feed(AvgSpec& averager, const std::vector<double>& inputs) {
  std::vector<double> outputs;
  for (double x : inputs) {
    averager.Add(&x, 1);
    outputs.push_back(x);
  }
  return outputs;
}

}  // namespace

TEST(AvgSpec, FactoryMapsAveragingCodes) {
  struct Case {
    int type;
    bool peak;
    bool exponential;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false},
                        Case{-7, false, false}}) {
    std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(c.type));
    EXPECT_EQ(dynamic_cast<SignalAnalysis::AvgSpecPeak*>(averager.get()) != nullptr, c.peak) << c.type;
    EXPECT_EQ(dynamic_cast<SignalAnalysis::AvgSpecExponential*>(averager.get()) != nullptr, c.exponential);
    EXPECT_EQ(dynamic_cast<SignalAnalysis::AvgSpecLinear*>(averager.get()) != nullptr, !c.peak && !c.exponential);
    EXPECT_FALSE(averager->alwaysAverage);
    EXPECT_EQ(averager->count, 0u);
  }
}

TEST(AvgSpec, TargetOneWithoutAlwaysAveragePassesThrough) {
  SignalAnalysis::AvgSpecLinear averager;
  averager.Init(1, 1);
  EXPECT_EQ(Feed(averager, {2.0, 4.0, 9.0}), (std::vector<double>{2.0, 4.0, 9.0}));
  EXPECT_EQ(averager.count, 1u);
}

TEST(AvgSpec, TargetOneWithAlwaysAverageKeepsMinMaxAndMean) {
  SignalAnalysis::AvgSpecMinMaxAvg averager;
  averager.alwaysAverage = true;
  averager.Init(1, 1);
  EXPECT_EQ(Feed(averager, {2.0, 6.0, 4.0}), (std::vector<double>{2.0, 4.0, 4.0}));
  EXPECT_EQ(averager.count, 3u);
  EXPECT_EQ(averager.minimum, (std::vector<double>{2.0}));
  EXPECT_EQ(averager.maximum, (std::vector<double>{6.0}));
}

TEST(AvgSpec, FirstSpectrumIsItsOwnAverageAndExtremesStartAtTheSecond) {
  SignalAnalysis::AvgSpecMinMaxAvg averager;
  averager.Init(4, 2);
  std::vector<double> first = {5.0, 1.0};
  averager.Add(first.data(), 2);
  EXPECT_EQ(first, (std::vector<double>{5.0, 1.0}));
  EXPECT_EQ(averager.result, first);
  EXPECT_TRUE(averager.minimum.empty());
  EXPECT_TRUE(averager.maximum.empty());

  std::vector<double> second = {3.0, 3.0};
  averager.Add(second.data(), 2);
  EXPECT_EQ(second, (std::vector<double>{4.0, 2.0}));
  EXPECT_EQ(averager.minimum, (std::vector<double>{3.0, 1.0}));
  EXPECT_EQ(averager.maximum, (std::vector<double>{5.0, 3.0}));

  averager.Restart();
  EXPECT_EQ(averager.count, 0u);
  EXPECT_TRUE(averager.minimum.empty());
  EXPECT_EQ(averager.result, (std::vector<double>{0.0, 0.0}));
  std::vector<double> again = {7.0, 8.0};
  averager.Add(again.data(), 2);
  EXPECT_EQ(again, (std::vector<double>{7.0, 8.0}));
}

TEST(AvgSpec, PeakHoldKeepsMaximumAndMinimum) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(1));
  averager->Init(3, 1);
  EXPECT_EQ(Feed(*averager, {1.0, 3.0, 2.0}), (std::vector<double>{1.0, 3.0, 3.0}));
  EXPECT_EQ(averager->minimum, (std::vector<double>{1.0}));
  EXPECT_TRUE(averager->maximum.empty());
}

TEST(AvgSpec, LinearMean) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(4, 1);
  EXPECT_EQ(Feed(*averager, {2.0, 4.0, 9.0}), (std::vector<double>{2.0, 3.0, 5.0}));
}

TEST(AvgSpec, ExponentialStaysOnTheScaleOfOneSpectrumPastTheTarget) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(2));
  averager->Init(2, 1);
  // Mean up to the target, then 1/2 old + 1/2 new: 6 / 2 + 16 / 2 = 11, 11 / 2 + 1 / 2 = 6.
  EXPECT_EQ(Feed(*averager, {4.0, 8.0, 16.0, 1.0}), (std::vector<double>{4.0, 6.0, 11.0, 6.0}));

  averager->Init(4, 1);
  double x = 0.0;
  for (int i = 0; i < 1000; ++i) {
    x = 10.0;
    averager->Add(&x, 1);
  }
  EXPECT_NEAR(x, 10.0, 1e-9);
  EXPECT_EQ(averager->count, 1000u);
}

TEST(AvgSpec, ShorterSpectrumAveragesOnlyItsLinesAndZeroesTheMinimumBeyond) {
  SignalAnalysis::AvgSpecMinMaxAvg averager;
  averager.Init(4, 3);
  std::vector<double> a = {1.0, 2.0, 3.0};
  std::vector<double> b = {3.0, 4.0, 5.0};
  averager.Add(a.data(), 3);
  averager.Add(b.data(), 3);
  std::vector<double> shortOne = {5.0, 6.0};
  averager.Add(shortOne.data(), 2);
  EXPECT_EQ(shortOne, (std::vector<double>{3.0, 4.0}));
  EXPECT_EQ(averager.minimum, (std::vector<double>{1.0, 2.0, 0.0}));
  EXPECT_EQ(averager.result, (std::vector<double>{9.0, 12.0, 8.0}));
}

TEST(AvgSpec, LongerSpectrumIsClippedToTheResult) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(4, 2);
  std::vector<double> a = {1.0, 1.0, 100.0, 100.0};
  averager->Add(a.data(), 4);
  std::vector<double> b = {3.0, 5.0, 200.0, 300.0};
  averager->Add(b.data(), 4);
  EXPECT_EQ(b, (std::vector<double>{2.0, 3.0, 200.0, 300.0}));
  EXPECT_EQ(averager->result.size(), 2u);
}

TEST(AvgSpec, NoValueAndNaNStayInTheirLine) {
  for (int type : {0, 2}) {
    std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(type));
    averager->Init(2, 3);
    std::vector<double> a = {kNone, NAN, 2.0};
    averager->Add(a.data(), 3);
    for (int i = 0; i < 3; ++i) {
      std::vector<double> b = {4.0, 4.0, 4.0};
      averager->Add(b.data(), 3);
      EXPECT_EQ(b[0], kNone) << type;
      EXPECT_TRUE(std::isnan(b[1])) << type;
      EXPECT_TRUE(std::isfinite(b[2])) << type;
    }
  }
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(3, 1);
  EXPECT_EQ(Feed(*averager, {1.0, kNone, 5.0}), (std::vector<double>{1.0, kNone, kNone}));
}

TEST(AvgSpec, NullSpectrumAndEmptyResultAreHarmless) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(3, 0);
  double x = 7.0;
  averager->Add(&x, 1);
  averager->Add(&x, 1);
  EXPECT_EQ(x, 7.0);
  averager->Add(nullptr, 5);
  EXPECT_EQ(averager->count, 2u);
}
