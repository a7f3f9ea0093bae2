#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/fft/AnglesCounting.h"
#include "analysis/orders/OrderTracker.h"
#include "analysis/orders/ShaftAngle.h"
#include "core/values/ValueFunctions.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Sample positions in the expectations depend on this rate: at 10 Hz one revolution takes 10000 /
// 10 = 1000 samples.
constexpr double kRate = 10000.0;

bool AnglesOn() { return true; }

// A shaft signal: its angle in revolutions at every sample, a pulse where a new
// revolution begins, and a sine of the given order.
struct Shaft {
  std::vector<double> samples;
  std::vector<bool> pulses;
};

template <typename Revolutions>
Shaft MakeShaft(std::size_t n, double order, double amplitude, Revolutions revolutionsAt) {
  Shaft shaft;
  // Starting below zero makes sample 0 a pulse when the shaft begins at 0 turns, since floor(0)
  // differs from floor(-1). Without it the first revolution would have no start.
  double previous = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double turns = revolutionsAt(i / kRate);
    shaft.samples.push_back(amplitude * std::sin(kTwoPi * order * turns));
    shaft.pulses.push_back(std::floor(turns) != std::floor(previous));
    previous = turns;
  }
  return shaft;
}

// Feeds sample by sample: the first pulse as the start flag, later ones as pulses.
// Returns the index of the first sample that reports `wanted`, or -1.
long Feed(OrderTracker& tracker, const Shaft& shaft, int wanted, std::size_t from = 0) {
  // Begins anew with each call, so the first pulse seen in a call is passed as a start flag.
  bool started = false;
  for (std::size_t i = from; i < shaft.samples.size(); ++i) {
    const bool pulse = shaft.pulses[i];
    const int status = tracker.AddBlock(&shaft.samples[i], 1, pulse && started, pulse && !started);
    started = started || pulse;
    // Stops at once, leaving later samples unfed, so the getters show the tracker as it was when
    // it reported this status.
    if (status == wanted) return static_cast<long>(i);
  }
  return -1;
}

double Magnitude(const Ipp64fc& z) { return std::hypot(z.re, z.im); }

}  // namespace

// A step of 2 pi / 20 is not exact in binary, so the fifth turn may complete at step 99 or 100;
// the count of turns must still be 5.
TEST(ShaftAngle, CompletesATurnAfterRateOverSpeedSteps) {
  ShaftAngle angle;
  angle.SetStep(1000.0, 50.0);  // 20 samples per turn
  int turns = 0;
  int lastTurnAt = 0;
  for (int i = 1; i <= 100; ++i) {
    if (angle.Advance()) {
      ++turns;
      lastTurnAt = i;
    }
  }
  EXPECT_EQ(turns, 5);
  EXPECT_GE(lastTurnAt, 99);
  EXPECT_LT(angle.GetAngle(), kTwoPi);
  angle.Reset();
  EXPECT_EQ(angle.GetAngle(), 0.0);
  // A rate of 0 must give a step of 0 and not the result of a division by zero.
  angle.SetStep(0.0, 50.0);
  EXPECT_EQ(angle.GetStep(), 0.0);
}

TEST(OrderTracker, ConstantPulsesGiveThePartsLineTable) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 1.0, true, nullptr);
  // 10 Hz: a pulse every 1000 samples; order 2 with amplitude 3.
  const Shaft shaft = MakeShaft(8000, 2.0, 3.0, [](double t) { return 10.0 * t; });
  // Slots 0 to 5 fill from the start at 0; the pulse at 6000 closes the last one.
  EXPECT_EQ(Feed(tracker, shaft, OrderTracker::kEvaluated), 6000);
  EXPECT_EQ(tracker.GetLines(), 400u);
  EXPECT_EQ(tracker.GetResampledLength(), 1024u);
  // The 1024 resampled points spread over 4 revolutions: 1024 / 4 = 256.
  EXPECT_EQ(tracker.GetSamplesPerRevolution(), 256u);
  EXPECT_DOUBLE_EQ(tracker.GetMeanSpeed(), 10.0);
  EXPECT_EQ(tracker.GetLastLine(), 399u);
  EXPECT_NEAR(Magnitude(tracker.GetOrder(8)), 3.0 / std::sqrt(2.0), 0.01 * 3.0 / std::sqrt(2.0));
  EXPECT_LT(Magnitude(tracker.GetOrder(20)), 0.01);
  // The order spectrum reads the same RMS value at line 2R.
  const std::vector<double>& spectrum = tracker.GetSpectrum();
  EXPECT_NEAR(std::hypot(spectrum[16], spectrum[17]), 3.0 / std::sqrt(2.0), 0.01 * 3.0 / std::sqrt(2.0));

  // 400 is the first line past the table. Lines outside it, negative ones too, give the undefined
  // value instead of a read out of bounds.
  const Ipp64fc none = tracker.GetOrder(400);
  EXPECT_EQ(none.re, m7100::UndefinedValue());
  EXPECT_EQ(none.im, m7100::UndefinedValue());
  EXPECT_EQ(tracker.GetOrder(-1).re, m7100::UndefinedValue());
}

