/*
 * Feeds made-up channel pairs with a known relation to the two averagers and compares the results
 * with values worked out by hand. For FrfCalc the path is Init, then AddBlock for each pair of
 * time blocks, then one of the Compute methods, which read the running sums without ending the
 * average. PhaseShiftAverager takes one pair of amplitudes and phases at a time and returns its
 * result from the same call. Both start a new average by themselves on the first input after the
 * target count is reached. The random generators have fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/averaging/LevelHelpers.h"
#include "analysis/spectra/FrfCalc.h"
#include "analysis/spectra/PhaseShiftAverager.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/WindowSetting.h"

namespace {

const double kNone = m7100::UndefinedValue();
constexpr std::uint32_t kN = 256;
// A real block of 256 samples has 129 distinct lines, from 0 Hz up to and including half the rate.
constexpr std::uint32_t kLines = kN / 2 + 1;

// The generator is taken by reference so that its state moves on: successive calls give
// independent blocks, which the averaging tests need.
std::vector<double> Noise(std::mt19937& random, std::uint32_t n, double sigma) {
  std::normal_distribution<double> normal(0.0, sigma);
  std::vector<double> x(n);
  for (double& v : x) v = normal(random);
  return x;
}

// b[i] = gain * a[i - delay], circularly, so that every line of a rectangular transform
// is exactly gain * e^(-2 pi i k delay / N).
std::vector<double> Delayed(const std::vector<double>& a, double gain, std::uint32_t delay) {
  std::vector<double> b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) b[(i + delay) % a.size()] = gain * a[i];
  return b;
}

m7100::WindowSetting Window(std::uint32_t kind) {
  m7100::WindowSetting setting;
  setting.kind = kind;
  return setting;
}

// The Compute methods write through bare pointers, so lines must be no smaller than the
// calculator's line count.
struct Results {
  explicit Results(std::uint32_t lines) : re(lines), im(lines), coherence(lines), amplitude(lines), phase(lines) {}
  std::vector<double> re, im, coherence, amplitude, phase;
};

using Compute = std::uint32_t (FrfCalc::*)(double*, double*, double*, double*, double*) const;

// Taking the method as a member pointer lets one loop run several estimators. The return value is
// the number of blocks in the average.
std::uint32_t ComputeInto(const FrfCalc& frf, Compute compute, Results& r) {
  return (frf.*compute)(r.re.data(), r.im.data(), r.coherence.data(), r.amplitude.data(), r.phase.data());
}

}  // namespace

// With equal channels the cross spectrum equals both auto spectra, so each estimator must give
// exactly 1 whatever the window. Noise is used because it puts power on every line, leaving no
// line to divide by almost nothing.
TEST(FrfCalc, IdenticalChannelsGiveUnitResponseOnEveryLineButDc) {
  std::mt19937 random(7);
  const m7100::WindowSetting hanning = Window(m7100::WindowSetting::kHanning);
  FrfCalc frf;
  ASSERT_TRUE(frf.Init(4, kN, kLines, &hanning, &hanning, 1.0 / 1024, 0));
  // Three blocks against a target of four: an unfinished average can be read, and the count
  // returned is 3.
  for (int block = 0; block < 3; ++block) {
    const std::vector<double> a = Noise(random, kN, 1.0);
    frf.AddBlock(a.data(), a.data());
  }
  for (Compute compute : {&FrfCalc::ComputeH1, &FrfCalc::ComputeH2, &FrfCalc::ComputeHv}) {
    Results r(kLines);
    EXPECT_EQ(ComputeInto(frf, compute, r), 3u);
    for (double* v : {&r.re[0], &r.im[0], &r.coherence[0], &r.amplitude[0], &r.phase[0]}) EXPECT_EQ(*v, 0.0);
    for (std::uint32_t i = 1; i < kLines; ++i) {
      EXPECT_NEAR(r.amplitude[i], 1.0, 1e-12) << i;
      EXPECT_NEAR(r.re[i], 1.0, 1e-12) << i;
      EXPECT_NEAR(r.im[i], 0.0, 1e-12) << i;
      EXPECT_NEAR(r.phase[i], 0.0, 1e-9) << i;
      EXPECT_NEAR(r.coherence[i], 1.0, 1e-12) << i;
    }
  }
}

TEST(FrfCalc, GainAndDelayShowAsAmplitudeAndLinearPhase) {
  std::mt19937 random(11);
  constexpr std::uint32_t kDelay = 3;
  const double rate = 1024.0;
  const m7100::WindowSetting rectangular = Window(m7100::WindowSetting::kRectangular);
  FrfCalc frf;
  ASSERT_TRUE(frf.Init(1, kN, kLines, &rectangular, nullptr, 1.0 / rate, 0));
  const std::vector<double> a = Noise(random, kN, 1.0);
  const std::vector<double> b = Delayed(a, 2.0, kDelay);
  frf.AddBlock(a.data(), b.data());
  Results h1(kLines);
  Results pas(kLines);
  std::vector<double> output(kLines);
  EXPECT_EQ(ComputeInto(frf, &FrfCalc::ComputeH1, h1), 1u);
  EXPECT_EQ(ComputeInto(frf, &FrfCalc::ComputeCross, pas), 1u);
  frf.GetOutputSpectrum(output.data());
  for (std::uint32_t k = 1; k < kLines; ++k) {
    const double f = k * rate / kN;
    const double expected = PhaseDegrees(std::cos(-360.0 * f * kDelay / rate * 0.017453292519943295),
                                         std::sin(-360.0 * f * kDelay / rate * 0.017453292519943295));
    EXPECT_NEAR(h1.amplitude[k], 2.0, 1e-9) << k;
    // The remainder takes out whole turns, so a line close to the wrap may come out near -180 on
    // one side and near 180 on the other and still agree.
    EXPECT_NEAR(std::remainder(h1.phase[k] - expected, 360.0), 0.0, 1e-7) << k;
    EXPECT_GT(h1.phase[k], -180.0);
    EXPECT_LE(h1.phase[k], 180.0);
    // The phase-assigned spectrum: the response's amplitude spectrum with the cross phase.
    EXPECT_DOUBLE_EQ(pas.amplitude[k], output[k]) << k;
    EXPECT_NEAR(pas.phase[k], h1.phase[k], 1e-12) << k;
    EXPECT_NEAR(pas.re[k], output[k] * std::cos(h1.phase[k] * 0.017453292519943295), 1e-9) << k;
  }
  EXPECT_EQ(pas.amplitude[0], 0.0);  // the DC line is zeroed before summing
  // Without noise every estimator gives the same response.
  Results h2(kLines);
  Results hv(kLines);
  ComputeInto(frf, &FrfCalc::ComputeH2, h2);
  ComputeInto(frf, &FrfCalc::ComputeHv, hv);
  for (std::uint32_t k = 1; k < kLines; ++k) {
    EXPECT_NEAR(h2.amplitude[k], 2.0, 1e-9) << k;
    EXPECT_NEAR(hv.amplitude[k], 2.0, 1e-9) << k;
    EXPECT_NEAR(hv.im[k], h1.im[k], 1e-9) << k;
  }
}

// Noise that is independent of the input averages out of the cross spectrum, so H1 stays near 2.
// H2 divides the whole response power by the cross spectrum: (4 + 0.49) / 2 = 2.245. The coherence
// is the ratio of the two, about 0.89.
TEST(FrfCalc, NoiseOnTheResponseKeepsH1AndRaisesH2) {
  std::mt19937 random(3);
  constexpr std::uint32_t kBlocks = 200;
  FrfCalc frf;
  // The target equals the number of blocks fed, so the average does not restart on the way and the
  // count returned is kBlocks.
  ASSERT_TRUE(frf.Init(kBlocks, kN, kLines, nullptr, nullptr, 1.0 / 1024, 0));
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    const std::vector<double> a = Noise(random, kN, 1.0);
    std::vector<double> b = Noise(random, kN, 0.7);
    for (std::uint32_t i = 0; i < kN; ++i) b[i] += 2.0 * a[i];
    frf.AddBlock(a.data(), b.data());
  }
  Results h1(kLines);
  Results h2(kLines);
  EXPECT_EQ(ComputeInto(frf, &FrfCalc::ComputeH1, h1), kBlocks);
  ComputeInto(frf, &FrfCalc::ComputeH2, h2);
  double meanH1 = 0.0;
  for (std::uint32_t k = 1; k < kLines; ++k) {
    // Single lines still scatter after 200 blocks, so the tight tolerance is put on the mean over
    // the 128 lines above DC.
    meanH1 += h1.amplitude[k] / (kLines - 1);
    EXPECT_GT(h2.amplitude[k], h1.amplitude[k]) << k;
    EXPECT_LT(h1.coherence[k], 1.0) << k;
    EXPECT_GT(h1.coherence[k], 0.5) << k;
  }
  EXPECT_NEAR(meanH1, 2.0, 0.02);
}

TEST(FrfCalc, AveragesRestartAfterTheTargetAndWhenAWindowChanges) {
  std::mt19937 random(5);
  m7100::WindowSetting windowA = Window(m7100::WindowSetting::kHanning);
  FrfCalc frf;
  ASSERT_TRUE(frf.Init(3, kN, kLines, &windowA, nullptr, 1.0 / 1024, 0));
  const std::vector<double> a = Noise(random, kN, 1.0);
  // The third block completes the average and can still be read; it is the fourth that starts
  // again at 1.
  const std::vector<std::uint32_t> expected = {1, 2, 3, 1, 2};
  for (std::uint32_t count : expected) {
    frf.UpdateWindows();
    frf.AddBlock(a.data(), a.data());
    EXPECT_EQ(frf.GetBlockCount(), count);
  }
  // The calculator keeps the pointer given to Init and sees this change through it, so a window
  // setting must outlive the calculator's use of it. UpdateWindows drops the average because
  // blocks weighted by different windows do not belong in one sum.
  windowA.kind = m7100::WindowSetting::kFlatTop;
  frf.UpdateWindows();
  frf.AddBlock(a.data(), a.data());
  EXPECT_EQ(frf.GetBlockCount(), 1u);
  frf.UpdateWindows();  // no change now
  frf.AddBlock(a.data(), a.data());
  EXPECT_EQ(frf.GetBlockCount(), 2u);
}

TEST(FrfCalc, BadSetUpIsClampedOrRefused) {
  FrfCalc frf;
  EXPECT_FALSE(frf.Init(std::nullopt, kN, kLines, nullptr, nullptr, 1.0 / 1024, 0));
  EXPECT_FALSE(frf.Init(4, 1, 1, nullptr, nullptr, 1.0 / 1024, 0));
  const std::vector<double> a(kN, 1.0);
  frf.AddBlock(a.data(), a.data());  // ignored, no arrays
  EXPECT_EQ(frf.GetBlockCount(), 0u);
  // A target of 0 is raised to 1 and 100000 lines are cut to the 129 that the block can give,
  // whereas an absent target or a block of one sample is refused.
  ASSERT_TRUE(frf.Init(0, kN, 100000, nullptr, nullptr, 1.0 / 1024, 0));
  EXPECT_EQ(frf.GetLineCount(), kLines);
  EXPECT_EQ(frf.GetTargetCount(), 1u);
}

TEST(PhaseShiftAverager, TargetOneGivesTheInstantaneousValuesUnwrapped) {
  PhaseShiftAverager averager;
  averager.Init(1);
  for (int add = 0; add < 3; ++add) {
    double ratio = 0.0, phase = 0.0, coherence = 0.0;
    averager.Add(1.0, 170.0, 2.0, -170.0, ratio, phase, coherence);
    EXPECT_DOUBLE_EQ(ratio, 2.0);
    // The phase is the second minus the first, -170 - 170 = -340, and is passed on without
    // wrapping as no averaging takes place.
    EXPECT_DOUBLE_EQ(phase, -340.0);
    EXPECT_EQ(coherence, 1.0);
  }
}

TEST(PhaseShiftAverager, AveragedPhaseIsWrappedAndTheFourthAddRestarts) {
  PhaseShiftAverager averager;
  averager.Init(3);
  // The first add of an average gives the plain difference, -340. From the second on the phase
  // comes from the summed cross terms and is wrapped to 20. The fourth add starts a new average,
  // so -340 returns.
  for (const double expected : {-340.0, 20.0, 20.0, -340.0}) {
    double ratio = 0.0, phase = 0.0, coherence = 0.0;
    averager.Add(1.0, 170.0, 2.0, -170.0, ratio, phase, coherence);
    EXPECT_NEAR(ratio, 2.0, 1e-12);
    EXPECT_NEAR(phase, expected, 1e-9);
    EXPECT_NEAR(coherence, 1.0, 1e-12);
  }
}

// The phase differences are 0 and 210 - 30 = 180 degrees at equal amplitudes, so the two cross
// terms cancel and leave no direction to take a phase from. All three results are then undefined,
// the ratio included, although each channel has amplitude.
TEST(PhaseShiftAverager, CancellingCrossTermsAndZeroAmplitudesGiveNoValue) {
  PhaseShiftAverager averager;
  averager.Init(2);
  double ratio = 0.0, phase = 0.0, coherence = 0.0;
  averager.Add(1.0, 30.0, 1.0, 30.0, ratio, phase, coherence);
  averager.Add(1.0, 30.0, 1.0, 210.0, ratio, phase, coherence);
  EXPECT_EQ(ratio, kNone);
  EXPECT_EQ(phase, kNone);
  EXPECT_EQ(coherence, kNone);
  // Channel 1 without amplitude has no ratio, in the instantaneous case too.
  averager.Init(1);
  averager.Add(0.0, 0.0, 1.0, 45.0, ratio, phase, coherence);
  EXPECT_EQ(ratio, kNone);
  EXPECT_EQ(phase, kNone);
  EXPECT_EQ(coherence, kNone);
}
