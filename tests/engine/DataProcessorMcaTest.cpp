#include "engine/DataProcessorMca.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SpecialRig.h"
#include "StreamFixture.h"
#include "buffers/values/DataBufferMca.h"
#include "core/io/StreamMem.h"
#include "core/values/ValueFunctions.h"
#include "settings/InstrumentGlobals.h"

namespace {

using enginetest::Driven;
using specialtest::kPi;
using specialtest::Rig;

TEST(McsaLevel, TheLevelScale) {
  struct Case {
    double x;
    int level;
  };
  for (const Case& c : {Case{1e9, 255}, Case{255.6, 255}, Case{255.5, 255}, Case{255.4, 255}, Case{254.5, 255},
                        Case{254.4, 254}, Case{84.6, 85}, Case{1.5, 2}, Case{0.49, 1}, Case{0.0, 1}, Case{-0.1, 1},
                        Case{-1e9, 1}, Case{std::numeric_limits<double>::quiet_NaN(), 1}}) {
    EXPECT_EQ(McsaLevel(c.x), c.level) << c.x;
  }
}

constexpr int kRate = 65536;

// A three-phase (or one-phase) motor current at a 50 Hz supply, the motor at 45 Hz with one pole pair: the
// pole-pass frequency is 10 Hz, the main spectrum 100 Hz wide with 200 lines; the phase spectra are made 800 Hz
// wide with 1600 lines, so that a record is two seconds.
class McaTest : public ::testing::Test {
 protected:
  bool Prepare(bool threePhase, double supply = 50.0, double speed = 45.0, int rotorBars = 0,
               bool narrowPhaseSpectra = true) {
    buffer = specialtest::MakeBuffer(kMeasMcsa, [&](MeasDef& def) {
      McsaSettings& mcsa = def.settings.mcsa;
      mcsa.threePhase = threePhase ? 1 : 0;
      mcsa.lineFrequency = static_cast<float>(supply);
      mcsa.speedFrequency = static_cast<float>(speed);
      mcsa.polePairs = 1;
      mcsa.rotorBars = static_cast<std::int16_t>(rotorBars);
    }, 32);
    auto& mca = Mca();
    for (int i = 0; i < 3 && narrowPhaseSpectra; ++i) {
      SpectrumSettings& spectrum = mca.GetPhaseSpectrumBuffer(i)->GetMeasDef().settings.spectrum;
      spectrum.highFrequency = 800.0f;
      spectrum.lines = 1600;
    }
    processor = std::make_unique<Driven<DataProcessorMca>>();
    if (useOptions) processor->SetContext({nullptr, &options, nullptr});
    processor->acFactors = {1.0, 1.0, 1.0};
    if (!processor->BindSubProcessors(buffer.get())) return false;
    processor->BindOutput(buffer.get(), 1, 0.0);
    buffer->GetOnlineValues().assign(7, {-1.0, -1.0});
    rig.feed.Setup(0, 0);
    return processor->PrepareAll(&rig.feed.streams, 0);
  }

  // Phase currents of the RMS values at the supply frequency, 120 degrees apart.
  void Currents(double r0, double r1, double r2, double frequency = 50.0) {
    rig.signal = [=](int c, long n) {
      const double rms[3] = {r0, r1, r2};
      if (c > 2) return 0.0;
      return std::sqrt(2.0) * rms[c] * std::sin(2 * kPi * frequency * n / kRate - c * 2 * kPi / 3);
    };
  }

  // Runs until the MCSA buffer holds a result; false after the limit.
  bool Measure(int limit = 200) { return rig.RunUntilNewData(*processor, *buffer, limit) > 0; }

  m7100::DataBufferMca& Mca() { return static_cast<m7100::DataBufferMca&>(*buffer); }
  std::uint8_t Level(int i) { return std::bit_cast<std::array<std::uint8_t, 4>>(Mca().GetResults()[0])[i]; }

