// The speed sources: pulses on an AC channel (glitches, time-out, hysteresis, block copies), the spectral peak
// of an AC channel, a DC channel, a fixed value, another cell and the self-detection kinds; the shaft angle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FilterTestHelpers.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/orders/ShaftAngle.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "analysis/speed/SpeedSourceAcSignal.h"
#include "analysis/speed/SpeedSourceAcSpectrum.h"
#include "analysis/speed/SpeedSourceDc.h"
#include "analysis/speed/SpeedSourceNoSpeed.h"
#include "analysis/speed/SpeedSourceOtherCell.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "analysis/speed/SpeedSourceValue.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/dsp/ipps.h"

using namespace SignalAnalysis;

namespace {

constexpr int kSlowRate = 2500;  // too slow for the low-pass: the pulses are seen as they are

// All AC sensors get the same sensitivity, so a test may pick its channel freely. minSpeed sets
// how long a speed outlives its last pulse.
RecordingSetup BoardSetup(int rate, float sensitivity = 100.0f, double minSpeed = 0.5) {
  RecordingSetup setup;
  setup.channels.sampleRate = rate;
  for (AcSensor& sensor : setup.acSensors) sensor.sensitivity = sensitivity;
  setup.tachoSensor.minSpeed = minSpeed;
  return setup;
}

// low everywhere but high at the given samples: each of them is one rising crossing of 0.
std::vector<double> PulseTrain(int length, const std::vector<int>& at, double high = 1.0, double low = -1.0) {
  // The positions must lie in 0 .. length - 1. Two neighbouring positions would merge into one
  // pulse, as the signal has to fall to low in between.
  std::vector<double> x(static_cast<std::size_t>(length), low);
  for (int i : at) x[static_cast<std::size_t>(i)] = high;
  return x;
}

// Every(10, 250, 8) gives 10, 260, ... 1760: the last position is first + (count - 1) * period,
// which must stay below the length of the train.
std::vector<int> Every(int first, int period, int count) {
  std::vector<int> at;
  for (int k = 0; k < count; ++k) at.push_back(first + k * period);
  return at;
}

std::unique_ptr<SpeedSourceAcSignal> PulseSource(int rate, float sensitivity = 100.0f, double minSpeed = 0.5) {
  m7100::SpeedSourceAcSignalParam params;
  params.channel = 5;  // board 1, channel 1
  auto source = std::make_unique<SpeedSourceAcSignal>(params, 4);
  source->Setup(BoardSetup(rate, sensitivity, minSpeed));
  return source;
}

// Receives a fill and starts from values that no source gives, -7 and 0xAA, so a place that
// FillBlock skips shows up in the checks.
struct Block {
  explicit Block(unsigned count) : speeds(count, -7.0), pulses(count, 0xAA) {}
  std::vector<double> speeds;
  std::vector<std::uint8_t> pulses;
  bool valid = false;
  void Fill(SpeedSource& source, bool withPulses) {
    // If a source left the flag alone, it would show the opposite of the previous result.
    valid = !valid;  // must be written
    source.FillBlock(withPulses, speeds.data(), pulses.data(), static_cast<unsigned>(speeds.size()), valid);
  }
  // Compares exactly: a source with one speed for the whole block must write the very same number
  // everywhere.
  bool AllSpeeds(double v) const {
    for (double s : speeds)
      if (s != v) return false;
    return true;
  }
  bool NoPulses() const {
    for (std::uint8_t p : pulses)
      if (p != 0) return false;
    return true;
  }
};

class SpeedSources : public ::testing::Test {
 protected:
  // The folder has to be known before a source is set up, because the pulse source takes its
  // low-pass from the coefficients there.
  SpeedSources() { SetFilterCoefFolder(pm::test::CommittedCoefFolder()); }
};

}  // namespace

// ---- pulses on an AC channel

TEST_F(SpeedSources, PulsesOfATenHertzSineReadTenHertzThroughTheLowPass) {
  auto source = PulseSource(65536);
  EXPECT_TRUE(source->HasFilter());
  EXPECT_EQ(source->GetChannel(), 1);
  pm::test::SineSource sine;
  sine.frequency = 10.0;
  std::vector<double> block(8192);
  int pulses = 0;
  Block out(8192);
  // 24 blocks of 8192 samples are 196608, three times the rate of 65536.
  for (int b = 0; b < 24; ++b) {  // 3 s
    sine.Fill(block.data(), 8192);
    source->AddSamples(block.data(), 8192);
    out.Fill(*source, true);
    EXPECT_TRUE(out.valid);
    // A flag is 1 at an accepted period and 0 elsewhere, so the sum counts the periods.
    for (std::uint8_t p : out.pulses) pulses += p;
  }
  EXPECT_NEAR(source->GetSpeed(8191), 10.0, 0.002);
  EXPECT_DOUBLE_EQ(out.speeds[8191], source->GetSpeed(8191));
  // 30 rising crossings in 3 s; the first only arms the meter.
  EXPECT_GE(pulses, 28);
  EXPECT_LE(pulses, 29);
  // The width is half the block maximum, about 1 for this sine. A block lasts 1/8 s, longer than
  // the 0.1 s of a period, so each one contains a crest.
  EXPECT_NEAR(source->GetHysteresisWidth(), 0.5, 0.05);
}

