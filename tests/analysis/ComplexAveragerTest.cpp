/*
 * Runs two averagers of spectrum lines on small hand-worked inputs. ComplexAverager takes one line
 * per Add and writes back the amplitude and phase averaged so far; NextBlock closes a block and
 * starts the average again once the target is reached. PhaseAverager takes whole arrays, counts a
 * spectrum per call without a separate step, and writes degrees. Their Init calls order the
 * arguments differently: line count then target for the first, target then line count for the
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/averaging/ComplexAverager.h"
#include "analysis/averaging/PhaseAverager.h"
#include "core/values/ValueFunctions.h"
#include "platform/dsp/ipps.h"

namespace {

// The tests compare this marker with EXPECT_EQ, which works only because it equals itself, so it
// cannot be NaN.
const double kNone = m7100::UndefinedValue();

}  // namespace

TEST(ComplexAverager, OppositePhasesSuppressThePhaseButKeepTheRms) {
  ComplexAverager averager;
  averager.Init(1, 4, 0.5, std::nullopt, false);
  double amplitude = 0.0;
  double phase = 0.0;
  averager.Add(0, 0.0, 2.0, amplitude, phase);
  EXPECT_DOUBLE_EQ(amplitude, 2.0);
  EXPECT_DOUBLE_EQ(phase, 90.0);
  averager.NextBlock();
  averager.Add(0, 0.0, -2.0, amplitude, phase);
  // The vectors 2i and -2i cancel, but the mean of their squares does not: sqrt((4 + 4) / 2) = 2.
  // With no direction left, the phase becomes the no-value marker.
  EXPECT_DOUBLE_EQ(amplitude, 2.0);
  EXPECT_EQ(phase, kNone);
}

TEST(ComplexAverager, CoherentBlocksGiveRmsAndPhase) {
  ComplexAverager averager;
  averager.Init(1, 4, 0.9, 0, true);
  double amplitude = 0.0;
  double phase = 0.0;
  averager.Add(0, 3.0, 0.0, amplitude, phase);
  averager.NextBlock();
  averager.Add(0, 1.0, 0.0, amplitude, phase);
  // sqrt((9 + 1) / 2), the RMS of 3 and 1; their plain mean would be 2.
  EXPECT_DOUBLE_EQ(amplitude, std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(phase, 0.0);
  EXPECT_EQ(averager.GetMinimum(), (std::vector<double>{1.0}));
  EXPECT_EQ(averager.GetMaximum(), (std::vector<double>{3.0}));
}

TEST(ComplexAverager, MaximumModeKeepsTheLargestAmplitude) {
  ComplexAverager averager;
  averager.Init(1, 4, 0.0, 1, false);
  double amplitude = 0.0;
  double phase = 0.0;
  for (double re : {2.0, 5.0, 1.0}) {
    averager.Add(0, re, 0.0, amplitude, phase);
    averager.NextBlock();
  }
  // The peak has to survive the smaller last block; an RMS would give sqrt(30 / 3), about 3.16.
  EXPECT_DOUBLE_EQ(amplitude, 5.0);
}

TEST(ComplexAverager, NoValueInputMarksTheLineForTheRestOfTheRun) {
  ComplexAverager averager;
  averager.Init(2, 5, 0.0, std::nullopt, true);
  double amplitude = 0.0;
  double phase = 0.0;
  averager.Add(0, 1.0, 0.0, amplitude, phase);
  averager.Add(1, 1.0, 0.0, amplitude, phase);
  averager.NextBlock();
  averager.Add(0, kNone, 0.0, amplitude, phase);
  EXPECT_EQ(amplitude, kNone);
  averager.Add(1, 1.0, 0.0, amplitude, phase);
  averager.NextBlock();
  averager.Add(0, 1.0, 0.0, amplitude, phase);
  EXPECT_EQ(amplitude, kNone);
  EXPECT_EQ(phase, kNone);
  EXPECT_EQ(averager.GetMinimum()[0], kNone);
  EXPECT_EQ(averager.GetMaximum()[0], kNone);
  averager.Add(1, 1.0, 0.0, amplitude, phase);
  EXPECT_DOUBLE_EQ(amplitude, 1.0);
  EXPECT_DOUBLE_EQ(phase, 0.0);
  EXPECT_EQ(averager.GetMinimum()[1], 1.0);
}

TEST(ComplexAverager, RestartsAtTheTargetAndIgnoresLinesBeyond) {
  ComplexAverager averager;
  averager.Init(1, 2, 0.0, std::nullopt, false);
  double amplitude = 0.0;
  double phase = 0.0;
  averager.Add(0, 1.0, 0.0, amplitude, phase);
  averager.NextBlock();
  averager.Add(0, 7.0, 0.0, amplitude, phase);
  EXPECT_DOUBLE_EQ(amplitude, 5.0);  // sqrt((1 + 49) / 2)
  averager.NextBlock();
  EXPECT_EQ(averager.GetBlockNumber(), 1);
  averager.Add(0, 3.0, 0.0, amplitude, phase);
  // Sums carried over the restart would give sqrt((1 + 49 + 9) / 3), about 4.43.
  EXPECT_DOUBLE_EQ(amplitude, 3.0);

  // With one line, index 1 is out of range; the preset values show that Add leaves both outputs
  // unwritten.
  amplitude = phase = -1.0;
  averager.Add(1, 3.0, 0.0, amplitude, phase);
  EXPECT_EQ(amplitude, -1.0);
  EXPECT_EQ(phase, -1.0);
}

TEST(PhaseAverager, SumsUntilTheTargetThenStartsAgain) {
  PhaseAverager averager;
  averager.Init(2, 1);
  double out = 0.0;
  const double one = 1.0;
  const double zero = 0.0;
  const double minusOne = -1.0;
  averager.Add(&one, &zero, &out, 1);
  EXPECT_NEAR(out, 0.0, 1e-12);
  averager.Add(&zero, &one, &out, 1);
  EXPECT_NEAR(out, 45.0, 1e-12);
  averager.Add(&minusOne, &zero, &out, 1);  // sums zeroed first
  // Had the earlier sums stayed, they would now be 0 + 1i and give 90 degrees.
  EXPECT_NEAR(out, 180.0, 1e-12);
  EXPECT_EQ(averager.GetCount(), 1);
}

TEST(PhaseAverager, ComplexAndTwoSidedSpectra) {
  PhaseAverager averager;
  averager.Init(1, 2);
  const Ipp64fc z[2] = {{0.0, 1.0}, {-1.0, 0.0}};
  double out[2] = {0.0, 0.0};
  averager.AddComplex(z, out, 2);
  EXPECT_NEAR(out[0], 90.0, 1e-12);
  EXPECT_NEAR(out[1], 180.0, 1e-12);

  PhaseAverager full;
  full.alwaysAccumulate = true;
  full.restartAtTarget = false;
  full.Init(1, 5);
  const double upperRe[2] = {1.0, 0.0};
  const double upperIm[2] = {0.0, 1.0};
  const double lowerRe[2] = {0.0, -1.0};  // lines 0 and 1
  const double lowerIm[2] = {-1.0, 0.0};
  double phases[5] = {9.0, 9.0, 9.0, 9.0, 9.0};
  // The last two arguments are the index of the zero line and the lines per half. Lower values
  // fill the lines just below index 2 in ascending order, upper ones start at index 3.
  full.AddFullSpectrum(upperRe, upperIm, lowerRe, lowerIm, phases, 2, 2);
  EXPECT_NEAR(phases[0], -90.0, 1e-12);
  EXPECT_NEAR(phases[1], 180.0, 1e-12);
  EXPECT_NEAR(phases[2], 0.0, 1e-12);  // the zero line is never added to
  EXPECT_NEAR(phases[3], 0.0, 1e-12);
  EXPECT_NEAR(phases[4], 90.0, 1e-12);
  // Lines that fall outside the line count are skipped.
  full.AddFullSpectrum(upperRe, upperIm, lowerRe, lowerIm, phases, 4, 2);
  EXPECT_NEAR(phases[4], 90.0, 1e-12);
}

// Without accumulation only the lines given are converted: the zero line and the lines
// beyond the halves keep what the caller holds there, spectrum after spectrum, instead of
// being scaled to degrees again each time (which turned no-value markers into infinity).
TEST(PhaseAverager, TwoSidedSpectrumWithoutSumsLeavesTheOtherLinesAlone) {
  PhaseAverager averager;
  averager.Init(1, 7);
  const double upperRe[1] = {0.0};
  const double upperIm[1] = {2.0};
  const double lowerRe[1] = {-3.0};
  const double lowerIm[1] = {0.0};
  const double none = m7100::UndefinedValue();
  double phases[7] = {none, none, none, 9.0, none, none, none};
  for (int spectrum = 0; spectrum < 3; ++spectrum) {
    averager.AddFullSpectrum(upperRe, upperIm, lowerRe, lowerIm, phases, 3, 1);
    EXPECT_NEAR(phases[2], 180.0, 1e-12);
    EXPECT_NEAR(phases[4], 90.0, 1e-12);
    EXPECT_EQ(phases[3], 9.0);
    for (int line : {0, 1, 5, 6}) EXPECT_EQ(phases[line], none) << line;
  }
  EXPECT_EQ(averager.GetCount(), 1);  // a target of 1 starts again at every spectrum
}
