#include "engine/DataProcessorFullSpec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "buffers/signals/DataBufferSpec.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/Sensors.h"
#include "ProcessorRig.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 196608;  // the top band: no filter stage
constexpr int kN = 1024;

class FullSpecTest : public ::testing::Test {
 protected:
  // Mode 1 is an external trigger; with rearm the module asks for a new trigger per average.
  // averaging: the definition's spectrum averaging code (3 averages the records in time).
  bool Prepare(float angleA, float angleB, std::uint32_t averages = 1, int mode = 0, bool rearm = false,
               std::uint32_t averaging = 0) {
    buffer = ProcessorRig::MakeBuffer(kMeasSpectrum, [&](MeasDef& def) {
      const float high = 90000.0f;
      const float low = 0.0f;
      const std::int32_t lines = 400;
      const std::uint8_t on = 1;
      const std::uint8_t second = 1;
      def.SetHighFrequency(&high);
      def.SetLowFrequency(&low);
      def.SetLines(&lines);
      def.SetFullSpectrumFlag(&on);
      def.SetSecondChannel(&second);
      m7100::WindowSetting rectangular;
      rectangular.kind = m7100::WindowSetting::kRectangular;
      def.SetWindow(&rectangular);
      def.SetSecondWindow(&rectangular);
      def.SetAverageCount(&averages);
      def.SetSpectrumAveraging(&averaging);
    });
    if (buffer == nullptr || !ProcessorRig::Bind(processor, *buffer, {0, 1}, {1.0, 1.0})) return false;
    buffer->Allocate(801);
    processor.BindOutput(buffer.get(), 801, 0.0);
    rig = std::make_unique<ProcessorRig>(256);
    rig->Setup(kRate, mode);
    rig->streams.rearmPerAverage = rearm;
    // The probes' angles come with the description of the measured channels.
    rig->description.acSensors[0].position = angleA;
    rig->description.acSensors[1].position = angleB;
    rig->streams.channelDescription = &rig->description;
    return processor.PrepareAll(&rig->streams, 0);
  }
  m7100::DataBufferSpec& Spec() { return static_cast<m7100::DataBufferSpec&>(*buffer); }

  std::unique_ptr<m7100::DataBuffer> buffer;
  DataProcessorFullSpec processor;
  std::unique_ptr<ProcessorRig> rig;
};

TEST_F(FullSpecTest, WhirlsOnTheirSidesOfTheCentre) {
  struct Case {
    float angleA, angleB;
    double sense;  // of channel B's sine
    bool reversed;
    int line;
  };
  constexpr int k = 50;
  const Case cases[] = {{0, 90, 1.0, true, 400 + k}, {0, 90, -1.0, true, 400 - k}, {90, 0, 1.0, false, 400 + k}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angleA << "/" << c.angleB << " " << c.sense);
    ASSERT_TRUE(Prepare(c.angleA, c.angleB));
    EXPECT_EQ(processor.GetRecordLength(), kN);
    EXPECT_EQ(processor.GetCentre(), 400);
    EXPECT_EQ(processor.GetSideCount(), 400);
    EXPECT_EQ(processor.GetNegativeStart(), 624);
    EXPECT_EQ(processor.IsReversed(), c.reversed);
    while (rig->SamplesFed() < kN) {
      rig->Feed({&processor}, [&](int ch, long long n) {
        const double phase = 2 * kPi * k * static_cast<double>(n) / kN;
        return ch == 0 ? std::cos(phase) : c.sense * std::sin(phase);
      });
    }
    ASSERT_TRUE(buffer->HasData());
    const double* a = Spec().GetArrayA();
    for (int i = 0; i < 801; ++i) {
      EXPECT_NEAR(a[i], i == c.line ? 1.0 / std::sqrt(2.0) : 0.0, 1e-9) << i;
    }
    EXPECT_EQ(a[400], 0.0);
    EXPECT_EQ(Spec().GetWorkArray()[3], 0.0);
  }
}

TEST_F(FullSpecTest, RecordsWithoutComponentsHaveNoValueOnEveryLine) {
  struct Case {
    float angleA, angleB;
    bool undefinedSample;
  };
  for (const Case& c : {Case{0, 20, false}, Case{10, 190, false}, Case{0, 90, true}}) {
    SCOPED_TRACE(testing::Message() << c.angleA << "/" << c.angleB << " " << c.undefinedSample);
    ASSERT_TRUE(Prepare(c.angleA, c.angleB));
    while (rig->SamplesFed() < kN) {
      rig->Feed({&processor}, [&](int ch, long long n) {
        if (c.undefinedSample && ch == 1 && n == 300) return m7100::UndefinedValue();
        return std::cos(0.1 * n + ch);
      });
    }
    ASSERT_TRUE(buffer->HasData());
    for (int i : {0, 100, 399, 401, 800}) {
      EXPECT_TRUE(m7100::IsUndefined(Spec().GetArrayA()[i])) << i;
      EXPECT_TRUE(m7100::IsUndefined(Spec().GetArrayB()[i])) << i;
    }
  }
}