TEST_F(SpeedSources, GlitchesAreIgnoredUntilTheTenthInARow) {
  struct Case {
    int glitches;
    double speedAfterGlitches;
    double speedAtNextPulse;
    double speedAtPulseAfter;
  };
  // A crossing too soon after the one before is skipped and counted. Nine leave the speed and the
  // start of the running period alone; the tenth sets the speed to 0, and the meter has to be
  // armed again.
  for (const Case& c : {Case{0, 10.0, 10.0, 10.0}, Case{9, 10.0, 10.0, 10.0}, Case{10, 0.0, 0.0, 10.0}}) {
    SCOPED_TRACE(c.glitches);
    auto source = PulseSource(kSlowRate);
    EXPECT_FALSE(source->HasFilter());
    // Pulses every 250 samples (10 Hz); the last regular one at 1000, glitches 10 samples apart after it
    // (sooner than 1/8 of 250 after the previous crossing), then pulses at 1250 and 1500.
    std::vector<int> at = Every(0, 250, 5);
    // The distance counts from the previous crossing, glitches included: the fourth, at 1040, is
    // 40 samples after 1000 but only 10 after 1030, so it is a glitch too.
    for (int g = 1; g <= c.glitches; ++g) at.push_back(1000 + 10 * g);
    at.push_back(1250);
    at.push_back(1500);
    const std::vector<double> x = PulseTrain(1600, at);
    source->AddSamples(x.data(), 1600);
    EXPECT_DOUBLE_EQ(source->GetSpeed(999), 10.0);
    EXPECT_DOUBLE_EQ(source->GetSpeed(1200), c.speedAfterGlitches);
    // After nine glitches the pulse at 1250 is 160 samples past the last one (1090), more than
    // 31.25, so it counts. Its period runs from 1000, 250 samples or 10 Hz. After ten it only arms
    // the meter.
    EXPECT_DOUBLE_EQ(source->GetSpeed(1250), c.speedAtNextPulse);
    // In the case of ten glitches this is the first full period after the new start, 1500 - 1250 =
    // 250 samples.
    EXPECT_DOUBLE_EQ(source->GetSpeed(1500), c.speedAtPulseAfter);
    Block out(1600);
    out.Fill(*source, true);
    // Flags only where a period was accepted: never at a glitch.
    for (int g = 1; g <= c.glitches; ++g) EXPECT_EQ(out.pulses[1000 + 10 * g], 0);
    EXPECT_EQ(out.pulses[0], 0);    // no crossing: the detector starts at the level
    EXPECT_EQ(out.pulses[250], 0);  // arms the meter
    EXPECT_EQ(out.pulses[500], 1);
    EXPECT_EQ(out.pulses[1250], c.glitches < 10 ? 1 : 0);
    EXPECT_EQ(out.pulses[1500], 1);
  }
}

TEST_F(SpeedSources, SpeedTimesOutAfterRateOverMinimumSpeedSamples) {
  // 2500 samples per second over 0.5 Hz is 5000 samples, the longest period that still counts as
  // turning.
  auto source = PulseSource(kSlowRate, 100.0f, 0.5);  // time-out 5000 samples
  const std::vector<double> x = PulseTrain(8000, Every(0, 250, 4));
  source->AddSamples(x.data(), 8000);
  EXPECT_DOUBLE_EQ(source->GetSpeed(750), 10.0);
  // The last crossing is at 750 and the limit is inclusive: 5000 samples later the speed still
  // holds, one sample more and it is 0.
  EXPECT_DOUBLE_EQ(source->GetSpeed(750 + 5000), 10.0);
  EXPECT_DOUBLE_EQ(source->GetSpeed(750 + 5001), 0.0);
  EXPECT_DOUBLE_EQ(source->GetSpeed(7999), 0.0);
}

TEST_F(SpeedSources, HysteresisFollowsHalfTheBlockMaximumOutsideItsRange) {
  auto source = PulseSource(kSlowRate, 20.0f);  // minimum width 1/20
  EXPECT_DOUBLE_EQ(source->GetMinimumWidth(), 0.05);
  // Before the first block the width is larger than 0.9 times the maximum of an ordinary block, so
  // the first one sets it.
  EXPECT_EQ(source->GetHysteresisWidth(), std::numeric_limits<double>::max());
  struct Case {
    double maximum;
    double width;
  };
  // 1 -> 0.5; 0.8 and 2 keep 0.5 (inside [0.1 m, 0.9 m]); 10 -> 5; 0 and below -> the minimum width, which
  // 0.3 and 0.06 keep.
  for (const Case& c : {Case{1.0, 0.5}, Case{0.8, 0.5}, Case{2.0, 0.5}, Case{10.0, 5.0}, Case{0.0, 0.05},
                        Case{0.3, 0.05}, Case{1.0, 0.5}, Case{-2.0, 0.05}, Case{0.06, 0.05}}) {
    // The source is shared by all cases, so each starts from the width the previous one left and
    // their order matters. The second 1.0 gives 0.5 because 0.05 lies below 0.1 * 1.0.
    SCOPED_TRACE(c.maximum);
    // The rest of the block lies 1 below both 0 and the wanted maximum, so sample 50 alone decides
    // it: -3 around a maximum of -2, -1 around a maximum of 10.
    std::vector<double> x(100, std::min(c.maximum, 0.0) - 1.0);
    x[50] = c.maximum;
    source->AddSamples(x.data(), 100);
    EXPECT_DOUBLE_EQ(source->GetHysteresisWidth(), c.width);
  }
}

