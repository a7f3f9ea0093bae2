#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/pulses/BlockCycleCounter.h"
#include "analysis/pulses/ByteDelayLine.h"
#include "analysis/pulses/EveryNth.h"
#include "analysis/pulses/PeakEnvelope.h"
#include "analysis/pulses/PulseSpeedMeter.h"
#include "analysis/pulses/ThresholdCrossing.h"

namespace {

std::vector<int> CrossingPositions(ThresholdCrossing& crossing, const std::vector<double>& values) {
  std::vector<int> positions;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (crossing.Process(values[i])) positions.push_back(static_cast<int>(i) + 1);
  }
  return positions;
}

// Feeds the samples from..to-1 of a stream with a pulse every `period` samples (the
// first at sample 0); returns the number of new values.
int FeedPulses(PulseSpeedMeter& meter, int from, int to, int period) {
  int newValues = 0;
  for (int i = from; i < to; ++i) {
    bool fresh = false;
    meter.Process(i % period == 0, fresh);
    newValues += fresh;
  }
  return newValues;
}

}  // namespace

TEST(ThresholdCrossing, ImmediateRearmHysteresisAndFalling) {
  ThresholdCrossing crossing;
  crossing.Init(0.5);
  EXPECT_EQ(CrossingPositions(crossing, {0, 1, 0, 1}), (std::vector<int>{2, 4}));

  crossing.InitHysteresis(0.5, 0.2);
  EXPECT_EQ(CrossingPositions(crossing, {0, 1, 0.4, 1, 0.2, 1}), (std::vector<int>{2, 6}));

  crossing.Init(-0.5);  // negative level: falling crossings
  EXPECT_EQ(CrossingPositions(crossing, {0, -1, 0, 1, -0.5}), (std::vector<int>{2, 5}));

  crossing.InitEdge(0.5, true);
  EXPECT_EQ(CrossingPositions(crossing, {1, 0, 1, 0.5}), (std::vector<int>{2, 4}));

  crossing.InitHysteresis(-0.5, 0.2);  // falling, re-armed above -0.3
  EXPECT_EQ(CrossingPositions(crossing, {0, -1, -0.4, -1, -0.2, -1}), (std::vector<int>{2, 6}));
}

TEST(ThresholdCrossing, RearmAndSetHysteresis) {
  ThresholdCrossing crossing;
  crossing.InitHysteresis(0.5, 0.2);
  EXPECT_EQ(CrossingPositions(crossing, {0, 1}), (std::vector<int>{2}));
  EXPECT_FALSE(crossing.IsArmed());
  crossing.Rearm();
  // Re-armed with the last value at the level: a value at the level is no crossing.
  EXPECT_EQ(CrossingPositions(crossing, {0.5, 0.4, 0.6}), (std::vector<int>{3}));
  crossing.Init(0.5);
  crossing.SetHysteresis(0.4);
  EXPECT_EQ(CrossingPositions(crossing, {0, 1, 0.2, 1, 0, 1}), (std::vector<int>{2, 6}));
}

TEST(PulseSpeedMeter, MeanOfTwoIntervalsAndSpeed) {
  PulseSpeedMeter meter;
  EXPECT_EQ(meter.Init(1000.0, 2.0, 1.0, 2, 3), 500u);
  EXPECT_EQ(FeedPulses(meter, 0, 101, 100), 1);  // pulses at 0 and 100: one interval
  EXPECT_DOUBLE_EQ(meter.GetPulseFrequency(), 10.0);
  EXPECT_EQ(FeedPulses(meter, 101, 201, 100), 1);
  EXPECT_DOUBLE_EQ(meter.GetPulseFrequency(), 10.0);
  EXPECT_DOUBLE_EQ(meter.GetSpeed(), 5.0);
  EXPECT_TRUE(meter.changed);
}

TEST(PulseSpeedMeter, EarlyPulseIsAGlitch) {
  PulseSpeedMeter meter;
  meter.Init(1000.0, 1.0, 1.0, 2, 3);
  FeedPulses(meter, 0, 101, 100);
  ASSERT_DOUBLE_EQ(meter.GetPulseFrequency(), 10.0);
  bool fresh = false;
  for (int i = 1; i < 30; ++i) meter.Process(false, fresh);
  meter.Process(true, fresh);  // 30 samples after the last pulse: 30 * 2 < 100
  EXPECT_FALSE(fresh);
  EXPECT_DOUBLE_EQ(meter.GetPulseFrequency(), 10.0);
  for (int i = 1; i < 70; ++i) meter.Process(false, fresh);
  meter.Process(true, fresh);  // 100 samples after the genuine pulse
  EXPECT_TRUE(fresh);
  EXPECT_DOUBLE_EQ(meter.GetPulseFrequency(), 10.0);
}

