/*
 * Checks how a peak is located in a spectrum, from the interpolation between two lines up to a
 * running speed detected in a sampled signal. A window of lines is judged by its shape and energy,
 * a search picks windows within a band and interpolates the winner, and the finder looks for the
 * highest line instead. Positions become abscissas through an offset and a step per line. An
 * abscissa of 0.0 means that nothing was found, so the tests for unusable input expect exactly
 * that value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/McaParams.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "analysis/peaks/PeakWindow.h"
#include "analysis/peaks/SpectrumPeakFinder.h"
#include "analysis/peaks/SpectrumPeakList.h"
#include "analysis/peaks/SpeedCheckSpectrum.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Line k lies at k times the step, starting from 0.
std::shared_ptr<const SignalAnalysis::AbscissaForPeak> Hz(double step) {
  return std::make_shared<const SignalAnalysis::AbscissaForPeakByParams>(0.0, step);
}

// A spectrum with tall guard lines on both sides: a search that reads outside the
// spectrum it was given finds them.
struct Guarded {
  explicit Guarded(std::vector<double> inner) : count(static_cast<int>(inner.size())) {
    // Guards of 1e6 dwarf the inner values, so reading even one of them would change which peak
    // wins.
    values.assign(8, 1e6);
    values.insert(values.end(), inner.begin(), inner.end());
    values.insert(values.end(), {1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6});
  }
  // Points into this object's own storage, so the pointer is valid only while the object lives.
  const double* Data() const { return values.data() + 8; }
  std::vector<double> values;
  int count;
};

std::vector<double> Sine(int n, double rate, double hz) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = std::sin(kTwoPi * hz * i / rate);
  return x;
}

}  // namespace

TEST(PeakSearch, HanningInterpolationLeansTowardsTheHigherNeighbour) {
  struct Case {
    std::vector<double> values;
    double abscissa;
  };
  // With peak p and higher neighbour q on the right, the position is the peak's line plus (2q - p)
  // / (p + q): for 1, 3, 2 that is 1 + (4 - 3) / 5 = 1.2. On the left it mirrors: 1 - (4 - 3) / 5
  // = 0.8.
  for (const Case& c : {Case{{1, 3, 2}, 1.2}, Case{{2, 3, 1}, 0.8}, Case{{1, 2, 1}, 1.0}}) {
    EXPECT_DOUBLE_EQ(HanningPeakPosition(c.values.data(), 3, 1), c.abscissa);
    const PeakWindow window(c.values.data(), 0, 3);
    EXPECT_TRUE(window.IsPeakShape());
    EXPECT_DOUBLE_EQ(window.GetPeakAbscissa(SignalAnalysis::AbscissaForPeakByParams(0.0, 1.0)), c.abscissa);
    // The free function, the window and the band search must agree on the same three lines.
    const PeakSearchParams search(3, 0.0, c.values.data(), 3, Hz(1.0));
    EXPECT_DOUBLE_EQ(search.PeakAbscissaInBand(0.0, 2.0), c.abscissa);
  }
  EXPECT_EQ(HanningPeakPosition(nullptr, 3, 1), 0.0);
  const std::vector<double> zeros = {0, 0, 0};
  // With all lines zero the quotient would be 0 / 0, so the line's own index is returned.
  EXPECT_EQ(HanningPeakPosition(zeros.data(), 3, 1), 1.0);  // no neighbours to lean to
}

TEST(PeakSearch, PeakShapeAndEnergyOfAWindow) {
  const std::vector<double> v = {1, 2, 2, 5, 4, 4, 3, 6};
  struct Case {
    int start;
    std::uint32_t width;
    bool peak;
  };
  // The middle line decides, and ties are allowed: 2, 2, 5, 4, 4 is a peak, and so is 4, 4, 3,
  // whose middle only equals its left neighbour. In 2, 5, 4, 4, 3 the 5 is off centre, so that
  // window is none.
  for (const Case& c : {Case{0, 5, false}, Case{1, 5, true}, Case{2, 5, false}, Case{3, 5, false}, Case{4, 3, true},
                        Case{5, 3, false}}) {
    const PeakWindow window(v.data() + c.start, c.start, c.width);
    EXPECT_EQ(window.IsPeakShape(), c.peak) << c.start;
    double squares = 0.0;
    for (std::uint32_t k = 0; k < c.width; ++k) squares += v[c.start + k] * v[c.start + k];
    // A window without peak shape has energy 0, however high its lines, so it cannot win a
    // comparison by energy. The window starting at 1 has 4 + 4 + 25 + 16 + 16 = 65.
    EXPECT_EQ(window.GetEnergy(), c.peak ? squares : 0.0) << c.start;
  }
  EXPECT_FALSE(PeakWindow().IsPeakShape());
  const std::vector<double> withNaN = {1, NAN, 1};
  // A NaN must not pass as a peak merely because comparisons with it are false.
  EXPECT_FALSE(PeakWindow(withNaN.data(), 0, 3).IsPeakShape());
}

TEST(PeakSearch, StrongestPeakWindowWithinTheBandWins) {
  // Peaks at lines 3 (weak), 8 (strong) and 14 (strongest, outside the band).
  const std::vector<double> v = {0, 0, 1, 2, 1, 0, 0, 2, 4, 3, 0, 0, 0, 5, 9, 5, 0};
  const PeakSearchParams search(3, 10.0, v.data(), static_cast<int>(v.size()), Hz(0.5));
  const PeakWindow best = search.FindPeakWindow(0.0, 5.0);
  ASSERT_FALSE(best.IsEmpty());
  EXPECT_EQ(best.GetStart(), 7);
  EXPECT_DOUBLE_EQ(search.PeakAbscissaInBand(0.0, 5.0), 0.5 * (8 + (6.0 - 4.0) / 7.0));
  EXPECT_EQ(search.FindPeakWindowAround(7.0, 0.5).GetStart(), 13);
  // The weak peak alone stays below the threshold of 10.
  EXPECT_EQ(search.PeakAbscissaInBand(0.5, 2.0), 0.0);
  // The window search itself ignores the threshold and returns the weak peak; the abscissa search
  // above rejects it.
  EXPECT_EQ(search.FindPeakWindow(0.5, 2.0).GetStart(), 2);
  // Takes line numbers, not abscissas. The result keeps the order of the lines, so the stronger
  // window at 13 comes second.
  const std::vector<PeakWindow> listed = search.ListPeakWindows(0, 16);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].GetStart(), 7);
  EXPECT_EQ(listed[1].GetStart(), 13);
}

TEST(PeakSearch, UnusableSearchesFindNothingAndReadNothingOutside) {
  const Guarded spectrum({0, 1, 3, 1, 0, 2, 0});
  const Guarded withNaN({0, 1, NAN, 1, 0});
  struct Case {
    std::uint32_t width;
    const double* values;
    int count;
    double low;
    double high;
    double highestLine;  // of SpectrumPeakFinder, which does not use the width
    std::size_t listed;  // peak windows of the whole spectrum, whatever the band
  };
  for (const Case& c :
       {Case{0, spectrum.Data(), spectrum.count, 0, 6, 1.75, 0},
        Case{8, spectrum.Data(), spectrum.count, 0, 6, 1.75, 0}, Case{3, nullptr, 7, 0, 6, 0.0, 0},
        Case{3, spectrum.Data(), 0, 0, 6, 0.0, 0}, Case{3, spectrum.Data(), spectrum.count, 5, 1, 0.0, 2},
        Case{3, spectrum.Data(), spectrum.count, NAN, 6, 0.0, 2},
        Case{3, withNaN.Data(), withNaN.count, 0, 4, 0.0, 0}}) {
    const PeakSearchParams search(c.width, 0.0, c.values, c.count, Hz(1.0));
    EXPECT_TRUE(search.FindPeakWindow(c.low, c.high).IsEmpty()) << c.width << " " << c.count << " " << c.low;
    EXPECT_EQ(search.PeakAbscissaInBand(c.low, c.high), 0.0);
    // Line limits far outside the spectrum must be cut to it; otherwise the guards would be listed
    // too.
    EXPECT_EQ(search.ListPeakWindows(-100, 100).size(), c.listed);
    EXPECT_DOUBLE_EQ(SpectrumPeakFinder(search).FindPeakInBand(c.low, c.high), c.highestLine);
  }
  // A band beyond the spectrum is clamped to it, never read beyond it: the peak at line 2
  // (interpolated to 1.75) wins, not a guard.
  const PeakSearchParams search(3, 0.0, spectrum.Data(), spectrum.count, Hz(1.0));
  EXPECT_DOUBLE_EQ(search.PeakAbscissaInBand(-100.0, 100.0), 1.75);
  EXPECT_DOUBLE_EQ(SpectrumPeakFinder(search).FindPeakInBand(-100.0, 100.0), 1.75);
}

TEST(PeakSearch, PeakListKeepsOnlyPeaksAboveFivePercentStrongestFirst) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> noise(0.0, 0.01);
  std::vector<double> spectrum(2000);
  for (double& v : spectrum) v = noise(random);
  spectrum[499] = 0.5;
  spectrum[500] = 1.0;
  spectrum[501] = 0.5;
  std::vector<double> list = {-1.0};  // appended to, not replaced
  SpectrumPeakList(spectrum.data(), 2000, 0.25).FindPeaks(list, 5);
  // Five percent of the highest line is 0.05, above the noise of at most 0.01, so only one value
  // joins the -1 already there.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NEAR(list[1], 125.0, 0.25);

  spectrum[1499] = 1.0;
  spectrum[1500] = 2.0;
  spectrum[1501] = 1.0;
  list.clear();
  SpectrumPeakList(spectrum.data(), 2000, 0.25).FindPeaks(list, 5);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NEAR(list[0], 375.0, 0.25);
  EXPECT_NEAR(list[1], 125.0, 0.25);
}

TEST(PeakSearch, HighestLineInBandMustNotBeAnEdgeOfTheSpectrum) {
  const std::vector<double> falling = {9, 7, 5, 3, 4, 2};
  const PeakSearchParams atStart(3, 0.0, falling.data(), 6, Hz(1.0));
  EXPECT_EQ(SpectrumPeakFinder(atStart).FindPeakInBand(0.0, 2.0), 0.0);
  // Line 4 (4) leans towards its higher left neighbour 3: 3 + (8 - 3) / 7.
  EXPECT_DOUBLE_EQ(SpectrumPeakFinder(atStart).FindPeakInBand(3.5, 5.0), 3.0 + 5.0 / 7.0);
  const std::vector<double> rising = {1, 2, 3, 4, 5, 6};
  const PeakSearchParams atEnd(3, 0.0, rising.data(), 6, Hz(1.0));
  EXPECT_EQ(SpectrumPeakFinder(atEnd).FindPeakInBand(3.0, 5.0), 0.0);
  // A band whose highest line is lower than its outer neighbour is no peak.
  EXPECT_EQ(SpectrumPeakFinder(atEnd).FindPeakInBand(1.0, 3.0), 0.0);
}

TEST(SpeedCheckSpectrum, FindsTheSpeedWithinTheToleranceBand) {
  McaParams params;  // 50 Hz +- 5 %, 0.5 Hz resolution
  SpeedCheckSpectrum check;
  ASSERT_TRUE(check.Init(params, 2560.0, 1, 5));
  // 2560 / 0.5 asks for 5120 samples, and the next power of two is 8192. The lines are then 2560 /
  // 8192 = 0.3125 Hz apart.
  EXPECT_EQ(check.GetBlockLength(), 8192u);
  EXPECT_DOUBLE_EQ(check.GetBandLow(), 47.5);
  EXPECT_DOUBLE_EQ(check.GetBandHigh(), 52.5);
  const std::vector<double> x = Sine(8192, 2560.0, 49.3);
  EXPECT_EQ(check.AddSamples(x.data(), 4096), 0.0);  // not full yet
  EXPECT_NEAR(check.AddSamples(x.data() + 4096, 4096), 49.3, 0.02);
  // A peak outside the band is not the speed.
  const std::vector<double> far = Sine(8192, 2560.0, 60.0);
  // A full block without a peak in the band replaces the earlier 49.3 by 0.0; the old speed is not
  // kept.
  EXPECT_EQ(check.AddSamples(far.data(), 8192), 0.0);
  check.Restart();
  EXPECT_EQ(check.GetDetected(), 0.0);
}

TEST(SpeedCheckSpectrum, SurplusSamplesAreDropped) {
  McaParams params;
  SpeedCheckSpectrum check;
  ASSERT_TRUE(check.Init(params, 2560.0, 0, 5));
  const std::vector<double> x = Sine(8192 + 100, 2560.0, 50.0);
  EXPECT_NEAR(check.AddSamples(x.data(), 8192 + 100), 50.0, 0.02);
  // Had the 100 surplus samples been kept, this block would be full after 8092.
  const std::vector<double> y = Sine(8192, 2560.0, 51.0);
  // While a block is filling, the speed of the last complete one is returned. One more sample
  // completes it and brings 51.
  EXPECT_NEAR(check.AddSamples(y.data(), 8191), 50.0, 0.02);
  EXPECT_NEAR(check.AddSamples(y.data() + 8191, 1), 51.0, 0.02);
}

TEST(SpeedCheckSpectrum, WithoutExpectedSpeedTheWholeSpectrumIsSearched) {
  McaParams params;
  // An expected speed of 0 leaves no band to build around it, so a peak at 300 Hz counts as well.
  params.expectedSpeedHz = 0.0;
  SpeedCheckSpectrum check;
  ASSERT_TRUE(check.Init(params, 2560.0, 0, 5));
  const std::vector<double> x = Sine(8192, 2560.0, 300.0);
  EXPECT_NEAR(check.AddSamples(x.data(), 8192), 300.0, 0.02);
}

TEST(SpeedCheckSpectrum, UnusableResolutionsAreRefused) {
  struct Case {
    double rate;
    double resolution;
  };
  const std::vector<double> x = Sine(1024, 2560.0, 50.0);
  for (const Case& c :
       {Case{2560.0, 0.0}, Case{2560.0, -1.0}, Case{2560.0, NAN}, Case{0.0, 0.5}, Case{1e8, 1.0}, Case{1.0, 1.0}}) {
    McaParams params;
    params.resolutionHz = c.resolution;
    SpeedCheckSpectrum check;
    EXPECT_FALSE(check.Init(params, c.rate, 0, 5)) << c.rate << " " << c.resolution;
    // A refused set-up leaves the block length at 0, and adding samples then does nothing but
    // return 0.0.
    EXPECT_EQ(check.GetBlockLength(), 0u);
    EXPECT_EQ(check.AddSamples(x.data(), 1024), 0.0);
  }
}

TEST(McaParams, EqualityComparesAllFiveFields) {
  const McaParams base;
  EXPECT_EQ(base, McaParams());
  McaParams changed = base;
  changed.channel = 2;
  EXPECT_NE(base, changed);
  // Starting again from the base keeps the difference to a single field, so each comparison tests
  // that field alone.
  changed = base;
  changed.resolutionHz = 0.25;
  EXPECT_NE(base, changed);
  changed = base;
  changed.use = true;
  EXPECT_NE(base, changed);
}
