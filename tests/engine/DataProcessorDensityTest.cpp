/*
 * Sends single DC values through a density processor and compares the resulting histogram band by
 * band. Prepare sets up a density whose inner measurement is DC, binds the inner processor before
 * the output, and prepares both on the rig's streams. Value then writes the DC channel and runs
 * one block, which hands the density one inner result. The tests look at the published histogram
 * in the buffer and, after a faulty result, also at the processor's own store.
 */
#include "engine/DataProcessorDensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "SpecialRig.h"
#include "buffers/values/DataBufferDensity.h"
#include "common/TempDir.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"

namespace {

using specialtest::Rig;
using Bands = std::map<std::int32_t, std::uint32_t>;

// A density of DC values: the inner DC processor takes one value of DC channel 0 per block, which the test sets.
class DensityTest : public ::testing::Test {
 protected:
  // Makes a new processor on each call, so counts from an earlier round of a loop cannot leak into
  // the next.
  bool Prepare(std::uint32_t interval, std::uint32_t seconds = 0) {
    buffer = specialtest::MakeBuffer(kMeasDensity, [&](MeasDef& def) {
      def.innerType = kMeasDc;
      def.SetDensityInterval(&interval);
      // Five bands per interval of 2 make each band a factor of 2^(1/5), about 1.149, wide.
      const std::uint32_t bands = 5;
      def.SetDensityBandsPerInterval(&bands);
      def.SetDensityDuration(&seconds);
    }, 21);
    processor = std::make_unique<DataProcessorDensity>();
    processor->dcChannels = {0};
    // Factor 1 and offset 0 hand the test's value to the density unchanged.
    processor->dcFactors = {1.0};
    processor->dcOffsets = {0.0};
    processor->SetDataFolder(dir.wpath());
    if (!processor->BindInner(buffer.get())) return false;
    processor->BindOutput(buffer.get(), 1, 0.0);
    rig.feed.Setup(0, 0);
    return processor->PrepareAll(&rig.feed.streams, 0);
  }

  void Value(double v) {
    rig.feed.view.dc[0] = v;
    rig.Block(*processor);
  }

  const DensityValues& Histogram() { return static_cast<m7100::DataBufferDensity&>(*buffer).GetHistogram(); }

  pm::test::TempDir dir;
  Rig rig{256, 65536};
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<DataProcessorDensity> processor;
};

TEST_F(DensityTest, ValuesFallIntoLogarithmicBands) {
  for (const std::uint32_t interval : {2u, 0u}) {  // an interval of 0 acts as 2
    SCOPED_TRACE(interval);
    ASSERT_TRUE(Prepare(interval));
    for (const double v : {1.1, 1.5, 0.7, 3.0, -1.5, 1e-40}) Value(v);
    // The band is 5 * log2(v) rounded down: 1.1 gives 0.69 and band 0, 1.5 gives 2.92 and band 2,
    // 3.0 gives 7.92 and band 7. Below 1 the rounding still goes down, so 0.7 with -2.57 lands in
    // band -3, not -2.
    EXPECT_EQ(Histogram().positive, (Bands{{-3, 1}, {0, 1}, {2, 1}, {7, 1}}));
    // Negative values are banded by magnitude in a map of their own, so -1.5 shares its number
    // with 1.5.
    EXPECT_EQ(Histogram().negative, (Bands{{2, 1}}));
    // 1e-40 is too small for a band and counts as zero.
    EXPECT_EQ(Histogram().zeroCount, 1u);
    EXPECT_EQ(Histogram().bandsPerInterval, 5u);
  }
}

TEST_F(DensityTest, ValuesThatAreNoneOrNotFiniteAreNotCounted) {
  ASSERT_TRUE(Prepare(2));
  Value(1.1);
  for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), m7100::UndefinedValue()}) {
    Value(v);
  }
  Value(1.1);
  // Both values of 1.1 are there, so the four rejected ones in between neither count nor reset the
  // histogram.
  EXPECT_EQ(Histogram().positive, (Bands{{0, 2}}));
  EXPECT_TRUE(Histogram().negative.empty());
  EXPECT_EQ(Histogram().GetTotal(), 2u);
}

TEST_F(DensityTest, AnInnerResultWithAStatusIsPublishedAndNotCounted) {
  ASSERT_TRUE(Prepare(2));
  Value(1.1);
  rig.feed.view.dcOverload[0] = 1;  // the inner DC result carries the fault bit
  Value(1.5);
  rig.feed.view.dcOverload[0] = 0;
  // The record with the status holds no counts, and the count begins again.
  EXPECT_EQ(buffer->GetHeader().status & 1u, 1u);
  EXPECT_EQ(Histogram().GetTotal(), 0u);
  EXPECT_EQ(processor->GetStore().GetTotal(), 0u);
  Value(3.0);
  EXPECT_EQ(buffer->GetHeader().status, 0u);
  // The 1.1 from before the fault is gone as well, otherwise band 0 would still hold 1.
  EXPECT_EQ(Histogram().positive, (Bands{{7, 1}}));
}

TEST_F(DensityTest, TheMeasuringTimeEndsItAndTheLogFileIsWritten) {
  GetLogSwitches().logDensity = true;
  ASSERT_TRUE(Prepare(2, 3));  // three seconds; a block is one second of stream time
  int blocks = 0;
  // The limit of 10 blocks ends the loop if the measuring time never does.
  while (!buffer->IsFinal() && blocks < 10) {
    Value(1.1);
    ++blocks;
  }
  // The switch is global, so it is turned off before the next assertion, which would leave the
  // test on failure.
  GetLogSwitches().logDensity = false;
  ASSERT_TRUE(buffer->IsFinal());
  EXPECT_EQ(blocks, 4);  // values at 0, 1, 2 and 3 seconds after the start
  EXPECT_EQ(Histogram().positive, (Bands{{0, 4}}));
  EXPECT_EQ(buffer->GetHeader().secondsDone, 3u);
  // The name starts with the 21 that Prepare gives to the buffer.
  const std::string text = pm::test::ReadFileBytes(dir.File("21density.csv"));
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.find(';'), std::string::npos);
}

}  // namespace