TEST(PulseSpeedMeter, BurstOfGlitchesResetsAndTimeOutStopsTheSpeed) {
  PulseSpeedMeter meter;
  meter.Init(1000.0, 1.0, 2.0, 10, 2);  // time-out 500 samples
  FeedPulses(meter, 0, 101, 100);
  bool fresh = false;
  meter.Process(true, fresh);
  meter.Process(true, fresh);  // second rejected pulse in a row
  EXPECT_EQ(meter.GetPulseFrequency(), 0.0);

  meter.Init(1000.0, 1.0, 2.0, 2, 3);
  FeedPulses(meter, 0, 101, 100);
  int timeouts = 0;
  for (int i = 0; i < 500; ++i) timeouts += meter.Process(false, fresh);
  EXPECT_EQ(timeouts, 0);
  EXPECT_EQ(meter.GetSpeed(), 10.0);
  timeouts += meter.Process(false, fresh);  // 501 samples since the pulse exceed 500
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(meter.GetSpeed(), 0.0);
}

TEST(PulseSpeedMeter, UnusableSettingsNeverTimeOutAndGiveNoSpeed) {
  PulseSpeedMeter meter;
  EXPECT_EQ(meter.Init(1000.0, 0.0, 0.0, 2, 3), 0u);
  bool fresh = false;
  for (int i = 0; i < 10000; ++i) EXPECT_FALSE(meter.Process(false, fresh));
  FeedPulses(meter, 0, 201, 100);
  EXPECT_EQ(meter.GetSpeed(), 0.0);
}

// Quiet stretches taken at once (what the frame decoder does between tacho pulses) leave the meter exactly where
// single steps leave it: the same speed after every sample, the time-out striking on the same sample, and the
// same answers to the pulses that follow. Each case brings two meters into one state by the same pulses.
TEST(PulseSpeedMeter, QuietStretchesTakenAtOnceEqualSingleSteps) {
  struct Case {
    const char* what;
    double leastFrequency;   // with 1000 Hz and 1 pulse per revolution: the time-out is 1000 / this samples
    std::vector<int> pulses;  // positions of the pulses before the quiet stretch
    int quiet;                // samples of the quiet stretch after the last position
    std::uint32_t mostRejected = 3;
  };
  const Case cases[] = {
      {"no pulse yet, times out inside", 10.0, {}, 250},
      {"no pulse yet, ends before the time-out", 10.0, {}, 60},
      {"no pulse yet, ends on the time-out", 10.0, {}, 100},
      {"running, times out inside", 10.0, {0, 40, 80}, 300},
      {"running, stays below the time-out", 10.0, {0, 40, 80}, 70},
      {"running, the stretch ends one past the time-out", 10.0, {0, 40, 80}, 101},
      {"timed out long ago", 10.0, {0, 40}, 5000},
      {"glitch pulses carry the count onto the time-out", 10.0, {0, 95, 135, 175, 195}, 40, 10},
      {"a burst of glitches resets", 10.0, {0, 50, 100, 101, 102, 103}, 300},
      {"no time-out at all", 0.0, {0, 40, 80}, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PulseSpeedMeter single;
    PulseSpeedMeter runs;
    for (PulseSpeedMeter* m : {&single, &runs}) m->Init(1000.0, 1.0, c.leastFrequency, 2, c.mostRejected);
    const int end = c.pulses.empty() ? 0 : c.pulses.back() + 1;
    for (int i = 0; i < end; ++i) {
      const bool pulse = std::find(c.pulses.begin(), c.pulses.end(), i) != c.pulses.end();
      bool fresh = false;
      single.Process(pulse, fresh);
      runs.Process(pulse, fresh);
    }
    std::vector<double> stepped;
    for (int i = 0; i < c.quiet; ++i) {
      bool fresh = false;
      single.Process(false, fresh);
      stepped.push_back(single.GetSpeed());
    }
    std::vector<double> taken;
    int strikes = 0;
    while (static_cast<int>(taken.size()) < c.quiet) {
      const std::uint32_t calm = runs.PassQuiet(static_cast<std::uint32_t>(c.quiet - static_cast<int>(taken.size())));
      taken.insert(taken.end(), calm, runs.GetSpeed());
      if (static_cast<int>(taken.size()) < c.quiet) {
        bool fresh = false;
        runs.Process(false, fresh);
        taken.push_back(runs.GetSpeed());
        ++strikes;
      }
    }
    EXPECT_EQ(taken, stepped);
    EXPECT_EQ(runs.changed, single.changed);
    // At most one sample is left to Process: the one that strikes.
    EXPECT_LE(strikes, 1);
    // Pulses after the stretch find both meters in the same state.
    std::vector<double> after[2];
    for (int k = 0; k < 2; ++k) {
      PulseSpeedMeter& m = k == 0 ? single : runs;
      for (int i = 0; i < 200; ++i) {
        bool fresh = false;
        m.Process(i % 30 == 7, fresh);
        after[k].push_back(m.GetSpeed() + (fresh ? 1e6 : 0.0));
      }
    }
    EXPECT_EQ(after[0], after[1]);
  }
}

TEST(PeakEnvelope, FollowsPeaksAndDecays) {
  PeakEnvelope envelope;
  envelope.Init(1000.0);
  std::vector<double> samples = {1.0, 0.0, 2.0, 0.0};
  envelope.ProcessInPlace(samples.data(), 4);
  const double decay = std::exp(-212.7659574468085 / 1000.0);
  EXPECT_EQ(samples[0], 1.0);
  EXPECT_DOUBLE_EQ(samples[1], decay);
  EXPECT_EQ(samples[2], 2.0);
  EXPECT_DOUBLE_EQ(samples[3], 2.0 * decay);
  // After 4.7 ms the envelope has fallen to 1/e.
  envelope.Init(100000.0);
  envelope.Next(1.0);
  for (int i = 0; i < 470; ++i) envelope.Next(0.0);
  EXPECT_NEAR(envelope.GetValue(), std::exp(-1.0), 1e-9);
}

TEST(EveryNth, PassesEveryThirdEvent) {
  EveryNth every;
  every.Init(3);
  std::vector<int> passed;
  for (int i = 1; i <= 7; ++i) {
    every.Step(false);  // no event: never passes and does not count
    EXPECT_FALSE(every.flag);
    if (every.Step(true)) passed.push_back(i);
  }
  EXPECT_EQ(passed, (std::vector<int>{3, 6}));
}

TEST(ByteDelayLine, DelaysByTheGivenCount) {
  ByteDelayLine line;
  ASSERT_TRUE(line.Init(2));
  std::vector<int> out;
  for (std::uint8_t b : {1, 2, 3, 4}) {
    std::uint8_t o = 99;
    line.Push(b, o);
    out.push_back(o);
  }
  EXPECT_EQ(out, (std::vector<int>{0, 0, 1, 2}));
  line.Clear();
  std::uint8_t o = 99;
  line.Push(7, o);
  EXPECT_EQ(o, 0);

  ASSERT_TRUE(line.Init(0));
  line.Push(5, o);
  EXPECT_EQ(o, 5);
}

TEST(BlockCycleCounter, CountsCycles) {
  BlockCycleCounter counter;
  EXPECT_TRUE(counter.Setup(3, 2));
  counter.Init();
  EXPECT_TRUE(counter.flag);
  std::vector<bool> flags;
  for (int i = 0; i < 7; ++i) {
    counter.Update();
    flags.push_back(counter.flag);
  }
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true, false, false, true, false}));
  EXPECT_EQ(counter.completed, 2u);
  EXPECT_EQ(counter.total, 4u);
  EXPECT_EQ(counter.count, 1u);
}

