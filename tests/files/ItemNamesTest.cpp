/*
 * Checks the default names of project items, the paths of their data files, and the sorting of
 * directory entries. The name tests build an item in memory, fill its measurement definition
 * through setters that take pointers and report success, and compare the formatted text. Asserting
 * on each setter ends a test early, before a refused value could show up as a puzzling name
 * mismatch. The path and sorting tests call free functions on values given in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "datamodel/units/Unit.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"

namespace {

// The buffer starts zeroed, so the conversion to a string ends properly even for a name that
// writes few or no characters.
std::string DefaultName(const ProjectItem& item) {
  char buffer[200] = {};
  item.GetDefaultName(buffer, sizeof(buffer));
  return buffer;
}

// The item becomes a measurement first, because the type is set on the definition inside that
// node. EXPECT is used since the ASSERT macros only work in functions that return void.
ProjectItem Measurement(std::uint32_t id, MeasType type) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  EXPECT_TRUE(item.node.measurement.definition.SetType(type));
  return item;
}

// Numbers are padded to at least three digits: 7 gives 007, while 1234 keeps all four.
TEST(ItemDefaultName, NodesByNumberNeverCut) {
  ProjectItem root;
  root.id = 7;
  EXPECT_EQ(DefaultName(root), "007_root");
  ProjectItem machine;
  machine.id = 12;
  machine.node.nodeType = kNodeMachine;
  EXPECT_EQ(DefaultName(machine), "012_machine");
  ProjectItem place;
  place.MakeMeasPlace();
  place.id = 1234;
  EXPECT_EQ(DefaultName(place), "1234_measplace");
}

TEST(ItemDefaultName, SpectrumWithBandLinesAndUnit) {
  ProjectItem item = Measurement(12, kMeasSpectrum);
  MeasDef& def = item.node.measurement.definition;
  // Channels count from zero in the definition and from one in the name, so 0 appears as ch:1.
  const std::uint8_t channel = 0;
  const float low = 10.0f;
  const float high = 1600.0f;
  const std::int32_t lines = 1600;
  const m7100::Unit mmPerS(5, 5);
  ASSERT_TRUE(def.SetChannel(&channel));
  ASSERT_TRUE(def.SetLowFrequency(&low));
  ASSERT_TRUE(def.SetHighFrequency(&high));
  ASSERT_TRUE(def.SetLines(&lines));
  ASSERT_TRUE(def.SetUnit(&mmPerS));
  EXPECT_EQ(DefaultName(item), "012_spec_ch:1_B:10-1600_L:1600_mm/s");
  // Stores the same text in the item itself, together with the code page it was asked for.
  item.SetDefaultName(1250);
  EXPECT_STREQ(item.name, "012_spec_ch:1_B:10-1600_L:1600_mm/s");
  EXPECT_EQ(item.codePage, 1250u);
}

TEST(ItemDefaultName, TriggerControlMicroSignAndImage) {
  ProjectItem stat = Measurement(1, kMeasStat);
  MeasDef& def = stat.node.measurement.definition;
  const std::uint8_t on = 1;
  const std::uint8_t off = 0;
  const std::int32_t samples = 4096;
  const m7100::Unit micrometre(2, 6);
  ASSERT_TRUE(def.SetSampleCount(&samples));
  ASSERT_TRUE(def.SetUnit(&micrometre));
  ASSERT_TRUE(def.SetTriggerControl(&on));
  const std::string triggered = DefaultName(stat);
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  // The band between prefix and sample count is left open.
  EXPECT_EQ(triggered.rfind("001_stat_ch:", 0), 0u) << triggered;
  EXPECT_NE(triggered.find("_R:4096_um"), std::string::npos) << triggered;
  EXPECT_EQ(triggered.substr(triggered.size() - 3), "_um");
  // The same 4096 samples are labelled R with trigger control on and NS with it off.
  ASSERT_TRUE(def.SetTriggerControl(&off));
  EXPECT_NE(DefaultName(stat).find("_NS:4096_um"), std::string::npos);

  // This type adds no word of its own, so only the number and its underscore remain.
  EXPECT_EQ(DefaultName(Measurement(5, kMeasIrCamera)), "005_");
  EXPECT_EQ(DefaultName(Measurement(6, kMeasRecord)), "006_record");
}

TEST(ItemDefaultName, DensityWrapsTheInnerPatternWithOnePrefix) {
  ProjectItem density = Measurement(3, kMeasDensity);
  MeasDef& def = density.node.measurement.definition;
  const std::uint32_t duration = 60;
  const std::uint32_t interval = 2;
  const std::uint32_t bands = 5;
  ASSERT_TRUE(def.SetDensityDuration(&duration));
  ASSERT_TRUE(def.SetDensityInterval(&interval));
  ASSERT_TRUE(def.SetDensityBandsPerInterval(&bands));
  // The inner part of the name follows the effective type, so the stat pattern expected below
  // depends on this.
  ASSERT_EQ(def.GetEffectiveMeasType(), kMeasStat);
  const std::string name = DefaultName(density);
  EXPECT_EQ(name.rfind("003_density_d:60sec_i:2_bpi:5_stat_ch:1_B:", 0), 0u) << name;
  // Searching from index 1 passes over the leading number; finding nothing shows that the inner
  // pattern did not add the prefix again.
  EXPECT_EQ(name.find("003_", 1), std::string::npos);
}

TEST(ItemDefaultName, CutToTheBufferWithTerminator) {
  ProjectItem item = Measurement(12, kMeasSpectrum);
  char buffer[10];
  // Filling with x means a zero byte can only come from FormatName. Nine characters and the
  // terminator use up the ten bytes.
  std::memset(buffer, 'x', sizeof(buffer));
  item.FormatName(buffer, sizeof(buffer), true);
  EXPECT_EQ(std::string(buffer), "012_spec_");
}

// Numbers in paths are padded to five digits and never shortened, as 123456 shows. An empty folder
// gives a bare file name without a leading separator.
TEST(ItemFileNames, NumberedPathsAndFolders) {
  EXPECT_EQ(MakeItemDataFilePath(L"proj", 42), L"proj/data/Data_00042.bin");
  EXPECT_EQ(MakeDataFilePath(L"", 42), L"Data_00042.bin");
  EXPECT_EQ(MakeItemRecordsPath(L"p", 1), L"p/records/Records_00001");
  EXPECT_EQ(MakeItemImagesPath(L"p", 1), L"p/images/Images_00001");
  EXPECT_EQ(MakeItemRefFilePath(L"p", 123456), L"p/ref/Ref_123456.bin");
  EXPECT_EQ(MakeItemNoticesFilePath(L"p", 9), L"p/notices/Notices_00009.txt");
  EXPECT_EQ(MakeBordersFolderPath(L"p"), L"p/borders");
}

TEST(ItemFileNames, TimeStampNames) {
  FILETIME time{};
  // FILETIME counts 100 ns steps in two 32-bit halves. The last 890000 steps are 89 ms, printed as
  // 089.
  const std::uint64_t ticks = 132593079670890000ull;  // 2021-03-04 05:06:07.089
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  EXPECT_EQ(FormatTimeStampName(time), L"2021_03_04_05_06_07_089");
  EXPECT_EQ(MakeRecordFilePath(L"p", 3, time), L"p/records/Records_00003/2021_03_04_05_06_07_089");
  EXPECT_EQ(MakeImageFilePath(L"p", 3, time), L"p/images/Images_00003/2021_03_04_05_06_07_089");
  // This variant puts the numbered folder straight under the given path, without the images level.
  EXPECT_EQ(MakeImageFilePathIn(L"p", 3, time), L"p/Images_00003/2021_03_04_05_06_07_089");
}

TEST(ItemFileNames, SortsByNameUnitsAndByTime) {
  std::vector<WIN32_FIND_DATAW> entries(4);
  const wchar_t* names[] = {L"b", L"ab", L"a", L"B"};
  for (int i = 0; i < 4; ++i) {
    std::wcscpy(entries[i].cFileName, names[i]);
    // The times fall from 10 for b to 7 for B, so B is the oldest entry and b the newest.
    entries[i].ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(10 - i);
  }
  SortFindDataByName(entries);
  std::vector<std::wstring> sorted;
  for (const auto& e : entries) sorted.emplace_back(e.cFileName);
  // The order follows character codes: capital B (0x42) comes before a (0x61), and a comes before
  // the longer ab.
  EXPECT_EQ(sorted, (std::vector<std::wstring>{L"B", L"a", L"ab", L"b"}));
  SortFindDataByTime(entries);
  EXPECT_EQ(std::wstring(entries[0].cFileName), L"B");
  EXPECT_EQ(std::wstring(entries[3].cFileName), L"b");
}

}  // namespace
