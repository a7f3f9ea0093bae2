// The long-term average buffer: its static-values record and the old-format record.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"

namespace {

// Builds a buffer through the factory. The item is a local that is gone once this returns, so
// callers work with the returned buffer alone. EXPECT_TRUE is used because an ASSERT macro cannot
// stand in a function that returns a value.
std::unique_ptr<m7100::DataBuffer> MakeLongTermAverage() {
  ProjectItem item;
  item.MakeMeasurement();
  EXPECT_TRUE(item.node.measurement.definition.SetType(kMeasLongTermAvg));
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

TEST(DataBufferStaticTrend, ANewBufferHoldsADefaultRecord) {
  auto buffer = MakeLongTermAverage();
  auto* trend = dynamic_cast<m7100::DataBufferStaticTrend*>(buffer.get());
  ASSERT_NE(trend, nullptr);
  EXPECT_EQ(trend->GetStaticValues(), StaticValues());
  EXPECT_EQ(trend->GetChannelKinds(), (std::vector<std::int32_t>{1}));
  // For an argument of 100 the answer is 8, not 800, so the size does not grow by eight bytes per
  // value here.
  EXPECT_EQ(trend->GetDataSize(100), 8u);
}

TEST(DataBufferStaticTrend, OldRecordIsThePackedRecordUnchanged) {
  auto buffer = MakeLongTermAverage();
  auto& trend = dynamic_cast<m7100::DataBufferStaticTrend&>(*buffer);
  StaticValues& values = trend.GetStaticValues();
  // Index 2 is the third slot. Each field gets a value unlike the others, so a mix-up of offsets
  // would show.
  values.averages[2].count = 77;
  values.averages[2].completed = 1;
  values.live.value = 4.5;
  values.fastChange.danger = 9.0;

  auto old = m7100::DataBufferOld::Create(kMeasLongTermAvg, kMeasStat);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(old->GetDataSize(), 236u);
  ASSERT_TRUE(trend.ExportToOld(*old));
  EXPECT_EQ(old->GetByte(90), 1);          // slot 3 completed
  EXPECT_EQ(old->GetByte(90 + 17), 77);    // its count
  EXPECT_EQ(old->GetDouble(188), 4.5);     // live value
  // The eight bytes from 228 end at 236, the record size checked above.
  EXPECT_EQ(old->GetDouble(228), 9.0);     // danger

  auto other = MakeLongTermAverage();
  auto& back = dynamic_cast<m7100::DataBufferStaticTrend&>(*other);
  ASSERT_TRUE(back.ImportFromOld(*old));
  EXPECT_EQ(back.GetStaticValues(), values);

  // A holder of another class is ignored.
  auto single = m7100::DataBufferOld::Create(kMeasStat, kMeasStat);
  ASSERT_NE(single, nullptr);
  // A copy, not a reference: GetStaticValues hands out the live record, which would otherwise be
  // compared with itself.
  const StaticValues before = back.GetStaticValues();
  EXPECT_FALSE(back.ImportFromOld(*single));
  EXPECT_FALSE(back.ExportToOld(*single));
  EXPECT_EQ(back.GetStaticValues(), before);
}

}  // namespace