TEST_F(SpeedSources, AfterASetupTheDetectorRearmsAtOnceUntilTheWidthMoves) {
  // Pulses between -0.2 and 1: the signal never falls below -0.5, so with a hysteresis of 0.5 only the
  // first crossing counts.
  const std::vector<double> shallow = PulseTrain(2000, Every(10, 250, 8), 1.0, -0.2);
  // Falls to -1 between the pulses, below -0.5, so each pulse is a crossing of its own.
  const std::vector<double> deep = PulseTrain(2000, Every(10, 250, 8));

  auto fresh = PulseSource(kSlowRate);
  fresh->AddSamples(shallow.data(), 2000);
  EXPECT_DOUBLE_EQ(fresh->GetHysteresisWidth(), 0.5);
  // The crossing at 10 arms the meter, but the floor of -0.2 does not re-arm the detector, so no
  // second crossing ends a period.
  EXPECT_DOUBLE_EQ(fresh->GetSpeed(1999), 0.0);

  auto kept = PulseSource(kSlowRate);
  kept->AddSamples(deep.data(), 2000);
  EXPECT_DOUBLE_EQ(kept->GetSpeed(1999), 10.0);
  // The set-up keeps the width but not the wait for -0.5. As a maximum of 1 leaves the width at
  // 0.5, inside 0.1 .. 0.9, the shallow block does not bring that wait back.
  kept->Setup(BoardSetup(kSlowRate));
  EXPECT_DOUBLE_EQ(kept->GetHysteresisWidth(), 0.5);
  kept->AddSamples(shallow.data(), 2000);
  EXPECT_DOUBLE_EQ(kept->GetSpeed(1999), 10.0);  // re-armed at once
  // A maximum of 10 moves the width to 5: from then on the detector waits for -5.
  const std::vector<double> tall = PulseTrain(2000, Every(10, 250, 8), 10.0, -0.2);
  // For a maximum of 10 the range is 1 .. 9, and 0.5 lies outside it, so the width moves to 10 /
  // 2.
  kept->AddSamples(tall.data(), 2000);
  EXPECT_DOUBLE_EQ(kept->GetHysteresisWidth(), 5.0);
  Block out(2000);
  out.Fill(*kept, true);
  int pulses = 0;
  for (std::uint8_t p : out.pulses) pulses += p;
  // The crossing at 10 ends the period begun at 1760 of the block before: 240 + 10 = 250 samples.
  // The floor of -0.2 never reaches -5, so the seven later pulses do not count.
  EXPECT_EQ(pulses, 1);
  EXPECT_EQ(out.pulses[10], 1);
}

TEST_F(SpeedSources, PulseBlocksAreCopiedByTheFillRules) {
  auto source = PulseSource(kSlowRate);
  Block before(8);
  before.Fill(*source, true);
  EXPECT_FALSE(before.valid);
  EXPECT_TRUE(before.AllSpeeds(0.0));
  EXPECT_TRUE(before.NoPulses());
  EXPECT_EQ(source->GetSpeed(0), 0.0);

  // 501 stored samples; the crossing at 250 arms the meter, the one at 500 (the last sample) is accepted.
  const std::vector<double> x = PulseTrain(501, Every(0, 250, 3));
  source->AddSamples(x.data(), 501);
  // Reading a single speed past the end gives 0, whereas a longer fill repeats the last one, as
  // the cases below show.
  EXPECT_EQ(source->GetSpeed(501), 0.0);  // past the block
  struct Case {
    unsigned count;
    bool withPulses;
  };
  // The counts ask for more than is stored, exactly that much, and less. With 300 the fill takes
  // the first 300 samples and never sees the pulse at 500.
  for (const Case& c : {Case{600, true}, Case{600, false}, Case{501, true}, Case{300, true}, Case{300, false}}) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.withPulses);
    Block out(c.count);
    out.Fill(*source, c.withPulses);
    EXPECT_TRUE(out.valid);
    for (unsigned i = 0; i < c.count; ++i) {
      // Places past the stored samples repeat the last one with its flag: in a fill of 600, places
      // 500 to 599 all show 10 Hz and a flag of 1.
      const unsigned stored = i < 501 ? i : 500;
      ASSERT_EQ(out.speeds[i], source->GetSpeed(stored)) << i;
      const std::uint8_t flag = stored == 500 ? 1 : 0;
      // Without pulses the flags are still written, as 0, over the 0xAA the block starts with.
      ASSERT_EQ(out.pulses[i], c.withPulses ? flag : 0) << i;
    }
  }
  EXPECT_DOUBLE_EQ(source->GetSpeed(500), 10.0);
  // A speed is known only once its period has ended, so the sample before the second crossing
  // still has 0.
  EXPECT_DOUBLE_EQ(source->GetSpeed(499), 0.0);

  // An empty block stores no speeds.
  source->AddSamples(x.data(), 0);
  Block after(4);
  after.Fill(*source, true);
  EXPECT_FALSE(after.valid);
  EXPECT_TRUE(after.AllSpeeds(0.0));
  EXPECT_TRUE(after.NoPulses());
}