TEST(OrderTracker, OrderAmplitudeHoldsWhileTheSpeedRamps) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 1.0, false, nullptr);
  // The speed rises evenly from 10 to 12 Hz over the six revolutions of a set:
  // turns(t) = 10 t + t^2 / T with T = 6 / 11 s.
  constexpr double kT = 6.0 / 11.0;
  // The speed is the derivative, 10 + 2 t / T, which reaches 12 Hz at t = T. By then the shaft has
  // made 10 T + T = 11 T = 6 turns.
  const Shaft shaft = MakeShaft(7000, 2.0, 1.0, [](double t) { return 10.0 * t + t * t / kT; });
  ASSERT_GT(Feed(tracker, shaft, OrderTracker::kEvaluated), 0);
  // Six revolutions in 6 / 11 s average 11 Hz.
  EXPECT_NEAR(tracker.GetMeanSpeed(), 11.0, 0.1);
  EXPECT_NEAR(Magnitude(tracker.GetOrder(8)), 1.0 / std::sqrt(2.0), 0.01 / std::sqrt(2.0));
}

TEST(OrderTracker, ThreeRevolutionsUseTheirOwnLengthTable) {
  OrderTracker tracker;
  tracker.Init(kRate, 1333.4, 3, 1.0, 0.0, 1.0, true, nullptr);
  const Shaft shaft = MakeShaft(6000, 1.0, 1.0, [](double t) { return 10.0 * t; });
  // A set spans two revolutions more than are analysed: 3 + 2 at 1000 samples each end at 5000, as
  // 4 + 2 end at 6000 in the test with four.
  EXPECT_EQ(Feed(tracker, shaft, OrderTracker::kEvaluated), 5000);
  EXPECT_EQ(tracker.GetResampledLength(), 1536u);
  EXPECT_EQ(tracker.GetLines(), 600u);
  EXPECT_EQ(tracker.GetSamplesPerRevolution(), 512u);
  EXPECT_EQ(tracker.GetLastLine(), 400u);
  EXPECT_NEAR(Magnitude(tracker.GetOrder(3)), 1.0 / std::sqrt(2.0), 0.01);
}

TEST(OrderTracker, RevolutionsOfTheShortestLengthAreTooFast) {
  struct Case {
    double period;
    int status;
  };
  // The shortest revolution is ceil(10000 / 1000) = 10 samples; it must have more.
  for (const Case& c : {Case{10.0, OrderTracker::kSpeedTooHigh}, Case{11.0, OrderTracker::kCollecting}}) {
    OrderTracker tracker;
    tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 1.0, false, nullptr);
    const double hz = kRate / c.period;
    // One sample more than the period, so that with a period of 10 the last sample, at index 10,
    // carries the pulse that closes the revolution.
    const Shaft shaft = MakeShaft(static_cast<std::size_t>(c.period) + 1, 1.0, 1.0, [hz](double t) { return hz * t; });
    int status = -1;
    bool started = false;
    for (std::size_t i = 0; i < shaft.samples.size(); ++i) {
      status = tracker.AddBlock(&shaft.samples[i], 1, shaft.pulses[i] && started, shaft.pulses[i] && !started);
      started = true;
    }
    // Only the status of the last sample is compared; earlier ones are overwritten in the loop.
    EXPECT_EQ(status, c.status) << c.period;
  }
}

TEST(OrderTracker, NoPulseWithinTheLongestRevolutionIsTooSlow) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 1.0, false, nullptr);
  EXPECT_EQ(tracker.GetLongestRevolution(), 10000u);  // no revolution slower than 1 Hz
  const double x = 0.0;
  EXPECT_EQ(tracker.AddBlock(&x, 1, false, true), OrderTracker::kCollecting);
  // Together with the start this makes 10000 samples, exactly the longest revolution, which is
  // still accepted. The next sample exceeds it.
  for (int i = 1; i < 10000; ++i) ASSERT_EQ(tracker.AddBlock(&x, 1, false, false), OrderTracker::kCollecting) << i;
  EXPECT_EQ(tracker.AddBlock(&x, 1, false, false), OrderTracker::kSpeedTooLow);
}

TEST(OrderTracker, OnlyTheFirstRevolutionStartsAtTheStartFlag) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 1.0, false, nullptr);
  const double x = 0.0;
  int evaluated = 0;
  // Start flags every 1000 samples and never a pulse: the set never completes.
  for (int i = 0; i < 9000; ++i) {
    const int status = tracker.AddBlock(&x, 1, false, i % 1000 == 0);
    evaluated += status == OrderTracker::kEvaluated;
  }
  EXPECT_EQ(evaluated, 0);
}

