#include "engine/DataProcessorOrdSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "buffers/signals/DataBufferSpec.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/Sensors.h"
#include "engine/DataProcessorOrdFullSpec.h"
#include "StreamFixture.h"

namespace {

using enginetest::kPi;
using enginetest::StreamFixture;

constexpr int kRate = 65536;
constexpr double kSpeed = 16.0;
constexpr int kLinesPerOrder = 16;  // 400 lines up to order 25

class OrdSpecTest : public ::testing::Test {
 protected:
  bool Prepare(DataProcessorOrdSpec& processor, bool full, float angleA = 0.0f, float angleB = 90.0f,
               std::uint32_t averages = 1) {
    buffer = StreamFixture::MakeBuffer(kMeasOrderSpectrum, [&](MeasDef& def) {
      const std::uint8_t flag = full ? 1 : 0;
      def.SetFullSpectrumFlag(&flag);
      def.SetAverageCount(&averages);
    }, 400);
    fixture.AcAngles(angleA, angleB);
    processor.acChannels = {0, 1};
    processor.acFactors = {1.0, 1.0};
    processor.acOrders = {0, 0};
    fixture.streams.tachoLowestSpeed = 4.0;
    fixture.Start();
    fixture.trigger = StreamFixture::Pulses(kRate / kSpeed);
    return fixture.Prepare(processor, *buffer, 400);
  }

  // Probe signals of a shaft whirling with order `order` (negative: against the rotation), seen by probes at 0
  // and 90 degrees: p = cos, q = sin of the whirl angle.
  void Whirl(int order, double amplitude) {
    fixture.signal = [order, amplitude](int channel, long n) {
      const double angle = 2.0 * kPi * kSpeed * order * n / kRate;
      if (channel == 0) return amplitude * std::cos(angle);
      if (channel == 1) return amplitude * std::sin(angle);
      return 0.0;
    };
  }

  m7100::DataBufferSpec& Spec() { return static_cast<m7100::DataBufferSpec&>(*buffer); }
  int PeakLine() { return static_cast<int>(std::max_element(Spec().GetArrayA(), Spec().GetArrayA() + 400) - Spec().GetArrayA()); }

  StreamFixture fixture;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_F(OrdSpecTest, AnOrderLiesOnItsLine) {
  DataProcessorOrdSpec processor;
  ASSERT_TRUE(Prepare(processor, false));
  Whirl(3, 2.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 120), 0);
  EXPECT_EQ(PeakLine(), 3 * kLinesPerOrder);
  EXPECT_NEAR(Spec().GetArrayA()[3 * kLinesPerOrder], 2.0 / std::sqrt(2.0), 0.05);
  EXPECT_NEAR(buffer->GetHeader().speed, kSpeed, 0.01);
  EXPECT_EQ(Spec().GetArrayA()[0], 0.0);
}

// A forward whirl and a reverse whirl land in opposite halves, mirrored about the centre line.
TEST_F(OrdSpecTest, FullSpectrumSeparatesForwardAndReverseWhirl) {
  int peaks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    DataProcessorOrdFullSpec processor;
    ASSERT_TRUE(Prepare(processor, true));
    ASSERT_TRUE(processor.HasUsableAngles());
    Whirl(i == 0 ? 2 : -2, 1.0);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 120), 0);
    peaks[i] = PeakLine();
    EXPECT_NEAR(Spec().GetArrayA()[peaks[i]], 1.0 / std::sqrt(2.0), 0.01) << i;  // RMS of a unit circle
    const int mirror = 399 - peaks[i];
    EXPECT_LT(Spec().GetArrayA()[mirror], 0.01) << i;
  }
  // x = -q, y = -p turns the probes' whirl e^(i a) into -i e^(-i a): line 200 - 32 of the transform; the second
  // probe lying counter-clockwise of the first reverses the array (line i to 399 - i).
  EXPECT_EQ(peaks[0], 399 - (200 - 2 * kLinesPerOrder));
  EXPECT_EQ(peaks[1], 399 - (200 + 2 * kLinesPerOrder));
}