TEST_F(SpeedSources, AnUnusablePulseSetupIsLoggedAndGivesNoSpeed) {
  struct Case {
    int rate;
    float sensitivity;
    std::uint32_t channel;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Four sensitivities that are not finite and above zero, a rate of 0, and channel 6, which stays
  // 6 with 8 channels per board. Each spoils the set-up on its own.
  for (const Case& c : {Case{kSlowRate, 0.0f, 0}, Case{kSlowRate, -5.0f, 0}, Case{kSlowRate, nan, 0},
                        Case{kSlowRate, inf, 0}, Case{0, 100.0f, 0}, Case{kSlowRate, 100.0f, 6}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.sensitivity << " " << c.channel);
    pm::test::MainLogCapture log;
    m7100::SpeedSourceAcSignalParam params;
    params.channel = c.channel;
    SpeedSourceAcSignal source(params, 8);
    source.Setup(BoardSetup(c.rate, c.sensitivity));
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind with position 0 tests only whether the line starts with this text; what follows
    // depends on the case.
    EXPECT_EQ(log.Lines()[0].rfind("Error while initializing AcToSpeed: channel = ", 0), 0u) << log.Lines()[0];
    const std::vector<double> x = PulseTrain(1000, Every(0, 250, 4));
    // After a failed set-up the source must still take blocks and fills. These pulses would read
    // 10 Hz at 750 if the set-up had worked.
    source.AddSamples(x.data(), 1000);
    Block out(1000);
    out.Fill(source, true);
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.AllSpeeds(0.0));
    EXPECT_TRUE(out.NoPulses());
    EXPECT_EQ(source.GetSpeed(750), 0.0);
  }
}

// ---- the spectral peak of an AC channel

namespace {

std::unique_ptr<SpeedSourceAcSpectrum> SpectrumSource(int rate, double minPeakRms = 0.1) {
  m7100::SpeedSourceAcSpectrumParam params;
  params.channel = 2;
  params.minSpeed = 5.0;
  params.maxSpeed = 100.0;
  params.minPeakRms = minPeakRms;
  auto source = std::make_unique<SpeedSourceAcSpectrum>(params, 4, 5);
  source->Setup(BoardSetup(rate));
  return source;
}

}  // namespace

TEST_F(SpeedSources, SpectralPeakReadsAfterEachFullSecond) {
  for (int rate : {65536, 196608}) {
    SCOPED_TRACE(rate);
    auto source = SpectrumSource(rate);
    // A frame is one second long, so the lines of its spectrum are 1 Hz apart. The 24.7 Hz found
    // below lies between two of them.
    EXPECT_EQ(source->GetFrameLength(), rate);
    pm::test::SineSource sine;
    sine.frequency = 24.7;
    sine.rate = rate;
    // Seven blocks leave the frame an eighth short, so there is no speed yet; the eighth block
    // completes it.
    const int length = rate / 8;
    std::vector<double> block(static_cast<std::size_t>(length));
    Block out(16);
    for (int b = 0; b < 7; ++b) {
      sine.Fill(block.data(), length);
      source->AddSamples(block.data(), static_cast<unsigned>(length));
    }
    out.Fill(*source, true);
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.AllSpeeds(0.0));
    EXPECT_TRUE(out.NoPulses());
    sine.Fill(block.data(), length);
    source->AddSamples(block.data(), static_cast<unsigned>(length));
    out.Fill(*source, true);
    EXPECT_TRUE(out.valid);
    EXPECT_NEAR(out.speeds[0], 24.7, 0.05);
    EXPECT_TRUE(out.AllSpeeds(out.speeds[0]));
    EXPECT_TRUE(out.NoPulses());
    // The spectral speed holds for the whole block, so the index plays no part.
    EXPECT_EQ(source->GetSpeed(12345), out.speeds[0]);
  }
}

TEST_F(SpeedSources, SpectralPeakBelowTheThresholdIsZeroButValid) {
  auto source = SpectrumSource(65536, 2.0);  // energy needed: 4; a unit sine's peak holds about 0.4
  pm::test::SineSource sine;
  sine.frequency = 24.7;
  std::vector<double> frame(65536);
  sine.Fill(frame.data(), 65536);
  source->AddSamples(frame.data(), 65536);
  // Valid means that a frame has been evaluated, not that a peak was found.
  EXPECT_TRUE(source->IsValid());
  EXPECT_EQ(source->GetSpeed(0), 0.0);
  // The same frame with a tenth of the threshold is found.
  auto low = SpectrumSource(65536, 0.2);
  // The energy needed is now 0.2 * 0.2 = 0.04, well below the 0.4 of the peak.
  low->AddSamples(frame.data(), 65536);
  EXPECT_NEAR(low->GetSpeed(0), 24.7, 0.05);
}

