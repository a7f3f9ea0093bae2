/*
 * Checks the measuring half of the module without an engine: the two fixed measurement
 * definitions, the buffers built from them, and the tracking of the current and first value. The
 * fixture sets up channel 3 and plays the engine by writing straight into the overall buffer. Each
 * written value reaches the object under test only through PollChange, which compares data times,
 * so a write must come before the poll that is to see it.
 */
#include "modules/gliss/GlissMeas.h"

#include <gtest/gtest.h>

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"

namespace {

TEST(GlissMeas, TheTwoDefinitionsHoldTheFixedSettings) {
  const MeasDef overall = GlissMeas::MakeOverallDef(6);
  EXPECT_EQ(overall.GetEffectiveMeasType(), 1u);
  const StatSettings& s = overall.settings.stat;
  EXPECT_EQ(s.channel, 6);
  EXPECT_EQ(s.detection, 0u);
  EXPECT_EQ(s.lowFrequency, 500.0f);
  EXPECT_EQ(s.highFrequency, 25600.0f);
  EXPECT_EQ(s.sampleCount, 65536);
  EXPECT_EQ(s.unit.id, 8u);
  EXPECT_EQ(s.unit.prefix, 4u);
  EXPECT_EQ(s.unit.name[0], 0);
  EXPECT_EQ(s.triggerControl, 0);
  EXPECT_EQ(s.averages, 1u);

  const MeasDef spectrum = GlissMeas::MakeSpectrumDef(6);
  EXPECT_EQ(spectrum.GetEffectiveMeasType(), 4u);
  const SpectrumSettings& f = spectrum.settings.spectrum;
  EXPECT_EQ(f.channel, 6);
  EXPECT_EQ(f.lowFrequency, 10.0f);
  EXPECT_EQ(f.highFrequency, 25600.0f);
  EXPECT_EQ(f.lines, 25600);
  EXPECT_EQ(f.unit.id, 8u);
  EXPECT_EQ(f.unit.prefix, 4u);
  EXPECT_EQ(f.unit.codePage, 0u);
  EXPECT_EQ(f.overlap, 0);
  EXPECT_EQ(f.window.kind, 0u);
  EXPECT_EQ(f.averages, 1u);
}

class GlissMeasTest : public ::testing::Test {
 protected:
  void SetUp() override { meas_.Setup(3); }

  // The engine hands over an overall value measured at step k.
  void Measure(int k, double value) {
    // The cast gives access to SetValue. A failed ASSERT leaves only this helper, not the calling
    // test.
    auto* buffer = dynamic_cast<m7100::DataBufferStatic*>(meas_.GetOverall().Get());
    ASSERT_NE(buffer, nullptr);
    MeasHeader header;
    header.itemId = 1;
    // A higher k gives a later time, such as 1003 for k = 3, so k must rise from call to call or
    // the poll sees nothing new.
    header.time = FILETIME{static_cast<DWORD>(1000 + k), 0};
    header.measTime = header.time;
    buffer->Lock();
    buffer->SetValue(value);
    buffer->NewData(header, true, false);
    buffer->Unlock();
  }

  GlissMeas meas_;
};

TEST_F(GlissMeasTest, SetupMakesBothBuffersInOrder) {
  EXPECT_TRUE(meas_.IsChannel(3));
  EXPECT_FALSE(meas_.IsChannel(4));
  // Starts with a stale null entry: a final size of 2 shows that GetBuffers replaces the contents
  // instead of appending.
  std::vector<m7100::DataBuffer*> buffers{nullptr};
  meas_.GetBuffers(buffers);
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[0], meas_.GetOverall().Get());
  EXPECT_EQ(buffers[1], meas_.GetSpectrum().Get());
  ASSERT_NE(buffers[0], nullptr);
  ASSERT_NE(buffers[1], nullptr);
  EXPECT_EQ(meas_.GetSpectrum().GetMeasDefConst()->settings.spectrum.lines, 25600);
  EXPECT_TRUE(meas_.IsChanged());
}

TEST_F(GlissMeasTest, TheFirstPositiveValueIsTheReference) {
  // Setup leaves the changed flag set, so it is cleared before the empty poll is judged.
  meas_.ClearChanged();
  meas_.PollChange();  // no data yet
  EXPECT_FALSE(meas_.IsChanged());
  // Zeros count as measured values but not as the reference, so 2.5 is taken at k = 2 and 3.0 does
  // not replace it.
  const double values[] = {0.0, 0.0, 2.5, 3.0};
  for (int k = 0; k < 4; ++k) {
    Measure(k, values[k]);
    meas_.PollChange();
    EXPECT_TRUE(meas_.IsChanged()) << k;
    EXPECT_TRUE(meas_.HasValue()) << k;
    EXPECT_EQ(meas_.GetCurrentValue(), values[k]) << k;
    meas_.ClearChanged();
  }
  EXPECT_EQ(meas_.GetFirstValue(), 2.5);
  // No newer data time: nothing changes.
  meas_.PollChange();
  EXPECT_FALSE(meas_.IsChanged());
  EXPECT_EQ(meas_.GetCurrentValue(), 3.0);

  // New data time but no new data: the reference is dropped, the next value takes over.
  Measure(4, 9.0);
  // The time has moved from 1003 to 1004, so the poll reacts, but 9.0 must not show up as a value.
  meas_.GetOverall()->SetNewData(false);
  meas_.PollChange();
  EXPECT_TRUE(meas_.IsChanged());
  EXPECT_FALSE(meas_.HasValue());
  EXPECT_EQ(meas_.GetCurrentValue(), 0.0);
  EXPECT_EQ(meas_.GetFirstValue(), 0.0);
  Measure(5, 4.0);
  meas_.PollChange();
  EXPECT_EQ(meas_.GetFirstValue(), 4.0);

  meas_.ResetValues();
  EXPECT_EQ(meas_.GetFirstValue(), 0.0);
  EXPECT_EQ(meas_.GetCurrentValue(), 0.0);
  EXPECT_FALSE(meas_.HasValue());
}

}  // namespace
