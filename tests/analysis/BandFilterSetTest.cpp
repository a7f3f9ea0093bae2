// Band filters run side by side against the same filters run one by one through the biquad stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/fft/IppIirState.h"
#include "analysis/filters/BandFilterSet.h"
#include "analysis/filters/FilterTables.h"

namespace {

constexpr int kSections = kOctaveBandTapCount / 6;

// Filter f: the band-pass of table f mod 40 with every section scaled by 1 + f mod 3 (a0 is no longer 1) and
// b1 made non-zero, so each tap takes its own path.
std::vector<std::vector<double>> TapTables(int count) {
  std::vector<std::vector<double>> tables;
  for (int f = 0; f < count; ++f) {
    std::vector<double> taps(kOctaveBandTaps[f % kOctaveBandTableCount],
                             kOctaveBandTaps[f % kOctaveBandTableCount] + kOctaveBandTapCount);
    for (int s = 0; s < kSections; ++s) {
      taps[6 * s + 1] = 0.25 * taps[6 * s];
      for (int k = 0; k < 6; ++k) taps[6 * s + k] *= 1.0 + f % 3;
    }
    tables.push_back(taps);
  }
  return tables;
}

std::vector<double> Signal(int length, int seed) {
  std::vector<double> x(static_cast<std::size_t>(length));
  unsigned state = 12345u + static_cast<unsigned>(seed);
  for (int i = 0; i < length; ++i) {
    state = state * 1664525u + 1013904223u;
    x[i] = std::sin(0.3 * i) + 0.5 * std::sin(2.1 * i + seed) + (state >> 8) / double(1 << 24) - 0.5;
  }
  return x;
}

// The reference: one biquad state per filter, output squared and summed in order.
struct OneByOne {
  std::vector<std::unique_ptr<IppIirState>> filters;
  explicit OneByOne(const std::vector<std::vector<double>>& tables) {
    for (const auto& taps : tables) {
      filters.push_back(std::make_unique<IppIirState>());
      filters.back()->InitBiquad(taps.data(), kSections);
    }
  }
  double SumSquares(int f, const std::vector<double>& x) {
    std::vector<double> y(x.size());
    EXPECT_TRUE(filters[f]->Filter(x.data(), y.data(), static_cast<int>(x.size())));
    double sum = 0.0;
    for (double v : y) sum += v * v;
    return sum;
  }
};

void ExpectClose(double actual, double expected, const char* what, int count, int f) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected)) << what << ": " << count << " filters, filter " << f;
  EXPECT_GT(expected, 0.0);
}

}  // namespace

TEST(BandFilterSet, SideBySideEqualsOneByOneAcrossBlocks) {
  // Counts below, at and above the interleave width and not multiples of it.
  for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 24}) {
    const auto tables = TapTables(count);
    std::vector<const double*> taps;
    for (const auto& t : tables) taps.push_back(t.data());
    BandFilterSet set;
    ASSERT_TRUE(set.Init(taps.data(), count, kSections));
    ASSERT_EQ(set.GetFilterCount(), count);
    OneByOne reference(tables);

    // Blocks of odd lengths, the states running on from one to the next.
    int seed = 0;
    for (int length : {1000, 1, 517}) {
      const std::vector<double> x = Signal(length, ++seed);
      std::vector<double> sums(static_cast<std::size_t>(count) + 1, -1.0);
      set.SumSquares(x.data(), length, sums.data());
      for (int f = 0; f < count; ++f) ExpectClose(sums[f], reference.SumSquares(f, x), "all", count, f);
      EXPECT_EQ(sums[count], -1.0) << "wrote past the last filter: " << count;
    }

    // One filter alone advances only its own state: the next block for all still matches.
    const int alone = count - 1;
    const std::vector<double> single = Signal(300, 7);
    ExpectClose(set.SumSquares(alone, single.data(), 300), reference.SumSquares(alone, single), "alone", count,
                alone);
    const std::vector<double> x = Signal(256, 8);
    std::vector<double> sums(static_cast<std::size_t>(count));
    set.SumSquares(x.data(), 256, sums.data());
    for (int f = 0; f < count; ++f) ExpectClose(sums[f], reference.SumSquares(f, x), "after one", count, f);
  }
}

TEST(BandFilterSet, RejectsBadTables) {
  std::vector<double> good(kOctaveBandTaps[0], kOctaveBandTaps[0] + kOctaveBandTapCount);
  std::vector<double> zeroA0 = good;
  zeroA0[6 * 2 + 3] = 0.0;  // third section
  const double* bad[] = {good.data(), zeroA0.data()};
  const double* missing[] = {good.data(), nullptr};
  BandFilterSet set;
  ASSERT_TRUE(set.Init(bad, 1, kSections));
  EXPECT_FALSE(set.Init(bad, 2, kSections));
  EXPECT_EQ(set.GetFilterCount(), 0);
  EXPECT_FALSE(set.Init(missing, 2, kSections));
  EXPECT_FALSE(set.Init(bad, 0, kSections));
  EXPECT_FALSE(set.Init(bad, 1, 0));
  // An empty set filters nothing and leaves the sums alone.
  double sums[1] = {5.0};
  const double x[2] = {1.0, 2.0};
  set.SumSquares(x, 2, sums);
  EXPECT_EQ(sums[0], 5.0);
  EXPECT_EQ(set.SumSquares(0, x, 2), 0.0);
}