TEST_F(SpeedSources, SpectralFramesDropWhatDoesNotFitAndKeepTheSpeedAcrossSetups) {
  auto source = SpectrumSource(65536);
  pm::test::SineSource first;
  first.frequency = 24.7;
  std::vector<double> x(65536);
  first.Fill(x.data(), 65436);
  source->AddSamples(x.data(), 65436);
  first.Fill(x.data(), 8192);
  source->AddSamples(x.data(), 8192);  // 100 fit; the tail is lost
  EXPECT_NEAR(source->GetSpeed(0), 24.7, 0.05);

  source->Setup(BoardSetup(65536));
  // A new set-up does not take back the last result; it stays readable until another frame is
  // full.
  EXPECT_TRUE(source->IsValid());
  EXPECT_NEAR(source->GetSpeed(0), 24.7, 0.05);

  pm::test::SineSource second;
  second.frequency = 40.0;
  second.Fill(x.data(), 65536);
  // The new frame starts empty, so 65535 samples leave it one short and the old speed stays. The
  // single sample below completes it.
  source->AddSamples(x.data(), 65535);
  EXPECT_NEAR(source->GetSpeed(0), 24.7, 0.05);
  source->AddSamples(x.data() + 65535, 1);
  EXPECT_NEAR(source->GetSpeed(0), 40.0, 0.05);
}

