// The KOVAN measurement without a window: its buffer made from the settings block, the
// velocity unit reaching the buffers the displays read, and the one buffer it hands over.

#include "modules/kovan/KovanMeasurement.h"

#include <gtest/gtest.h>

#include "buffers/values/DataBufferKovan.h"
#include "files/MeasurementSetup.h"

namespace {

::KovanSettings Block(std::uint8_t channel, float fmin) {
  ::KovanSettings block;
  block.channel = channel;
  block.velocityLowFrequency = fmin;
  // The multipliers 1.5 and 2 and the 800 below differ from the defaults 1, 1 and 500, so a buffer
  // left on default settings can be told from one made of this block.
  block.velocityMultiplier = 1.5f;
  block.accelerationLowFrequency = 800.0f;
  block.accelerationMultiplier = 2.0f;
  return block;
}

// Create runs twice on one measurement with different blocks. The buffer is fetched again after
// each call, because a pointer from before a Create need not be the current one.
TEST(KovanMeasurement, CreateMakesAResetKovanBufferOfTheBlockWithItsSubBuffersInStep) {
  KovanMeasurement measurement;
  EXPECT_EQ(measurement.GetBuffer(), nullptr);
  for (const ::KovanSettings& block : {Block(0, 10.0f), Block(2, 25.0f)}) {
    measurement.Create(block);
    m7100::DataBufferKovan* kovan = measurement.GetBuffer();
    ASSERT_NE(kovan, nullptr);
    const MeasDef& def = kovan->GetMeasDef();
    EXPECT_EQ(def.type, static_cast<MeasType>(kMeasKovan));
    EXPECT_TRUE(MeasSettingsEqual(def.settings.kovan, block));
    // Block() does not set reservedCode, so the 5 comes from the settings type itself and has to
    // survive the way into the buffer.
    EXPECT_EQ(def.settings.kovan.reservedCode, 5u);
    EXPECT_FALSE(kovan->HasData());
    for (int i = 0; i < m7100::DataBufferKovan::kSubBuffers; ++i) {
      ASSERT_TRUE(kovan->GetSubBuffer(i)) << i;
      EXPECT_EQ(kovan->GetSubBuffer(i)->GetFlagByte(), kovan->GetFlagByte()) << i;
    }
  }
  // Reset drops a result the buffer held.
  m7100::DataBufferKovan* kovan = measurement.GetBuffer();
  MeasHeader header;
  header.valueCount = 1;
  header.averages = 1;
  kovan->Lock();
  kovan->NewData(header, true, false);
  kovan->Unlock();
  // Checked before Reset, since with a buffer still empty here the last expectation would pass
  // without Reset doing anything.
  ASSERT_TRUE(kovan->HasData());
  measurement.Reset();
  EXPECT_FALSE(kovan->HasData());
}

TEST(KovanMeasurement, TheUnitReachesTheSpectrumTheAmplitudeAndPhaseAndTheSetupOnly) {
  KovanMeasurement measurement;
  measurement.SetSettings(m7100::kUnitInPerS);  // no buffer yet: kept for later
  EXPECT_EQ(measurement.GetUnit(), m7100::kUnitInPerS);
  measurement.Create(Block(0, 10.0f));
  m7100::DataBufferKovan* kovan = measurement.GetBuffer();
  // Copies, not pointers: compared through the pointers later, a unit would only be compared with
  // itself.
  const m7100::Unit overall[2] = {*kovan->GetSubBuffer(0)->GetMeasDef().GetUnitConst(),
                                  *kovan->GetSubBuffer(1)->GetMeasDef().GetUnitConst()};
  // The first round repeats the unit set before Create, the second changes it on a buffer that
  // already exists.
  for (const m7100::Unit& unit : {m7100::kUnitInPerS, m7100::kUnitMmPerS}) {
    measurement.SetSettings(unit);
    EXPECT_EQ(measurement.GetUnit(), unit);
    EXPECT_EQ(*kovan->GetSubBuffer(2)->GetMeasDef().GetUnitConst(), unit);
    EXPECT_EQ(*kovan->GetSubBuffer(3)->GetMeasDef().GetUnitConst(), unit);
    EXPECT_EQ(kovan->GetItem().node.measurement.evalSettings.GetGraphUnit(), unit);
    // The overall values keep the units the evaluation reads them in.
    EXPECT_EQ(*kovan->GetSubBuffer(0)->GetMeasDef().GetUnitConst(), overall[0]);
    EXPECT_EQ(*kovan->GetSubBuffer(1)->GetMeasDef().GetUnitConst(), overall[1]);
  }
}

TEST(KovanMeasurement, CollectBuffersGivesExactlyTheHeldBuffer) {
  KovanMeasurement measurement;
  m7100::DataBufferKovan other;
  // Two foreign entries show that the list is emptied and not appended to, even while there is no
  // buffer to hand over.
  std::vector<m7100::DataBuffer*> list{&other, &other};
  measurement.CollectBuffers(list);
  EXPECT_TRUE(list.empty());
  measurement.Create(Block(1, 10.0f));
  list = {&other};
  measurement.CollectBuffers(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], measurement.GetBuffer());
}

}  // namespace
