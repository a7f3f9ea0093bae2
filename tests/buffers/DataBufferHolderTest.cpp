/*
 * Checks the owner of a single data buffer: how it comes to hold one from an item, a measurement
 * setup or a bare definition, and how it lets go of it. The concrete buffer type follows from the
 * measurement type, and a source without a matching buffer leaves the holder empty instead of
 * failing. The last tests watch the project through a fake: deleting a buffer that has written
 * records passes its current value on, so the moment of deletion matters.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferHolder.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"

namespace {

using m7100::DataBuffer;

// The definition's type decides which buffer class the factory creates; the id lets the tests see
// which item a buffer came from.
ProjectItem MeasurementItem(MeasType type, std::uint32_t id) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  EXPECT_TRUE(item.node.measurement.definition.SetType(type));
  return item;
}

TEST(DataBufferHolder, StartsEmpty) {
  DataBufferHolder holder;
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(holder.GetConst(), nullptr);
  EXPECT_EQ(holder.GetMeasDef(), nullptr);
  EXPECT_EQ(holder.GetMeasDefConst(), nullptr);
  EXPECT_FALSE(holder);
}

TEST(DataBufferHolder, FromItemHoldsABufferWithoutProject) {
  const ProjectItem item = MeasurementItem(kMeasSpectrum, 12);
  DataBufferHolder holder(&item);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(typeid(*holder.Get()), typeid(m7100::DataBufferSpec));
  EXPECT_EQ(holder->GetItem(), item);
  EXPECT_EQ(holder->GetProject(), nullptr);
  ASSERT_NE(holder.GetMeasDef(), nullptr);
  // The holder hands out the definition inside the buffer, not a copy, so changes made through it
  // reach the buffer.
  EXPECT_EQ(holder.GetMeasDef(), &holder->GetMeasDef());
  EXPECT_EQ(*holder.GetMeasDefConst(), item.node.measurement.definition);
}

TEST(DataBufferHolder, ResetReplacesOrEmpties) {
  const ProjectItem spectrum = MeasurementItem(kMeasSpectrum, 1);
  DataBufferHolder holder(&spectrum);
  const ProjectItem aps = MeasurementItem(kMeasAps, 2);
  holder.Reset(&aps);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(typeid(*holder.Get()), typeid(m7100::DataBufferAps));
  EXPECT_EQ(holder->GetItem().id, 2u);

  // A measurement place is no measurement and gets no buffer. Reset() must then drop the old
  // buffer too, or the holder would go on showing the previous item.
  ProjectItem place;
  place.MakeMeasPlace();
  holder.Reset(&place);
  EXPECT_EQ(holder.Get(), nullptr);
  holder.Reset(&aps);
  holder.MakeEmpty();
  EXPECT_EQ(holder.Get(), nullptr);
}

TEST(DataBufferHolder, ResetFromItemCopyMakesATemporaryMeasurement) {
  MeasurementSetup setup;
  ASSERT_TRUE(setup.definition.SetType(kMeasStat));
  setup.definition.settings.stat.lowFrequency = 2.0f;
  // A value away from the default, so the comparison below shows that the whole setup arrives and
  // not just its definition.
  setup.conditionId = 99;
  setup.valid = 1;
  DataBufferHolder holder;
  holder.ResetFromItemCopy(setup);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(typeid(*holder.Get()), typeid(m7100::DataBufferStatic));
  EXPECT_EQ(holder->GetItem().node.nodeType, kNodeMeasurement);
  EXPECT_EQ(holder->GetItem().id, 0u);
  EXPECT_EQ(holder->GetItem().node.measurement, setup);
  EXPECT_EQ(holder->GetItem().node.measurement.conditionId, 99u);
}

TEST(DataBufferHolder, FromMeasDefGivesIdDefinitionAndDefaultEvaluation) {
  MeasDef def;
  ASSERT_TRUE(def.SetType(kMeasAps));
  def.settings.aps.revolutions = 12;
  DataBufferHolder holder = DataBufferHolder::FromMeasDef(def, 321);
  ASSERT_NE(holder.Get(), nullptr);
  EXPECT_EQ(holder->GetItem().id, 321u);
  EXPECT_EQ(*holder.GetMeasDefConst(), def);
  EXPECT_EQ(holder->GetItem().node.measurement.evalSettings, MeasEvalSettings());

  MeasDef none;
  // A type that can be set in a definition but has no buffer: the holder, full until now, ends up
  // empty.
  ASSERT_TRUE(none.SetType(kMeasSpectrum2));
  holder.ResetFromMeasDef(none, 4);
  EXPECT_EQ(holder.Get(), nullptr);
}

TEST(DataBufferHolder, MoveTransfersTheBuffer) {
  const ProjectItem item = MeasurementItem(kMeasStat, 8);
  DataBufferHolder first(&item);
  // Kept to show that a move passes on the same object instead of creating a second one.
  DataBuffer* buffer = first.Get();
  DataBufferHolder second(std::move(first));
  EXPECT_EQ(second.Get(), buffer);
  DataBufferHolder third;
  third = std::move(second);
  EXPECT_EQ(third.Get(), buffer);
}

TEST(DataBufferHolder, DeletingAfterAppendedRecordsHandsTheKindsValueToTheProject) {
  pm::test::TempDir dir;
  pm::test::FakeItemOwnerProject project;
  const ProjectItem item = MeasurementItem(kMeasStat, 9);
  DataBufferHolder holder;
  holder.Adopt(m7100::CreateDataBufferForItem(&item, &project));
  ASSERT_NE(holder.Get(), nullptr);
  // The open output stream makes the record below count as appended, which is what triggers the
  // handover on deletion.
  ASSERT_TRUE(holder->OpenOutputFile(dir.wpath()));
  dynamic_cast<m7100::DataBufferStatic&>(*holder.Get()).SetValue(4.5);
  MeasHeader header;
  header.itemId = 9;
  header.time = FILETIME{1000, 30000000};
  ASSERT_TRUE(holder->NewData(header, true, false));

  // Deletion must ask for the value while the derived part of the object still exists; from the
  // base destructor a virtual call would no longer reach the static kind's version.
  holder.MakeEmpty();
  // Once, while the buffer was still whole: the value is the static kind's.
  ASSERT_EQ(project.replacements.size(), 1u);
  EXPECT_EQ(project.replacements[0].flag, 0);
  const ItemValue& stored = project.replacements[0].item.node.measurement.currentValue;
  EXPECT_TRUE(stored.HasValidFlags());
  EXPECT_EQ(stored.value, 4.5);
  EXPECT_EQ(stored.time.dwHighDateTime, 30000000u);
}

TEST(DataBufferHolder, DeletingWithoutAppendedRecordsLeavesTheProjectAlone) {
  pm::test::FakeItemOwnerProject project;
  const ProjectItem item = MeasurementItem(kMeasStat, 9);
  DataBufferHolder holder;
  holder.Adopt(m7100::CreateDataBufferForItem(&item, &project));
  MeasHeader header;
  // Accepted without an output stream, but nothing is appended, so deletion has nothing to report.
  ASSERT_TRUE(holder->NewData(header, true, false));  // no output stream: only unsaved
  holder.MakeEmpty();
  EXPECT_TRUE(project.replacements.empty());
}

}  // namespace
