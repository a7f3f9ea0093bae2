// A real data buffer working on an item of an opened route: what it hands back through
// the owner interface lands in the project as the editing operations say.

#include <gtest/gtest.h>

#include <filesystem>

#include "RouteFixture.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferStatic.h"
#include "projects/ProjectAnalyser.h"

namespace {

using m7100::ProjectAnalyser;
using pm::test::FourLevelTree;
namespace fs = std::filesystem;

// Times differ only in the low part, so a larger k is a later time: k = 0 gives 1000, k = 1 gives
// 1001, which is 100 ns later.
FILETIME TimeOf(int k) {
  FILETIME time{};
  time.dwLowDateTime = 1000u + static_cast<DWORD>(k);
  time.dwHighDateTime = 0x01DA0000u;
  return time;
}

class ProjectBufferTest : public pm::test::RouteFolder {
 protected:
  void SetUp() override {
    SaveTree(FourLevelTree());
    ASSERT_EQ(project.Open(Folder(), L"Route", false), m7100::NoError);
    // The buffer is handed the project's address, so the project has to be open and hold item 4
    // before this call.
    buffer = m7100::CreateDataBufferForItem(project.FindItem(4), &project);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Allocate(static_cast<int>(buffer->GetLiveHeader().valueCount)));
  }
  // One final record of the value in the item's data file.
  void Measure(double value, int k) {
    fs::create_directories(File("data"));
    ASSERT_TRUE(buffer->OpenOutputFile(MakeDataFolderPath(Path())));
    // The cast to a reference throws std::bad_cast if the factory made another kind of buffer, so
    // the test fails here instead of writing through a wrong type.
    dynamic_cast<m7100::DataBufferStatic&>(*buffer).SetValue(value);
    buffer->PostRead();
    MeasHeader header;
    header.itemId = 4;
    header.time = TimeOf(k);
    header.measTime = TimeOf(k);
    header.valueCount = buffer->GetLiveHeader().valueCount;
    ASSERT_TRUE(buffer->NewData(header, true, false));
    ASSERT_TRUE(buffer->CloseOutputFile());
  }

  // Declared before the buffer, so it is destroyed after it: the buffer was given a pointer to
  // this project.
  ProjectAnalyser project;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

TEST_F(ProjectBufferTest, TheMeasuredValueReachesTheRouteAndItsSave) {
  Measure(3.5, 0);
  // Asked before StoreCurrentValue and MarkItemChanged, so the item must count as having data
  // before its value is handed over.
  EXPECT_TRUE(project.ItemHasData(4, true));
  buffer->StoreCurrentValue();
  buffer->MarkItemChanged();  // ReplaceItem, not structural
  const MeasurementSetup& stored = project.FindItem(4)->node.measurement;
  // Only the lowest bit is compared; other state flags may be set as well.
  EXPECT_EQ(stored.stateFlags & 1, 1);
  EXPECT_TRUE(stored.currentValue.HasValidFlags());
  EXPECT_DOUBLE_EQ(stored.currentValue.value, 3.5);
  EXPECT_TRUE(project.IsItemContentsChanged());
  // Still false here, so the true expected further down can come only from the rename.
  EXPECT_FALSE(project.IsItemsChanged());

  buffer->SetItemName("Renamed", 0);  // a structural replacement
  EXPECT_EQ(std::string(project.FindItem(4)->name), "Renamed");
  EXPECT_TRUE(project.IsItemsChanged());

  ASSERT_EQ(project.Save(), m7100::NoError);
  // A second project reads the folder afresh, so the checks below see what was saved, not what the
  // first one holds in memory.
  ProjectAnalyser reopened;
  ASSERT_EQ(reopened.Open(Folder(), L"Route", false), m7100::NoError);
  EXPECT_DOUBLE_EQ(reopened.FindItem(4)->node.measurement.currentValue.value, 3.5);
  EXPECT_EQ(reopened.SubtreeMeasureState(3), 4);  // 4 measured, 5 not
  EXPECT_EQ(std::string(reopened.FindItem(4)->name), "Renamed");
}

TEST_F(ProjectBufferTest, StoringTheMeasuredItemResetsItAndDeletesItsData) {
  Measure(3.5, 0);
  buffer->StoreCurrentValue();
  buffer->MarkItemChanged();
  // The name carries the item id padded to five digits, 4 giving 00004. Seeing the file now gives
  // its absence below a meaning.
  ASSERT_TRUE(fs::exists(File("data/Data_00004.bin")));
  ASSERT_TRUE(buffer->StoreItemToProject());
  const MeasurementSetup& stored = project.FindItem(4)->node.measurement;
  EXPECT_EQ(stored.stateFlags, 0);
  EXPECT_FALSE(stored.currentValue.HasValidFlags());
  EXPECT_FALSE(fs::exists(File("data")));  // the file and the folder left empty by it
  EXPECT_FALSE(project.ItemHasData(4, true));
}

TEST_F(ProjectBufferTest, AnIncompatibleDefinitionIsRefusedOnceTheItemHasData) {
  Measure(3.5, 0);
  // A copy, not the pointer, so that a partly applied replacement would show in the comparison.
  const ProjectItem before = *project.FindItem(4);
  ProjectItem changed = buffer->GetItem();
  changed.node.measurement.definition.SetType(kMeasTime);
  EXPECT_EQ(project.ReplaceItem(changed, 1), m7100::BadArg);
  EXPECT_TRUE(*project.FindItem(4) == before);
  // The buffer's limits go into the route's extension through the same interface.
  Json::Value limits(Json::objectValue);
  // Appending to the missing member turns it into an array, giving {"alarm_ids": [1]}, which names
  // the level with id 1 built below.
  limits["alarm_ids"].append(1);
  Json::Value levels(Json::arrayValue);
  Json::Value level(Json::objectValue);
  level["id"] = 1;
  levels.append(level);
  buffer->EvaluateLimits(limits, levels);
  EXPECT_EQ(project.GetItemLimits(4), limits);
  EXPECT_EQ(buffer->GetItemExtension(), limits);
  EXPECT_EQ(project.GetAlarmLevels(), levels);
}

}  // namespace
