#include "engine/DataProcessorLevel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/filters/OctaveBands.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/units/Unit.h"
#include "engine/ProcessorSetup.h"
#include "settings/InstrumentGlobals.h"
#include "StreamFixture.h"

namespace {

using enginetest::kPi;
using enginetest::StreamFixture;

constexpr int kRate = 65536;

// One board block is one second: the bank's decimated block is then 64 samples, one level interval.
class LevelTest : public ::testing::Test {
 protected:
  bool Prepare(DataProcessorLevel& processor, MeasType type, std::uint32_t weighting, std::uint32_t averages = 1,
               std::uint32_t mode = 0, std::int32_t interval = 1) {
    buffer = StreamFixture::MakeBuffer(type, [&](MeasDef& def) {
      *def.GetWeightingPtr() = weighting;
      def.SetAverageCount(&averages);
      *def.GetAveragingModePtr() = mode;
      if (std::int32_t* setting = def.GetEqLevelIntervalPtr()) *setting = interval;
    }, 1);
    processor.acChannels = {0};
    processor.acFactors = {-2.0};  // the level takes its absolute value
    fixture.Start();
    return fixture.Prepare(processor, *buffer, 1);
  }

  void Tone(double frequency, double amplitude) {
    fixture.signal = [frequency, amplitude](int channel, long n) {
      return channel == 0 ? amplitude * std::sin(2.0 * kPi * frequency * n / kRate) : 0.0;
    };
  }

  double Value() { return static_cast<m7100::DataBufferStatic&>(*buffer).GetValue(); }

  StreamFixture fixture{kRate, kRate};
  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_F(LevelTest, PlainAndAWeightedTotals) {
  double totals[2];
  for (const std::uint32_t weighting : {0u, 1u}) {
    DataProcessorLevel processor;
    ASSERT_TRUE(Prepare(processor, kMeasSoundLevel, weighting));
    EXPECT_EQ(processor.IsWeighted(), weighting == 1);
    EXPECT_EQ(processor.GetBandSetsPerResult(), 1u);
    Tone(125.0, 1.0);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 5), 0);  // once the bank has settled
    ASSERT_TRUE(buffer->IsFinal());
    totals[weighting] = Value();
  }
  EXPECT_NEAR(totals[0], 2.0 / std::sqrt(2.0), 0.15);  // the tone's RMS times |factor|
  EXPECT_NEAR(totals[1] / totals[0], WeightingGain(1, 125.0), 0.25 * WeightingGain(1, 125.0));
}

TEST_F(LevelTest, AnEquivalentLevelAveragesItsInterval) {
  DataProcessorEqLevel processor;
  ASSERT_TRUE(Prepare(processor, kMeasEqSoundLevel, 0, 1, 0, 10));
  EXPECT_EQ(processor.GetBandSetsPerResult(), 10u);
  Tone(1000.0, 1.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 20), 0);  // the bank settles first
  buffer->SetNewData(false);
  fixture.Run(processor, 9);  // free running: every block gives a band set
  EXPECT_FALSE(buffer->IsNewData());
  fixture.Run(processor, 1);
  EXPECT_TRUE(buffer->IsNewData());
  EXPECT_NEAR(Value(), 2.0 / std::sqrt(2.0), 0.15);
}

// Running averaging is never done; once n levels are in, the newest weighs 1/n in the mean square.
TEST_F(LevelTest, RunningLevelsFollowExponentially) {
  DataProcessorLevel processor;
  ASSERT_TRUE(Prepare(processor, kMeasSoundLevel, 0, 2, 2));
  const double amplitudes[] = {1.0, 1.0, 3.0, 3.0, 0.5};
  // The levels start once the bank has settled; the averaging then starts anew.
  Tone(1000.0, amplitudes[0]);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 5), 0);
  processor.Restart();
  double square = 0.0;
  double single = 0.0;
  int k = 1;
  for (const double amplitude : amplitudes) {
    Tone(1000.0, amplitude);
    fixture.Run(processor, 1);
    EXPECT_FALSE(buffer->IsFinal());
    if (k == 1) single = Value() / amplitude;
    const double level = single * amplitude;
    square = k == 1 ? level * level : (k == 2 ? (square + level * level) / 2.0 : square / 2.0 + level * level / 2.0);
    EXPECT_NEAR(Value(), std::sqrt(square), 0.02 * std::sqrt(square)) << k;
    ++k;
  }
}

// A level in mm/s read from an accelerometer (m/s^2) through the set-up: the calibration asks for one
// integration, and the stream must carry it, so the level is the RMS velocity of the acceleration tone, a / (2 pi f)
// / sqrt 2, at every octave band's centre (15.6 Hz to 16 kHz), for the level and the equivalent level. The ranges
// of user settings hold a level to pressure units, so only a set-up without those ranges reaches this path.
TEST(LevelInAnIntegratedUnit, IsTheVelocityOfTheAccelerationTone) {
  constexpr double kAcceleration = 10.0;  // m/s^2, 0-P
  double centres[11];
  ASSERT_TRUE(FillOctaveBandCentres(kRate, 1, centres, 11));
  Instrument instrument;
  instrument.InitCnt(1, 1);
  AcSensor sensor = *instrument.GetAcSensor(0);
  sensor.unit = m7100::kUnitMPerS2;
  instrument.SetAcSensor(0, &sensor);
  InstrumentGlobals globals;
  MeasDefLimits limits;
  const ProcessorSetupContext context{&instrument, &globals, &limits};
  for (const MeasType type : {kMeasSoundLevel, kMeasEqSoundLevel}) {
    for (const double f : centres) {
      SCOPED_TRACE(::testing::Message() << "type " << type << ", " << f << " Hz");
      auto buffer = StreamFixture::MakeBuffer(type, [](MeasDef& def) {
        ASSERT_TRUE(def.SetUnit(&m7100::kUnitMmPerS));
      }, 1);
      std::unique_ptr<DataProcessor> processor;
      if (type == kMeasSoundLevel) processor = std::make_unique<DataProcessorLevel>();
      else processor = std::make_unique<DataProcessorEqLevel>();
      std::uint32_t status = 99;
      std::vector<CString> errors;
      EXPECT_FALSE(processor->Setup(context, buffer.get(), nullptr, status, errors, nullptr, nullptr));
      EXPECT_EQ(status, 2u);
      ASSERT_TRUE(processor->Setup(context, buffer.get(), nullptr, status, errors, nullptr, nullptr, false))
          << status;
      ASSERT_EQ(processor->acOrders, std::vector<int>{1});

      StreamFixture fixture{kRate, kRate};
      fixture.Start();
      ASSERT_TRUE(processor->PrepareAll(&fixture.streams, 0));
      // Faded in over the first second so that the integration starts without a jolt.
      fixture.signal = [f](int channel, long n) {
        const double t = static_cast<double>(n) / kRate;
        const double gain = t < 1.0 ? 0.5 - 0.5 * std::cos(kPi * t) : 1.0;
        return channel == 0 ? gain * kAcceleration * std::sin(2.0 * kPi * f * t) : 0.0;
      };
      fixture.Run(*processor, 4);
      const double velocity = 1000.0 * kAcceleration / (2.0 * kPi * f) / std::sqrt(2.0);  // mm/s RMS
      EXPECT_NEAR(static_cast<m7100::DataBufferStatic&>(*buffer).GetValue() / velocity, 1.0, 0.02);
    }
  }
}

}  // namespace
