/*
 * Checks ippsFilterMedian_64f, a sliding median whose centred window is cut off at the array ends,
 * against a slow reference that sorts each window afresh. One helper builds a repeatable input and
 * the other computes the expected medians, so long inputs need no stored tables. The remaining
 * tests use small arrays worked by hand or compare two filter calls with each other, covering
 * in-place use, even masks, NaN and refused arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dsp/ipps.h"

namespace {

// The median of each shortened centred window, found by sorting the window.
std::vector<double> SortedWindowMedian(const std::vector<double>& x, int mask) {
  const int half = (mask - 1) / 2;
  const int n = static_cast<int>(x.size());
  std::vector<double> y(x.size());
  for (int i = 0; i < n; ++i) {
    std::vector<double> w(x.begin() + std::max(0, i - half), x.begin() + std::min(n, i + half + 1));
    std::sort(w.begin(), w.end());
    const std::size_t k = w.size();
    // Near an end a window can hold an even count, and then the two middle values are averaged:
    // {1, 5} gives 0.5 * (1 + 5) = 3.
    y[i] = k % 2 == 1 ? w[k / 2] : 0.5 * (w[k / 2 - 1] + w[k / 2]);
  }
  return y;
}

// The same n gives the same data. The floor repeats every 13 samples, so longer windows hold equal
// values; i = 1 gives 7919 % 13 = 2, hence 0.2.
std::vector<double> Spectrum(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) {
    // A floor with repeated values and sharp peaks.
    x[i] = 0.1 * ((i * 7919) % 13) + (i % 97 == 0 ? 50.0 : 0.0);
  }
  return x;
}

// {1, 5} and {10, 21} have masks wider than the array: 21 reaches 10 samples to each side, so each
// window there is the whole array of ten.
TEST(IppsFilterMedian, MatchesASortPerWindowForLengthsAndMasks) {
  const struct {
    int length;
    int mask;
  } cases[] = {{1, 1}, {1, 5}, {2, 3}, {7, 3}, {10, 9}, {10, 21}, {257, 31}, {3201, 2001}, {500, 1}};
  for (const auto& c : cases) {
    const std::vector<double> x = Spectrum(c.length);
    std::vector<double> y(x.size(), -1.0);
    ASSERT_EQ(ippsFilterMedian_64f(x.data(), y.data(), c.length, c.mask), ippStsNoErr);
    const std::vector<double> expected = SortedWindowMedian(x, c.mask);
    for (int i = 0; i < c.length; ++i) {
      ASSERT_DOUBLE_EQ(y[i], expected[i]) << "length " << c.length << " mask " << c.mask << " at " << i;
    }
  }
}

TEST(IppsFilterMedian, HandWorkedWindowsShortenAtTheEnds) {
  const std::vector<double> x{5, 1, 9, 3, 7};
  std::vector<double> y(5);
  ASSERT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 5, 3), ippStsNoErr);
  // {5,1} {5,1,9} {1,9,3} {9,3,7} {3,7}
  const std::vector<double> expected{3, 5, 3, 7, 5};
  EXPECT_EQ(y, expected);
}

TEST(IppsFilterMedian, InPlaceGivesTheSameAsSeparateArrays) {
  std::vector<double> x = Spectrum(300);
  std::vector<double> y(x.size());
  ASSERT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 300, 11), ippStsNoErr);
  // The separate result is taken first, as this call overwrites x. Later windows still need
  // original samples that earlier outputs have replaced.
  ASSERT_EQ(ippsFilterMedian_64f(x.data(), x.data(), 300, 11), ippStsNoErr);
  EXPECT_EQ(x, y);
}

TEST(IppsFilterMedian, EvenMaskIsTakenOneSmallerWithAWarning) {
  const std::vector<double> x = Spectrum(100);
  std::vector<double> even(x.size());
  std::vector<double> odd(x.size());
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), even.data(), 100, 8), ippStsEvenMedianMaskSize);
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), odd.data(), 100, 7), ippStsNoErr);
  EXPECT_EQ(even, odd);
}

TEST(IppsFilterMedian, NanSortsAboveNumbersWithoutCorruptingLaterWindows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> x{1, nan, 2, 3, 4, 5, 6};
  std::vector<double> y(x.size());
  ASSERT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 7, 3), ippStsNoErr);
  EXPECT_EQ(y[1], 2.0);  // {1, NaN, 2}
  EXPECT_EQ(y[2], 3.0);  // {NaN, 2, 3}
  EXPECT_EQ(y[4], 4.0);  // the NaN has left the window
  EXPECT_EQ(y[5], 5.0);
}

TEST(IppsFilterMedian, BadArgumentsLeaveTheOutputAlone) {
  const std::vector<double> x{1, 2, 3};
  std::vector<double> y{7, 7, 7};
  EXPECT_EQ(ippsFilterMedian_64f(nullptr, y.data(), 3, 3), ippStsNullPtrErr);
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), nullptr, 3, 3), ippStsNullPtrErr);
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 0, 3), ippStsSizeErr);
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 3, 0), ippStsMaskSizeErr);
  EXPECT_EQ(ippsFilterMedian_64f(x.data(), y.data(), 3, -3), ippStsMaskSizeErr);
  EXPECT_EQ(y, (std::vector<double>{7, 7, 7}));
}

}  // namespace