// The lines no order falls on (the centre line, lines beyond the tracker's orders) hold phase 0 in every result,
// whether the averages are accumulated or a single spectrum is the result: nothing of an earlier spectrum or of
// the buffer's previous content stays on them.
TEST_F(OrdSpecTest, FullSpectrumPhasesOffTheOrdersAreZeroInEveryResult) {
  for (const std::uint32_t averages : {1u, 2u}) {
    SCOPED_TRACE(averages);
    DataProcessorOrdFullSpec processor;
    ASSERT_TRUE(Prepare(processor, true, 0.0f, 90.0f, averages));
    for (const int order : {2, -3}) {
      std::fill_n(Spec().GetArrayB(), 400, 7.0);
      Whirl(order, 1.0);
      ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 120), 0);
      int empty = 0;
      for (int line = 0; line < 400; ++line) {
        ASSERT_NE(Spec().GetArrayB()[line], 7.0) << order << " " << line;
        if (Spec().GetArrayA()[line] == 0.0) {
          ++empty;
          EXPECT_EQ(Spec().GetArrayB()[line], 0.0) << order << " " << line;
        }
      }
      EXPECT_GE(empty, 1) << order;  // at least the centre line
    }
  }
}

TEST_F(OrdSpecTest, FullSpectrumOfProbesTooCloseHoldsNoValues) {
  for (const float b : {20.0f, 0.0f, 180.0f, kSensorNoValue}) {
    SCOPED_TRACE(b);
    DataProcessorOrdFullSpec processor;
    ASSERT_TRUE(Prepare(processor, true, 0.0f, b));
    EXPECT_FALSE(processor.HasUsableAngles());
    Whirl(2, 1.0);
    ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 120), 0);
    for (int line = 0; line < 400; ++line) {
      ASSERT_TRUE(m7100::IsUndefined(Spec().GetArrayA()[line])) << line;
      ASSERT_TRUE(m7100::IsUndefined(Spec().GetArrayB()[line])) << line;
    }
  }
}

// An order spectrum has no time record: whatever the buffer's time array held is cleared with every result.
TEST_F(OrdSpecTest, TheTimeArrayIsCleared) {
  DataProcessorOrdSpec processor;
  ASSERT_TRUE(Prepare(processor, false));
  ASSERT_GT(Spec().GetWorkLength(), 0u);
  std::fill(Spec().GetWorkArray(), Spec().GetWorkArray() + Spec().GetWorkLength(), 7.0);
  Whirl(3, 2.0);
  ASSERT_GT(fixture.RunUntilNewData(processor, *buffer, 120), 0);
  const double* time = Spec().GetWorkArray();
  EXPECT_TRUE(std::all_of(time, time + Spec().GetWorkLength(), [](double v) { return v == 0.0; }));
}

// The output buffer's free-run word opens the gate although the module has a trigger source.
TEST_F(OrdSpecTest, TheBuffersFreeRunWordOpensTheGate) {
  for (const std::uint32_t word : {0u, 1u}) {
    SCOPED_TRACE(word);
    DataProcessorOrdSpec processor;
    buffer = StreamFixture::MakeBuffer(kMeasOrderSpectrum, [](MeasDef&) {}, 400);
    buffer->SetFreeRun(word);
    processor.acChannels = {0};
    processor.acFactors = {1.0};
    processor.acOrders = {0};
    fixture.streams.tachoLowestSpeed = 4.0;
    fixture.Start(1);  // external trigger, never given
    fixture.pulses = StreamFixture::Pulses(kRate / kSpeed);
    ASSERT_TRUE(fixture.Prepare(processor, *buffer, 400));
    Whirl(3, 2.0);
    EXPECT_EQ(fixture.RunUntilNewData(processor, *buffer, 120) > 0, word != 0);
  }
}

}  // namespace
