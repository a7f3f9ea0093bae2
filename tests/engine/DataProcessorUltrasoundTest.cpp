/*
 * Checks the ultrasound processor, which runs child processors on one channel and combines their
 * results into a level in decibels and a crest factor. The first child supplies the peak behind
 * the level, the optional second one the crest factor, and a result appears once the children in
 * use have delivered. The fixture binds the children, then the output, then prepares the streams;
 * Tone sets the input before the rig is run until new data arrives. The level formula is also
 * tested on its own.
 */
#include "engine/DataProcessorUltrasound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SpecialRig.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "core/values/ValueFunctions.h"
#include "engine/DataProcessorWideband.h"

namespace {

using specialtest::kPi;
using specialtest::Rig;

TEST(UltrasoundLevel, DecibelsReAThousandth) {
  struct Case {
    double value;
    double level;  // NaN: no value
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  // The level is 20 * log10(value / 0.001), so 0.1 gives 20 * log10(100) = 40. Where no finite
  // logarithm exists (zero, negative, NaN) and for undefined or infinite input the result is the
  // undefined value, not a NaN or an infinity.
  for (const Case& c : {Case{0.001, 0.0}, Case{0.1, 40.0}, Case{1.0, 60.0}, Case{0.0001, -20.0}, Case{0.0, none},
                        Case{-0.1, none}, Case{m7100::UndefinedValue(), none}, Case{none, none},
                        Case{std::numeric_limits<double>::infinity(), none}}) {
    SCOPED_TRACE(c.value);
    const double level = UltrasoundLevel(c.value);
    if (std::isnan(c.level)) {
      EXPECT_TRUE(m7100::IsUndefined(level));
    } else {
      EXPECT_NEAR(level, c.level, 1e-12);
    }
  }
}

constexpr int kRate = 196608;
constexpr int kBlock = 4096;

class UltrasoundTest : public ::testing::Test {
 protected:
  // Free running, or behind the trigger (mode 1) with a pre-trigger part of percent.
  bool Prepare(int children, int mode = 0, int percent = 0) {
    buffer = specialtest::MakeBuffer(kMeasUltrasound, nullptr);
    processor = std::make_unique<DataProcessorUltrasound>();
    processor->acChannels = {0};
    processor->acFactors = {1.0};
    processor->acOrders = {0};
    // The children are bound first, and a failure there ends the preparation before any stream is
    // requested.
    if (!processor->BindChildren(buffer.get(), children)) return false;
    processor->BindOutput(buffer.get(), 1, 0.0);
    rig.feed.Setup(mode, percent);
    return processor->PrepareAll(&rig.feed.streams, 0);
  }

  void Tone(double amplitude) {
    // amplitude is captured by value because the rig calls the function long after Tone has
    // returned. At 40 kHz there are about 4.9 samples per period, so they fall on changing phases
    // and come close to the true peak over many periods.
    rig.signal = [amplitude](int c, long n) { return c == 0 ? amplitude * std::sin(2 * kPi * 40000.0 * n / kRate) : 0.0; };
  }

  m7100::DataBufferUltrasound& Ultrasound() { return static_cast<m7100::DataBufferUltrasound&>(*buffer); }
  // Reads a child's own result, so that a test can compare the combined values with what they were
  // made from. The cast relies on the sub-buffers being static value buffers.
  double SubValue(int i) {
    return static_cast<m7100::DataBufferStatic*>(Ultrasound().GetSubBuffer(i).Get())->GetValue();
  }

  Rig rig{kBlock, kRate};
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<DataProcessorUltrasound> processor;
};

TEST_F(UltrasoundTest, TheLevelOfThePeakAndTheCrestFactor) {
  ASSERT_TRUE(Prepare(2));
  Tone(0.1);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);  // the filters' start is in this one
  EXPECT_TRUE(buffer->IsFinal());
  // Both children start again together: a second pair follows.
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
  const auto& values = Ultrasound().GetValues2();
  // Ties the level to the first child's value exactly; the looser check below allows for the
  // filters' effect on the tone.
  EXPECT_NEAR(values[0], 20.0 * std::log10(SubValue(0) / 0.001), 1e-9);
  EXPECT_NEAR(values[0], 40.0, 0.5);  // a peak of about 0.1
  EXPECT_EQ(values[1], SubValue(1));
  EXPECT_NEAR(values[1], std::sqrt(2.0), 0.05);  // the crest factor of a sine
}

// Behind the trigger the children wait for their pre-trigger parts before they can start, at the beginning and
// after every pair: each start waits for that, and the pairs follow one another.
TEST_F(UltrasoundTest, WithAPreTriggerPartThePairsFollowEachOther) {
  for (const int percent : {25, 100}) {
    SCOPED_TRACE(percent);
    ASSERT_TRUE(Prepare(2, 1, percent));
    Tone(0.1);
    // The spacing of 5003 samples is no multiple of the 4096-sample block, so the trigger moves
    // through the block: position 4000 first, then 811 (sample 9003).
    rig.trigger = [](long n) { return n % 5003 == 4000; };
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
    const auto& values = Ultrasound().GetValues2();
    EXPECT_NEAR(values[0], 40.0, 0.5);
    EXPECT_NEAR(values[1], std::sqrt(2.0), 0.05);
  }
}

TEST_F(UltrasoundTest, ASilentInputHasNoLevel) {
  ASSERT_TRUE(Prepare(2));
  Tone(0.0);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
  // The child does publish a peak of exactly zero; the level is undefined because zero has no
  // logarithm.
  EXPECT_EQ(SubValue(0), 0.0);
  EXPECT_TRUE(m7100::IsUndefined(Ultrasound().GetValues2()[0]));
}

TEST_F(UltrasoundTest, WithoutASecondChildOnlyTheFirstIsAwaited) {
  ASSERT_TRUE(Prepare(1));
  EXPECT_EQ(processor->GetChild(1), nullptr);
  Tone(0.1);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
  EXPECT_NEAR(Ultrasound().GetValues2()[0], 40.0, 0.5);
  // The crest factor stays undefined without its child, but it does not hold back the level.
  EXPECT_TRUE(m7100::IsUndefined(Ultrasound().GetValues2()[1]));
}

}  // namespace