  Rig rig{16384, kRate};
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<Driven<DataProcessorMca>> processor;
  // The set-up's options, when used; else the processor runs on its built-in ones.
  InstrumentGlobals options;
  bool useOptions = false;
};

TEST_F(McaTest, ThreePhaseCurrentsAndTheirUnbalance) {
  ASSERT_TRUE(Prepare(true));
  Currents(10.0, 10.0, 12.0);
  ASSERT_TRUE(Measure());
  const auto& results = Mca().GetResults();
  const double r[3] = {results[1], results[2], results[3]};
  EXPECT_NEAR(r[0], 10.0, 0.1);
  EXPECT_NEAR(r[1], 10.0, 0.1);
  EXPECT_NEAR(r[2], 12.0, 0.12);
  const double mean = (r[0] + r[1] + r[2]) / 3;
  const double u = std::max({std::fabs(r[0] - mean) / r[0], std::fabs(r[1] - mean) / r[1], std::fabs(r[2] - mean) / r[2]});
  EXPECT_EQ(Level(1), McsaLevel(2125.0 * u));
  EXPECT_GT(Level(1), 200);
  // A clean sine has no harmonics worth a level; the rotor bars are not counted (no bars given).
  EXPECT_EQ(Level(2), 0);
  EXPECT_GE(Level(3), 1);
  // The phase angles of the phase shifts stand in the block; the frequencies from the evaluation.
  for (int i = 4; i < 7; ++i) EXPECT_NE(results[static_cast<std::size_t>(i)], FLT_MAX) << i;
  EXPECT_FLOAT_EQ(results[10], 50.0f);
  EXPECT_FLOAT_EQ(results[11], 50.0f);
  EXPECT_FLOAT_EQ(results[12], 45.0f);
  EXPECT_FLOAT_EQ(results[13], 5.0f);
  EXPECT_EQ(buffer->GetHeader().status & 0x1180u, 0u);
}

TEST_F(McaTest, APhaseWithoutCurrentGivesTheHighestUnbalance) {
  ASSERT_TRUE(Prepare(true));
  Currents(10.0, 0.0, 10.0);
  ASSERT_TRUE(Measure());
  EXPECT_EQ(Level(1), 255);
}

TEST_F(McaTest, OnePhaseLeavesTheOtherPhasesWithoutValues) {
  ASSERT_TRUE(Prepare(false));
  EXPECT_EQ(processor->GetPhaseCount(), 1);
  Currents(10.0, 10.0, 20.0);
  ASSERT_TRUE(Measure());
  const auto& results = Mca().GetResults();
  EXPECT_EQ(Level(1), 0);  // no unbalance with one phase
  EXPECT_NEAR(results[1], 10.0, 0.1);
  for (const int i : {2, 3, 4, 5, 6, 8, 9}) EXPECT_EQ(results[static_cast<std::size_t>(i)], FLT_MAX) << i;
  processor->ComputeOverall();
  const auto& online = buffer->GetOnlineValues();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(m7100::IsUndefined(online[static_cast<std::size_t>(i)].first)) << i;
    EXPECT_TRUE(m7100::IsUndefined(online[static_cast<std::size_t>(i)].second)) << i;
  }
  EXPECT_EQ(online[3].first, Level(0));
  EXPECT_EQ(online[6].first, Level(3));
}

TEST_F(McaTest, TheBlockIsStoredFieldByField) {
  ASSERT_TRUE(Prepare(false));
  Currents(10.0, 0.0, 0.0);
  ASSERT_TRUE(Measure());
  unsigned char bytes[56] = {};
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(bytes, sizeof bytes));
  ASSERT_EQ(Mca().WriteData(stream), 56u);
  const auto& levels = processor->GetLevels();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], levels[static_cast<std::size_t>(i)]) << i;
  auto floatAt = [&](int offset) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[offset + b]) << (8 * b);
    return std::bit_cast<float>(bits);
  };
  EXPECT_NEAR(floatAt(4), 10.0f, 0.1f);
  EXPECT_EQ(floatAt(8), FLT_MAX);
  EXPECT_EQ(floatAt(16), FLT_MAX);
  EXPECT_EQ(floatAt(40), 50.0f);
  EXPECT_EQ(floatAt(44), 50.0f);
  EXPECT_EQ(floatAt(48), 45.0f);
  EXPECT_EQ(floatAt(52), 5.0f);
}

TEST_F(McaTest, StatusBitsOfTheConfiguredFrequencies) {
  struct Case {
    const char* name;
    double supply, speed;
    std::uint32_t status;
  };
  const Case cases[] = {
      {"supply out of range", 0.5, 45.0, 0x1000},
      {"no speed", 50.0, -1.0, 0x80},
      {"speed above synchronous", 50.0, 60.0, 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(false, c.supply, c.speed));
    Currents(10.0, 0.0, 0.0);
    ASSERT_TRUE(Measure());
    EXPECT_EQ(buffer->GetHeader().status & 0x1180u, c.status);
    EXPECT_EQ(Level(0), 0);  // no sideband rating
    EXPECT_EQ(Level(2), 0);
  }
}