// One step over a run of positions lands where as many updates do, and the flags and totals it predicts over the
// run are the ones the updates show, from any point of a cycle.
TEST(BlockCycleCounter, AStepOverARunEqualsItsUpdates) {
  struct Case {
    std::uint32_t numerator, denominator, before, run;
  };
  const Case cases[] = {{1, 1, 0, 5}, {1, 1, 3, 1}, {3, 2, 0, 7}, {3, 2, 1, 7}, {3, 2, 2, 1},
                        {4, 1, 5, 13}, {8, 3, 11, 64}, {5, 1, 0, 4}, {0, 1, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " after " << c.before << " run " << c.run);
    BlockCycleCounter stepped;
    stepped.Setup(c.numerator, c.denominator);
    stepped.Init();
    for (std::uint32_t i = 0; i < c.before; ++i) stepped.Update();
    BlockCycleCounter walked = stepped;
    // The flagged positions of the run (the present one first) and the total at each.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> totals;
    for (std::uint32_t p = 0; p < c.run; ++p) {
      if (p > 0) walked.Update();
      if (walked.flag) {
        offsets.push_back(p);
        totals.push_back(walked.total);
      }
    }
    walked.Update();
    ASSERT_EQ(stepped.FlagsOver(c.run), offsets.size());
    for (std::uint32_t n = 1; n <= offsets.size(); ++n) {
      EXPECT_EQ(stepped.PositionsThrough(n), offsets[n - 1] + 1) << n;
      EXPECT_EQ(stepped.TotalAt(n), totals[n - 1]) << n;
    }
    stepped.Advance(c.run);
    EXPECT_EQ(stepped.count, walked.count);
    EXPECT_EQ(stepped.total, walked.total);
    EXPECT_EQ(stepped.completed, walked.completed);
    EXPECT_EQ(stepped.flag, walked.flag);
  }
}