// With a new trigger asked for every average, each average waits for its own trigger; without, one trigger
// starts the whole series of records.
TEST_F(FullSpecTest, EachAverageWaitsForItsTriggerWhenTheModuleAsks) {
  struct Case {
    bool rearm;
    int triggers;  // one per two record lengths, from sample 100 on
    std::uint32_t averages;
    bool final;
  };
  for (const Case& c : {Case{true, 1, 1, false}, Case{true, 2, 2, false}, Case{true, 4, 4, true},
                        Case{false, 1, 4, true}}) {
    SCOPED_TRACE(testing::Message() << c.rearm << " " << c.triggers);
    ASSERT_TRUE(Prepare(0, 90, 4, 1, c.rearm));
    const auto trigger = [&](long long n) -> std::uint8_t {
      return n >= 100 && (n - 100) % (2 * kN) == 0 && (n - 100) / (2 * kN) < c.triggers ? 1 : 0;
    };
    const auto tone = [](int ch, long long n) { return std::cos(0.2 * static_cast<double>(n) + ch); };
    while (rig->SamplesFed() < 10 * kN) rig->Feed({&processor}, tone, trigger);
    ASSERT_TRUE(buffer->HasData());
    EXPECT_EQ(buffer->GetHeader().averages, c.averages);
    EXPECT_EQ(buffer->IsFinal(), c.final);
  }
}

// The averagers follow the definition of each preparation: a processor prepared again after its average count
// changed averages to the new count, not to the count of its first preparation.
TEST_F(FullSpecTest, APreparationAgainTakesTheNewAverageCount) {
  const auto tone = [](int ch, long long n) { return std::cos(0.2 * static_cast<double>(n) + ch); };
  for (std::uint32_t averages : {1u, 3u, 2u}) {
    SCOPED_TRACE(averages);
    ASSERT_TRUE(Prepare(0, 90, averages));
    while (!buffer->IsFinal() && rig->SamplesFed() < 8 * kN) rig->Feed({&processor}, tone);
    EXPECT_TRUE(buffer->IsFinal());
    EXPECT_EQ(buffer->GetHeader().averages, averages);
  }
}

// Records of a tone whose sign flips from one record to the next: averaged in time they cancel, while averaged
// as spectra each keeps the tone's line.
TEST_F(FullSpecTest, TimeSynchronousAveragingAveragesTheRecordsBeforeTheTransform) {
  constexpr int k = 50;
  for (const auto& [averaging, line] : {std::pair{0u, 1.0 / std::sqrt(2.0)}, std::pair{3u, 0.0}}) {
    SCOPED_TRACE(averaging);
    ASSERT_TRUE(Prepare(0, 90, 2, 0, false, averaging));
    while (!buffer->IsFinal() && rig->SamplesFed() < 4 * kN) {
      rig->Feed({&processor}, [&](int ch, long long n) {
        const double sign = (n / kN) % 2 == 0 ? 1.0 : -1.0;
        const double phase = 2 * kPi * k * static_cast<double>(n) / kN;
        return sign * (ch == 0 ? std::cos(phase) : std::sin(phase));
      });
    }
    ASSERT_TRUE(buffer->IsFinal());
    EXPECT_EQ(buffer->GetHeader().averages, 2u);
    EXPECT_NEAR(Spec().GetArrayA()[400 + k], line, 1e-9);
  }
}

TEST_F(FullSpecTest, AnEvenLineCountHasNoCentre) {
  ASSERT_TRUE(Prepare(0, 90));
  processor.BindOutput(buffer.get(), 800, 0.0);
  EXPECT_FALSE(processor.PrepareAll(&rig->streams, 0));
}

TEST_F(FullSpecTest, PrepareFailsWithoutThePairStream) {
  buffer = ProcessorRig::MakeBuffer(kMeasSpectrum, [](MeasDef& def) {
    const std::uint8_t on = 1;
    def.SetFullSpectrumFlag(&on);
  });
  ASSERT_TRUE(ProcessorRig::Bind(processor, *buffer, {0, 7}, {1.0, 1.0}));
  rig = std::make_unique<ProcessorRig>(256);
  rig->Setup(kRate);
  EXPECT_FALSE(processor.PrepareAll(&rig->streams, 0));
}

}  // namespace