TEST_F(McaTest, DetectedSupplyAndMeasuredSpeedFarFromTheConfiguredOnes) {
  struct Case {
    double frequency;  // of the current
    double speed;      // measured by the board
    std::uint32_t status;
  };
  // Six line spacings of the main spectrum are 3 Hz.
  for (const Case& c : {Case{50.0, 45.0, 0}, Case{52.0, 47.0, 0}, Case{60.0, 45.0, 0x4000}, Case{50.0, 30.0, 0x800},
                        Case{60.0, 30.0, 0x4800}}) {
    SCOPED_TRACE(c.frequency);
    SCOPED_TRACE(c.speed);
    ASSERT_TRUE(Prepare(false));
    Currents(10.0, 0.0, 0.0, c.frequency);
    std::fill(rig.feed.arrays.Speeds(), rig.feed.arrays.Speeds() + 16384, c.speed);
    ASSERT_TRUE(Measure());
    EXPECT_EQ(buffer->GetHeader().status & 0x4800u, c.status);
  }
}

// The supply check finds the strongest line that has the peak shape over the "peak schema" lines of the
// spectrum evaluation settings. The current's strong 50 Hz line has a weaker one three line spacings (6 Hz)
// above it and a weaker, lone one at 81 Hz: over 3 or 5 lines the 50 Hz line is a peak, over 7 the line
// beside it breaks both shapes and only the 81 Hz line is left, far from the supply set.
TEST_F(McaTest, TheSupplyCheckTakesThePeakWidthOfTheSettings) {
  struct Case {
    std::uint32_t schema;
    std::uint32_t status;
  };
  useOptions = true;
  for (const Case& c : {Case{3, 0}, Case{5, 0}, Case{7, DataProcessorMca::kStatusSupplyDiffers}}) {
    SCOPED_TRACE(c.schema);
    options.peakSchema = c.schema;
    ASSERT_TRUE(Prepare(false));
    rig.signal = [](int ch, long n) {
      if (ch != 0) return 0.0;
      const double t = static_cast<double>(n) / kRate;
      return 10.0 * std::sin(2 * kPi * 50.0 * t) + 7.0 * std::sin(2 * kPi * 56.0 * t + 0.4) +
             3.0 * std::sin(2 * kPi * 81.0 * t + 1.1);
    };
    ASSERT_TRUE(Measure());
    EXPECT_EQ(buffer->GetHeader().status & DataProcessorMca::kStatusSupplyDiffers, c.status);
  }
}

TEST_F(McaTest, SidebandLevels) {
  struct Case {
    const char* name;
    double sidebandDb;  // of the stronger sideband, relative to the line
    int level;
  };
  // The main spectrum's two reference levels are -50 dB (level 85) and -40 dB (level 170).
  // Without sidebands there is no separate sideband peak: level 1.
  for (const Case& c : {Case{"at the first level", -50.0, 85}, Case{"at the second level", -40.0, 170},
                        Case{"between", -45.0, 128}, Case{"no sidebands", -1000.0, 1}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(false));
    const double side = std::pow(10.0, c.sidebandDb / 20.0);
    rig.signal = [=](int ch, long n) {
      if (ch != 0) return 0.0;
      const double t = static_cast<double>(n) / kRate;
      const double x = 10.0 * std::sin(2 * kPi * 50.0 * t) + 10.0 * side * std::sin(2 * kPi * 60.0 * t + 0.3) +
                 5.0 * side * std::sin(2 * kPi * 40.0 * t + 0.7);
      return x;
    };
    ASSERT_TRUE(Measure());
    ASSERT_TRUE(Measure());  // past the filters' start
    EXPECT_NEAR(Level(0), c.level, c.level == 1 ? 0 : 3);
  }
}

// The rotor-bar level rates the strongest line at the rotor-bar frequencies over the noise floor of the phase
// spectrum's rotor-bar window, which the noise procedure measures after every new phase spectrum.
TEST_F(McaTest, RotorBarLevelOverTheNoiseFloor) {
  std::uint8_t levels[2] = {};
  const double bars[2] = {0.004, 0.04};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(bars[k]);
    ASSERT_TRUE(Prepare(false, 50.0, 45.0, 10));  // bars at 10 x 45 Hz = 450 Hz
    const double bar = bars[k];
    rig.signal = [bar](int c, long n) {
      if (c != 0) return 0.0;
      // Uniform white noise of +-0.1 (each sample's number hashed), the supply line and the rotor-bar line.
      std::uint64_t x = static_cast<std::uint64_t>(n) + 0x9E3779B97F4A7C15u;
      x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
      x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
      x ^= x >> 31;
      const double noise = 0.2 * (static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5);
      const double t = static_cast<double>(n) / kRate;
      return 10.0 * std::sqrt(2.0) * std::sin(2 * kPi * 50.0 * t) + bar * std::sin(2 * kPi * 450.0 * t) + noise;
    };
    ASSERT_TRUE(Measure());
    ASSERT_TRUE(Measure());  // past the filters' start
    levels[k] = Level(2);
    EXPECT_GT(levels[k], 1);
    EXPECT_LT(levels[k], 255);
    m7100::DataBuffer& phase = *Mca().GetPhaseSpectrumBuffer(0);
    const auto found = phase.GetReferenceLevels().find(m7100::DataBufferMca::kRotorBarKey);
    ASSERT_NE(found, phase.GetReferenceLevels().end());
    ASSERT_EQ(found->second.size(), 3u);
    EXPECT_NEAR(found->second[1].level - found->second[0].level, 15.0, 1e-9);
  }
  // Ten times the bar amplitude is 20 dB more: 20 x 85 / 15 levels.
  EXPECT_NEAR(levels[1] - levels[0], 20.0 * 85.0 / 15.0, 2.0);
}

