/*
 * Checks the averagers that fold a run of spectra into one, line by line. Init sets the target
 * number of averages and the number of lines, then Add takes the next spectrum and overwrites the
 * caller's array with the average so far. The tests therefore compare both that array and the
 * state left in count, result, minimum and maximum. The cases cover the choice of kind by code,
 * hand-computed runs of the kinds, lengths that differ from Init, and lines without a usable
 * number. The last test compares a long spectrum with one-line averagers fed the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"
#include "core/values/ValueFunctions.h"

using SignalAnalysis::AvgSpec;

namespace {

// The no-value marker equals itself, unlike NaN, so the tests can compare it with EXPECT_EQ.
const double kNone = m7100::UndefinedValue();

// Feeds one-line spectra and returns what the averager wrote back for each.
std::vector<double> Feed(AvgSpec& averager, const std::vector<double>& inputs) {
  std::vector<double> outputs;
  for (double x : inputs) {
    // Add writes into x, which is the loop's own copy, so the inputs stay as they were.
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
  // Codes 3 and -7 stand for unknown ones: neither peak nor exponential is expected, so they must
  // give the linear kind just as 0 does.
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

// With a target of 1 every spectrum comes back as it went in, and count stays at 1 after three
// calls instead of growing.
TEST(AvgSpec, TargetOneWithoutAlwaysAveragePassesThrough) {
  SignalAnalysis::AvgSpecLinear averager;
  averager.Init(1, 1);
  EXPECT_EQ(Feed(averager, {2.0, 4.0, 9.0}), (std::vector<double>{2.0, 4.0, 9.0}));
  EXPECT_EQ(averager.count, 1u);
}

// alwaysAverage keeps the mean running past the target of 1: 2, then (2 + 6) / 2 = 4, then (2 + 6
// + 4) / 3 = 4, with count at 3.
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

  // Restart zeroes the result but keeps its two lines, so the next spectrum needs no new Init and
  // counts as a first one again.
  averager.Restart();
  EXPECT_EQ(averager.count, 0u);
  EXPECT_TRUE(averager.minimum.empty());
  EXPECT_EQ(averager.result, (std::vector<double>{0.0, 0.0}));
  std::vector<double> again = {7.0, 8.0};
  averager.Add(again.data(), 2);
  EXPECT_EQ(again, (std::vector<double>{7.0, 8.0}));
}

// The running maximum is the output itself, held in result; only the minimum is kept separately
// and maximum stays empty.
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
  // The means are 2, 6 / 2 = 3 and 15 / 3 = 5.
  EXPECT_EQ(Feed(*averager, {2.0, 4.0, 9.0}), (std::vector<double>{2.0, 3.0, 5.0}));
}

TEST(AvgSpec, ExponentialStaysOnTheScaleOfOneSpectrumPastTheTarget) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(2));
  averager->Init(2, 1);
  // Mean up to the target, then 1/2 old + 1/2 new: 6 / 2 + 16 / 2 = 11, 11 / 2 + 1 / 2 = 6.
  EXPECT_EQ(Feed(*averager, {4.0, 8.0, 16.0, 1.0}), (std::vector<double>{4.0, 6.0, 11.0, 6.0}));

  // A second Init starts the used averager afresh: count ends at 1000, without the four spectra
  // added before.
  averager->Init(4, 1);
  double x = 0.0;
  for (int i = 0; i < 1000; ++i) {
    // x is set again in each round because Add has replaced it with the average.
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
  // The third line got no value from the short spectrum, and its minimum drops to 0 although the
  // smallest value seen there was 3.
  EXPECT_EQ(averager.minimum, (std::vector<double>{1.0, 2.0, 0.0}));
  // result holds sums, not means: 1 + 3 + 5 = 9 comes out as 9 / 3 = 3. The line that was left out
  // keeps 3 + 5 = 8.
  EXPECT_EQ(averager.result, (std::vector<double>{9.0, 12.0, 8.0}));
}

TEST(AvgSpec, LongerSpectrumIsClippedToTheResult) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(4, 2);
  std::vector<double> a = {1.0, 1.0, 100.0, 100.0};
  averager->Add(a.data(), 4);
  std::vector<double> b = {3.0, 5.0, 200.0, 300.0};
  averager->Add(b.data(), 4);
  // Only the two lines given to Init are averaged, (1 + 3) / 2 = 2 and (1 + 5) / 2 = 3; the rest
  // of the caller's array is left untouched.
  EXPECT_EQ(b, (std::vector<double>{2.0, 3.0, 200.0, 300.0}));
  EXPECT_EQ(averager->result.size(), 2u);
}

TEST(AvgSpec, NoValueAndNaNStayInTheirLine) {
  for (int type : {0, 2}) {
    std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(type));
    averager->Init(2, 3);
    std::vector<double> a = {kNone, NAN, 2.0};
    averager->Add(a.data(), 3);
    // Three more spectra after the first pass the target of 2, so the marks must also survive the
    // exponential step.
    for (int i = 0; i < 3; ++i) {
      std::vector<double> b = {4.0, 4.0, 4.0};
      averager->Add(b.data(), 3);
      EXPECT_EQ(b[0], kNone) << type;
      EXPECT_TRUE(std::isnan(b[1])) << type;
      EXPECT_TRUE(std::isfinite(b[2])) << type;
    }
  }
  // A no-value that arrives in mid-run also sticks: the valid 5 after it no longer brings the line
  // back.
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(3, 1);
  EXPECT_EQ(Feed(*averager, {1.0, kNone, 5.0}), (std::vector<double>{1.0, kNone, kNone}));
}

TEST(AvgSpec, NullSpectrumAndEmptyResultAreHarmless) {
  std::unique_ptr<AvgSpec> averager(SignalAnalysis::CreateAvgSpec(0));
  averager->Init(3, 0);
  double x = 7.0;
  // With no lines in the result x comes back unchanged, yet both calls count; the null spectrum
  // after them does not.
  averager->Add(&x, 1);
  averager->Add(&x, 1);
  EXPECT_EQ(x, 7.0);
  averager->Add(nullptr, 5);
  EXPECT_EQ(averager->count, 2u);
}

// Spectra longer than a vector register, with no-value and NaN lines in the body and in the tail of the
// per-line loops: every line of every kind comes out as that line averaged on its own.
TEST(AvgSpec, LongSpectraAverageEveryLineAsOnItsOwn) {
  constexpr std::uint32_t kLines = 37;
  const std::function<AvgSpec*()> kinds[] = {
      [] { return SignalAnalysis::CreateAvgSpec(0); },
      [] { return SignalAnalysis::CreateAvgSpec(1); },
      [] { return SignalAnalysis::CreateAvgSpec(2); },
      [] { return new SignalAnalysis::AvgSpecMinMaxAvg(); },
  };
  const double factors[] = {1.0, 3.0, 0.5, 2.0};  // the exponential kind runs past its target of 2
  // The marks enter at different spectra, from the first to the last. Other lines hold line + 1
  // times the factor, so a value taken from a neighbouring line would show.
  auto value = [](std::size_t spectrum, std::uint32_t line, double factor) {
    if (line == 5 && spectrum == 1) return kNone;
    if (line == 18 && spectrum == 0) return static_cast<double>(NAN);
    if (line == 35 && spectrum == 2) return kNone;
    if (line == 36 && spectrum == 3) return static_cast<double>(NAN);
    return (line + 1.0) * factor;
  };
  auto same = [](const std::vector<double>& whole, std::uint32_t line, const std::vector<double>& alone) {
    // Extremes may be empty, depending on the kind and the spectra so far; then they must be empty
    // on both sides, and line must not be used as an index.
    return whole.empty() ? alone.empty() : alone.size() == 1 && EqualOrBothNaN(whole[line], alone[0]);
  };
  for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
    std::unique_ptr<AvgSpec> whole(kinds[kind]());
    whole->Init(2, kLines);
    std::vector<std::unique_ptr<AvgSpec>> lines;
    for (std::uint32_t line = 0; line < kLines; ++line) {
      lines.emplace_back(kinds[kind]());
      lines.back()->Init(2, 1);
    }
    for (std::size_t spectrum = 0; spectrum < std::size(factors); ++spectrum) {
      std::vector<double> x(kLines);
      for (std::uint32_t line = 0; line < kLines; ++line) x[line] = value(spectrum, line, factors[spectrum]);
      whole->Add(x.data(), kLines);
      for (std::uint32_t line = 0; line < kLines; ++line) {
        // The input is computed anew, since x already holds the averages written by the long run.
        double alone = value(spectrum, line, factors[spectrum]);
        lines[line]->Add(&alone, 1);
        EXPECT_TRUE(EqualOrBothNaN(x[line], alone)) << kind << " " << spectrum << " " << line << ": " << x[line];
        EXPECT_TRUE(EqualOrBothNaN(whole->result[line], lines[line]->result[0])) << kind << " " << line;
        EXPECT_TRUE(same(whole->minimum, line, lines[line]->minimum)) << kind << " " << line;
        EXPECT_TRUE(same(whole->maximum, line, lines[line]->maximum)) << kind << " " << line;
      }
    }
  }
}