TEST_F(SpeedSources, SpectralPeakOfABandIsTheSearchOverTheWholeSpectrum) {
  // Several peaks over noise; the source evaluates only the lines its band needs.
  constexpr int kRate = 8192;
  // A fixed seed gives the same noise on each run.
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::vector<double> x(kRate);
  // Pairs of frequency in Hz and amplitude. The frequencies lie off the whole-hertz lines, and the
  // highest is close to the end of the spectrum at 4096 Hz.
  const double peaks[][2] = {{12.3, 0.5}, {24.7, 1.0}, {61.2, 0.8}, {3000.4, 0.3}, {4090.3, 0.4}, {2.7, 0.6}};
  for (int i = 0; i < kRate; ++i) {
    x[i] = noise(random);
    for (const auto& p : peaks) x[i] += p[1] * std::sin(2.0 * pm::test::kPi * p[0] * i / kRate);
  }
  // The whole spectrum, from the same building blocks.
  std::vector<double> windowed = x;
  TimeWindow window;
  window.InitHanning(kRate);
  window.ApplyInPlace(windowed.data(), kRate);
  RealFft transform;
  // 8192 real samples give 4097 complex lines from 0 to 4096 Hz, stored as pairs of doubles, hence
  // 8194 places.
  std::vector<double> lines(kRate + 2);
  ASSERT_TRUE(transform.Transform(windowed.data(), lines.data(), kRate));
  const int count = (kRate + 2) / 2;
  std::vector<double> magnitudes(count);
  ippsMagnitude_64fc(reinterpret_cast<const Ipp64fc*>(lines.data()), magnitudes.data(), count);
  // 0.01 is the square of the minPeakRms of 0.1 used below, as the search compares energies. The
  // abscissa starts at 0 with a step of 1, so line i is i Hz.
  const PeakSearchParams whole(5, 0.01, magnitudes.data(), count,
                               std::make_shared<const AbscissaForPeakByParams>(0.0, 1.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();
  // The highest peak inside the limits wins: 60 to 4000 holds 61.2 and 3000.4 and gives 61.2. 12.4
  // to 61.1 just misses the peaks on both sides, and 20 to 24.6 stops short of 24.7. Reversed or
  // NaN limits give 0.
  struct Band {
    double low, high, speed;  // speed: about what the search finds, 0 for none
  };
  for (const Band& band :
       {Band{5, 100, 24.7}, Band{0, huge, 24.7}, Band{24.5, 24.9, 24.7}, Band{20, 24.6, 0}, Band{12.4, 61.1, 24.7},
        Band{60, 4000, 61.2}, Band{2990, 3001, 3000.4}, Band{4085, 5000, 4090.3}, Band{4090, huge, 4090.3},
        Band{-10, 3, 2.7}, Band{0, 2.5, 0}, Band{30, 20, 0}, Band{nan, 100, 0}, Band{0, nan, 0}}) {
    SCOPED_TRACE(testing::Message() << band.low << " " << band.high);
    m7100::SpeedSourceAcSpectrumParam params;
    params.minSpeed = band.low;
    params.maxSpeed = band.high;
    params.minPeakRms = 0.1;
    SpeedSourceAcSpectrum source(params, 4, 5);
    source.Setup(BoardSetup(kRate));
    source.AddSamples(x.data(), kRate);
    // Compared exactly: working out only part of the lines must not change a single bit of the
    // result.
    EXPECT_EQ(source.GetSpeed(0), whole.PeakAbscissaInBand(band.low, band.high));
    EXPECT_NEAR(source.GetSpeed(0), band.speed, 0.05);
  }
}

TEST_F(SpeedSources, AnUnusableSpectrumRateIsLoggedAndNeverGivesASpeed) {
  for (int rate : {0, -65536, SpeedSourceAcSpectrum::kLongestFrame + 1}) {
    SCOPED_TRACE(rate);
    pm::test::MainLogCapture log;
    auto source = SpectrumSource(rate);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Error while initializing AcSpectrumToSpeed: sample rate = " + std::to_string(rate));
    std::vector<double> x(4096, 1.0);
    // 81920 samples would fill a frame of 65536, so the missing speed comes from the rejected rate
    // and not from too little data.
    for (int b = 0; b < 20; ++b) source->AddSamples(x.data(), 4096);
    EXPECT_FALSE(source->IsValid());
    EXPECT_EQ(source->GetSpeed(0), 0.0);
  }
}

// ---- a DC channel

namespace {

// Only the given channel gets the unit, sensitivity and offset, so a source that reads another
// sensor would miss the expected speed.
RecordingSetup DcSetup(int channel, m7100::Unit unit, float sensitivity, float offset, double minSpeed = 0.5) {
  RecordingSetup setup = BoardSetup(65536, 100.0f, minSpeed);
  DcSensor& sensor = setup.dcSensors[channel];
  sensor.unit = unit;
  sensor.sensitivity = sensitivity;
  sensor.offset = offset;
  return setup;
}

}  // namespace

TEST_F(SpeedSources, DcValuesBecomeSpeedsInHertz) {
  // Worked through: (2440 - 40) / 4 = 600 rpm, and 600 / 60 = 10 Hz. 29 rpm is 0.483 Hz, below the
  // limit, so 0; 30 rpm is exactly 0.5 Hz and counts. A negative speed gives 0, not its magnitude.
  struct Case {
    m7100::Unit unit;
    float sensitivity;
    float offset;
    double value;
    double speed;
  };
  // speed = (value - offset) / sensitivity in the sensor's unit, then in Hz; below 0.5 Hz none.
  for (const Case& c : {Case{m7100::kUnitHz, 2.0f, 1.0f, 21.0, 10.0}, Case{m7100::kUnitRpm, 1.0f, 0.0f, 600.0, 10.0},
                        Case{m7100::kUnitRpm, 4.0f, 40.0f, 2440.0, 10.0}, Case{m7100::kUnitCpm, 1.0f, 0.0f, 1800.0, 30.0},
                        Case{m7100::kUnitRpm, 1.0f, 0.0f, 29.0, 0.0}, Case{m7100::kUnitRpm, 1.0f, 0.0f, 30.0, 0.5},
                        Case{m7100::kUnitHz, 1.0f, 0.0f, -20.0, 0.0},
                        Case{m7100::kUnitHz, 1.0f, 0.0f, std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
    SCOPED_TRACE(c.value);
    pm::test::MainLogCapture log;
    m7100::SpeedSourceDcParam params;
    params.channel = 7;
    SpeedSourceDc source(params, 4);
    // Channel 7 with 4 channels per board is channel 3 of the second board, the sensor that is set
    // up below.
    EXPECT_EQ(source.GetChannel(), 3);
    Block out(5);
    out.Fill(source, true);
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.AllSpeeds(0.0));
    source.InitFactor(DcSetup(3, c.unit, c.sensitivity, c.offset));
    source.SetDcValue(c.value);
    out.Fill(source, true);
    // A value that is too slow, negative or NaN still makes the fill valid, with speed 0.
    EXPECT_TRUE(out.valid);
    EXPECT_NEAR(out.speeds[0], c.speed, 1e-12);
    EXPECT_TRUE(out.AllSpeeds(out.speeds[0]));
    EXPECT_TRUE(out.NoPulses());
    EXPECT_EQ(source.GetSpeed(99), out.speeds[0]);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(SpeedSources, DcChannelWithoutSpeedUnitCountsAsHertzAndIsLogged) {
  pm::test::MainLogCapture log;
  m7100::SpeedSourceDcParam params;
  SpeedSourceDc source(params, 4);
  source.InitFactor(DcSetup(0, m7100::kUnitMillivolt, 4.0f, 0.0f));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Error while initializing DcToSpeed: no speed unit (UnitId = 12)");
  // 1 / 4, with no conversion for the unit: 40 mV read as 10 Hz.
  EXPECT_DOUBLE_EQ(source.GetFactor(), 0.25);
  source.SetDcValue(40.0);
  EXPECT_DOUBLE_EQ(source.GetSpeed(0), 10.0);
}

TEST_F(SpeedSources, DcChannelPastTheBoardThrows) {
  pm::test::MainLogCapture log;
  m7100::SpeedSourceDcParam params;
  params.channel = 4;
  EXPECT_NO_THROW(SpeedSourceDc(params, 4));  // board 1, channel 0
  try {
    // With 8 channels per board, channel 4 stays 4, which the constructor refuses; with 4 per
    // board it became 0.
    SpeedSourceDc source(params, 8);
    FAIL() << "no error";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.GetText(), L"Error while initializing DcToSpeed: channel = 4");
  }
  // The error is logged as well as thrown, and the successful construction above added no line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "Error while initializing DcToSpeed: channel = 4");
}

TEST_F(SpeedSources, DcSensitivityThatIsNoNumberAboveZeroGivesNoSpeed) {
  for (float sensitivity : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(sensitivity);
    pm::test::MainLogCapture log;
    m7100::SpeedSourceDcParam params;
    params.channel = 1;
    SpeedSourceDc source(params, 4);
    source.SetDcValue(100.0);  // before the set-up: factor 1
    EXPECT_DOUBLE_EQ(source.GetSpeed(0), 100.0);
    source.InitFactor(DcSetup(1, m7100::kUnitHz, sensitivity, 0.0f));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Error while initializing DcToSpeed: channel = 1, sensitivity = ", 0), 0u);
    source.SetDcValue(100.0);
    Block out(3);
    out.Fill(source, false);
    // The speed of 100 from before the set-up is gone too. Unlike a speed that is too low, an
    // unusable sensitivity makes the fill invalid.
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.AllSpeeds(0.0));
    // Dividing by a sensitivity of 0 or NaN must not leave an infinite or NaN factor behind.
    EXPECT_TRUE(std::isfinite(source.GetFactor()));
  }
}

TEST_F(SpeedSources, DcSpeedIsKeptAcrossSetups) {
  m7100::SpeedSourceDcParam params;
  SpeedSourceDc source(params, 4);
  source.InitFactor(DcSetup(0, m7100::kUnitHz, 1.0f, 0.0f));
  source.SetDcValue(12.0);
  source.InitFactor(DcSetup(0, m7100::kUnitHz, 2.0f, 0.0f));
  EXPECT_TRUE(source.IsValid());
  // The new sensitivity works on the next value only: the stored 12 Hz stays until 12.0 is set
  // again and gives 12 / 2 = 6.
  EXPECT_DOUBLE_EQ(source.GetSpeed(0), 12.0);
  source.SetDcValue(12.0);
  EXPECT_DOUBLE_EQ(source.GetSpeed(0), 6.0);
}

// ---- fixed, none, another cell

namespace {

// Stands in for the buffer of the followed cell and records how it is used: the depth of the lock,
// the number of header reads, and whether a read ever came at a depth other than 1.
class FakeBuffer : public FollowedBuffer {
 public:
  void Lock() override { ++depth; }
  void Unlock() override { --depth; }
  const MeasHeader& GetHeader() const override {
    // Once set, the flag stays set, so one check at the end covers all reads.
    readUnlocked = readUnlocked || depth != 1;
    ++reads;
    return header;
  }
  MeasHeader header;
  int depth = 0;
  mutable int reads = 0;
  mutable bool readUnlocked = false;
};

}  // namespace

TEST_F(SpeedSources, OtherCellGivesTheHeaderSpeedTimesTheGearUnderTheBuffersLock) {
  auto buffer = std::make_shared<FakeBuffer>();
  buffer->header.speed = 12.5;
  m7100::SpeedSourceOtherCellParam params;
  params.sourceId = 17;
  params.gearCoef = 2.0;
  SpeedSourceOtherCell source(params, buffer);
  EXPECT_DOUBLE_EQ(source.GetSpeed(3), 25.0);
  Block out(6);
  out.Fill(source, true);
  EXPECT_TRUE(out.valid);
  EXPECT_TRUE(out.AllSpeeds(25.0));
  EXPECT_TRUE(out.NoPulses());
  buffer->header.speed = 3.0;
  EXPECT_DOUBLE_EQ(source.GetSpeed(0), 6.0);
  // Two GetSpeed calls and one fill: the fill reads the header once for its six places, so they
  // cannot show different speeds.
  EXPECT_EQ(buffer->reads, 3);
  EXPECT_FALSE(buffer->readUnlocked);
  EXPECT_EQ(buffer->depth, 0);

  // Without a buffer to follow, the speed is 0 but the fill stays valid. The block still holds 25
  // from before, so the zeros must have been written.
  SpeedSourceOtherCell unresolved(params, nullptr);
  out.Fill(unresolved, true);
  EXPECT_TRUE(out.valid);
  EXPECT_TRUE(out.AllSpeeds(0.0));
}

TEST_F(SpeedSources, FixedKindsFillEveryPlace) {
  m7100::SpeedSourceValueParam valueParams;
  valueParams.value = 24.5;
  SpeedSourceValue value(valueParams);
  m7100::SpeedSourceNoSpeedParam noneParams;
  SpeedSourceNoSpeed none(noneParams);
  m7100::SpeedSourceSelfDetectionIntervalParam intervalParams;
  SpeedSourceSelfDetectionInterval self(intervalParams);
  struct Case {
    SpeedSource* source;
    double speed;
  };
  for (const Case& c : {Case{&value, 24.5}, Case{&none, 0.0}, Case{&self, 0.0}}) {
    Block out(7);
    out.Fill(*c.source, true);
    EXPECT_TRUE(out.valid);
    EXPECT_TRUE(out.AllSpeeds(c.speed));
    EXPECT_TRUE(out.NoPulses());
    // Nothing is stored per sample in these kinds, so an index far past the seven places gives the
    // same speed.
    EXPECT_EQ(c.source->GetSpeed(100), c.speed);
  }
  // Each holds a copy of its parameters.
  ASSERT_NE(value.GetParams(), nullptr);
  EXPECT_NE(value.GetParams(), &valueParams);
  EXPECT_TRUE(value.GetParams()->Equals(valueParams));
  valueParams.value = 1.0;
  // Changing the caller's parameters after the construction must not reach the source.
  EXPECT_FALSE(value.GetParams()->Equals(valueParams));
  EXPECT_EQ(none.GetParams()->GetType(), m7100::kSpeedSourceNoSpeed);
}

// ---- self-detection

TEST_F(SpeedSources, SelfDetectionSearchParameters) {
  m7100::SpeedSourceSelfDetectionIntervalParam intervalParams;
  intervalParams.minSpeed = 10.0;
  intervalParams.maxSpeed = 30.0;
  intervalParams.minPeakRms = 0.25;
  SpeedSourceSelfDetectionInterval interval(intervalParams);

  m7100::SpeedSourceSelfDetectionValueParam valueParams;
  valueParams.value = 50.0;
  valueParams.minPeakRms = 0.5;
  // The band runs from 5 percent below the value up to the value itself: 47.5 to 50 for 50 Hz.
  SpeedSourceSelfDetectionValue value(valueParams, 5);

  // The line frequency from 50 Hz pulses (a period of 50 samples at 2500 Hz).
  m7100::SpeedSourceAcSignalParam lineParams;
  lineParams.channel = 3;
  auto line = std::make_shared<SpeedSourceAcSignal>(lineParams, 4);
  line->Setup(BoardSetup(kSlowRate));
  m7100::SpeedSourceSelfDetectionLineFreqParam lineFreqParams;
  lineFreqParams.lineFreqChannel = 3;
  lineFreqParams.minPeakRms = 0.75;
  lineFreqParams.gearCoef = 2.0;
  SpeedSourceSelfDetectionLineFreq lineFreq(lineFreqParams, line, 5);
  SpeedSourceSelfDetectionLineFreq unlinked(lineFreqParams, nullptr, 5);

  struct Row {
    const SpeedSourceSelfDetection* source;
    double minPeakRms, low, high, expected;
  };
  // Takes the base class, so all kinds go through the same checks. An interval returns its limits
  // as given and expects no speed, hence 0.
  const auto check = [](const Row& r) {
    EXPECT_EQ(r.source->GetMinPeakRms(), r.minPeakRms);
    const SpeedInterval band = r.source->GetSearchInterval();
    EXPECT_DOUBLE_EQ(band.low, r.low);
    EXPECT_DOUBLE_EQ(band.high, r.high);
    EXPECT_DOUBLE_EQ(r.source->GetExpectedSpeed(), r.expected);
  };
  // Before any pulses the line frequency is 0.
  for (const Row& r : {Row{&interval, 0.25, 10.0, 30.0, 0.0}, Row{&value, 0.5, 47.5, 50.0, 50.0},
                       Row{&lineFreq, 0.75, 0.0, 0.0, 0.0}, Row{&unlinked, 0.75, 0.0, 0.0, 0.0}})
    check(r);
  const std::vector<double> x = PulseTrain(1000, Every(0, 50, 20));
  // The high first sample is no crossing, 50 arms the meter and 100 ends the first period, so
  // index 0 of this block still has no speed.
  line->AddSamples(x.data(), 1000);
  ASSERT_DOUBLE_EQ(line->GetSpeed(0), 0.0);  // only index 0 is read
  // The same train, but its first sample now follows a low one and is a crossing, 50 samples after
  // the one at 950.
  const std::vector<double> y = PulseTrain(1000, Every(0, 50, 20));
  line->AddSamples(y.data(), 1000);  // the meter runs on: 50 Hz from the first sample
  ASSERT_DOUBLE_EQ(line->GetSpeed(0), 50.0);
  // c = 50 * 2 = 100; the expected speed is half a percent below 50, without the gear.
  check(Row{&lineFreq, 0.75, 95.0, 100.0, 49.75});
  check(Row{&unlinked, 0.75, 0.0, 0.0, 0.0});
}

// ---- shaft angle

TEST(ShaftAngleTurns, EveryRateOverSpeedAdvances) {
  struct Case {
    double rate, speed;
  };
  for (const Case& c : {Case{65536.0, 10.0}, Case{196608.0, 24.7}, Case{1000.0, 50.0}, Case{2500.0, 7.0}}) {
    SCOPED_TRACE(c.rate);
    ShaftAngle angle;
    angle.Reset();
    angle.SetStep(c.rate, c.speed);
    const double perTurn = c.rate / c.speed;
    std::vector<long> turnsAt;
    // Runs two advances past 20 turns, so the last turn is seen even when rounding delays it by
    // one.
    for (long i = 1; i <= static_cast<long>(20 * perTurn) + 2; ++i)
      if (angle.Advance()) turnsAt.push_back(i);
    // The loop below reads the first 20 entries, so the test has to stop here if there are fewer.
    ASSERT_GE(turnsAt.size(), 20u);
    for (std::size_t k = 0; k < 20; ++k) {
      // The k-th turn completes at the first advance that reaches (k + 1) * fs / f, within a rounding step.
      const double exact = (k + 1) * perTurn;
      // Measured from the start, so errors may not add up over the turns. 65536 / 10 = 6553.6
      // allows advance 6553 or 6554 for the first turn; a whole number such as 1000 / 50 = 20
      // allows 19 to 21.
      EXPECT_GE(turnsAt[k], static_cast<long>(std::floor(exact - 1e-6))) << k;
      EXPECT_LE(turnsAt[k], static_cast<long>(std::ceil(exact + 1e-6))) << k;
    }
  }
}