// Phase currents of known harmonics, each phase 120 degrees on: the distortion is the RMS of the harmonics over
// the supply line's, measured on the phase spectra as the page makes them (12.8 kHz wide), for supplies from a
// slow drive to the highest a user can set, with harmonics at the top of the band, a supply drifted from the one
// set, and a current with no line at the supply set (the demonstration's 25 Hz current at a supply set to 50 Hz),
// which has no distortion to give and no power-quality level.
TEST_F(McaTest, TheDistortionOfKnownHarmonics) {
  struct Harmonic {
    int order;
    double share;  // of the supply line's amplitude
  };
  struct Case {
    const char* name;
    double supply;   // set
    double current;  // the line the current has
    std::vector<Harmonic> harmonics;
    double distortion;  // expected; below 0: none
  };
  const double d35 = std::sqrt(0.05 * 0.05 + 0.03 * 0.03);
  const Case cases[] = {
      {"50 Hz, 5 % 3rd and 3 % 5th", 50.0, 50.0, {{3, 0.05}, {5, 0.03}}, d35},
      {"60 Hz", 60.0, 60.0, {{3, 0.05}, {5, 0.03}}, d35},
      {"a slow drive at 5 Hz", 5.0, 5.0, {{3, 0.05}, {5, 0.03}}, d35},
      {"16.7 Hz", 16.7, 16.7, {{3, 0.05}, {5, 0.03}}, d35},
      {"400 Hz, the 2nd and 15th", 400.0, 400.0, {{2, 0.05}, {15, 0.03}}, d35},
      // The band's last lines lie in the input filter's roll-off: a line at 12.75 kHz reads 2.4 dB
      // low in every spectrum, so the 15th counts as 2.3 % there; below 12 kHz the band is flat.
      {"850 Hz, the 15th at 12.75 kHz", 850.0, 850.0, {{13, 0.05}, {15, 0.03}}, std::sqrt(0.05 * 0.05 + 0.023 * 0.023)},
      {"1000 Hz, the 12th at 12 kHz and the 13th beyond", 1000.0, 1000.0, {{3, 0.05}, {12, 0.03}, {13, 0.2}}, d35},
      {"a pure line", 50.0, 50.0, {}, 0.0},
      {"a supply drifted to 49.7 Hz", 50.0, 49.7, {{7, 0.04}, {13, 0.03}}, 0.05},
      {"no line at the supply set", 50.0, 25.0, {}, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Prepare(true, c.supply, 0.9 * c.supply, 0, false));
    rig.signal = [&c](int ch, long n) {
      if (ch > 2) return 0.0;
      const double t = static_cast<double>(n) / kRate;
      const double phase = ch * 2 * kPi / 3;
      double x = std::sin(2 * kPi * c.current * t - phase);
      for (const Harmonic& h : c.harmonics) x += h.share * std::sin(h.order * (2 * kPi * c.current * t - phase) + 0.4);
      // The demonstration's other tone, no harmonic of anything.
      if (c.distortion < 0.0) x += 0.0375 * std::sin(2 * kPi * 157.0 * t);
      return 10.0 * std::sqrt(2.0) * x;
    };
    ASSERT_TRUE(Measure());
    ASSERT_TRUE(Measure());  // past the filters' start
    const auto& results = Mca().GetResults();
    for (int i = 0; i < 3; ++i) {
      const float ratio = results[static_cast<std::size_t>(7 + i)];
      if (c.distortion < 0.0) {
        EXPECT_EQ(ratio, FLT_MAX) << i;
      } else {
        EXPECT_NEAR(ratio, c.distortion, 0.02 * c.distortion + 0.001) << i;
      }
    }
    if (c.distortion < 0.0) {
      EXPECT_EQ(Level(3), 0);
      EXPECT_TRUE(m7100::IsUndefined(Mca().GetLargestValue7To9()));
    } else {
      EXPECT_EQ(Level(3), McsaLevel(2125.0 * Mca().GetLargestValue7To9()));
    }
  }
}

}  // namespace