TEST(OrderTracker, ExternalSpeedCutsRevolutionsByAngleAndZeroStopsThem) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 1.0, 0.0, 0.5, false, nullptr);
  double speed = 10.0;
  // The tracker is given the address, and the later changes of speed take effect without another
  // call, so the variable must outlive the feeding.
  tracker.SetSpeedInput(&speed);
  const Shaft shaft = MakeShaft(30000, 2.0, 1.0, [](double t) { return 10.0 * t; });
  // Indexed directly by status, which requires the returned values to lie within 0 to 3.
  int statuses[4] = {};
  // The first revolution starts when the angle first completes a turn, at about 1000.
  for (std::size_t i = 0; i < 8000; ++i) ++statuses[tracker.AddBlock(&shaft.samples[i], 1, false, false)];
  EXPECT_TRUE(tracker.UsesExternalSpeed());
  // Starting at about 1000, six revolutions of 1000 samples end near 7000, inside the 8000 samples
  // fed.
  EXPECT_EQ(statuses[OrderTracker::kEvaluated], 1);
  EXPECT_NEAR(tracker.GetMeanSpeed(), 10.0, 0.01);
  EXPECT_NEAR(Magnitude(tracker.GetOrder(8)), 1.0 / std::sqrt(2.0), 0.01);

  speed = 0.0;
  int evaluatedWhileStopped = 0;
  for (std::size_t i = 8000; i < 20000; ++i) {
    evaluatedWhileStopped += tracker.AddBlock(&shaft.samples[i], 1, false, false) == OrderTracker::kEvaluated;
  }
  EXPECT_EQ(evaluatedWhileStopped, 0);
  speed = 10.0;
  int evaluatedAgain = 0;
  // 10000 samples at 10 Hz are ten revolutions, enough for a set of six wherever the tracker takes
  // up counting again.
  for (std::size_t i = 20000; i < 30000; ++i) {
    evaluatedAgain += tracker.AddBlock(&shaft.samples[i], 1, false, false) == OrderTracker::kEvaluated;
  }
  EXPECT_GE(evaluatedAgain, 1);
}

TEST(OrderTracker, FixedSpeedAndAngleCountingNegateNothingButTheImaginaryPart) {
  OrderTracker tracker;
  tracker.Init(kRate, 1000.0, 4, 2.0, 10.0, 1.0, false, nullptr);
  // A fixed speed of 10 Hz counts as external although no speed input was set, and revolutions are
  // cut without pulses.
  EXPECT_TRUE(tracker.UsesExternalSpeed());
  const Shaft shaft = MakeShaft(8000, 2.0, 1.0, [](double t) { return 10.0 * t; });
  int evaluated = 0;
  for (std::size_t i = 0; i < shaft.samples.size(); ++i) {
    evaluated += tracker.AddBlock(&shaft.samples[i], 1, false, false) == OrderTracker::kEvaluated;
  }
  ASSERT_EQ(evaluated, 1);
  const Ipp64fc off = tracker.GetOrder(8);
  EXPECT_NEAR(Magnitude(off), 2.0 / std::sqrt(2.0), 0.02);  // the scale doubles the signal
  pm::SetAnglesCountingReader(AnglesOn);
  // No samples are fed between the two reads, so the sign change happens when the order is read
  // and not during evaluation.
  const Ipp64fc on = tracker.GetOrder(8);
  // Put back before the comparisons, so that the setting does not leak into later tests even if
  // one of them fails.
  pm::SetAnglesCountingReader(nullptr);
  EXPECT_EQ(on.re, off.re);
  EXPECT_EQ(on.im, -off.im);
}

TEST(OrderTracker, UnusableSetUpIsInert) {
  struct Case {
    double rate;
    double maxFrequency;
    std::uint32_t revolutions;
  };
  const double x = 1.0;
  for (const Case& c : {Case{kRate, 1000.0, 0}, Case{kRate, 0.0, 4}, Case{kRate, -5.0, 4}, Case{0.0, 1000.0, 4},
                        Case{-1.0, 1000.0, 4}, Case{NAN, 1000.0, 4}}) {
    OrderTracker tracker;
    // The fixed speed of 10 Hz is usable in itself, so the status comes from the rate, frequency
    // limit or revolution count of the case.
    tracker.Init(c.rate, c.maxFrequency, c.revolutions, 1.0, 10.0, 1.0, true, nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tracker.AddBlock(&x, 1, true, true), OrderTracker::kSpeedTooLow) << c.rate << " " << c.revolutions;
    }
    EXPECT_EQ(tracker.GetOrder(0).re, m7100::UndefinedValue());
  }
}
