/*
 * Pins down the built-in measurement templates, the byte layout of a saved list, list editing and
 * the settings derived from a template. Lists travel through real files in a temporary directory,
 * so a test can compare the raw bytes, cut them short or forge them before loading. The layout
 * test establishes that each record's length word counts itself, and the test with cut files
 * relies on this to find a record's start.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "analysis/MeasTemplateList.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/io/StreamFile.h"
#include "datamodel/units/Unit.h"

namespace {

using pm::test::TempDir;

class MeasTemplateListTest : public ::testing::Test {
 protected:
  std::string SaveBytes(const MeasTemplateList& list) {
    const std::wstring path = dir_.WFile(L"saved");
    {
      // The inner scope destroys the stream before the file is read back below.
      m7100::StreamFile stream;
      EXPECT_TRUE(stream.OpenCreate(path.c_str()));
      stream.Truncate(0);
      EXPECT_TRUE(list.Save(stream));
    }
    return pm::test::ReadFileBytes(dir_.File("saved"));
  }
  // Returns what Load reports and leaves the list as the caller passed it, so templates already in
  // it remain.
  bool LoadBytes(const std::string& bytes, MeasTemplateList& list) {
    pm::test::WriteFileBytes(dir_.File("load"), bytes);
    m7100::StreamFile stream;
    EXPECT_TRUE(stream.OpenRead(dir_.WFile(L"load").c_str()));
    return list.Load(stream);
  }

  TempDir dir_;
};

// Copies the word out with memcpy because names of any length put it at unaligned offsets. The
// caller must make sure that four bytes exist at the offset.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

TEST_F(MeasTemplateListTest, BuiltInsRowByRow) {
  const MeasTemplateList list = MeasTemplateList::CreateDefaults();
  ASSERT_EQ(list.GetCount(), 15);
  struct Row {
    const char* name;
    MeasType type;
    int detection;  // -1: none checked
    float low, high;
    int samples;
    std::uint32_t unitId, prefix, averages;
    int lines;
  };
  // A negative detection, low, samples or lines skips that check, and low also governs high. A low
  // of 0 is a real limit and is compared, as in the OVERALL rows.
  const Row rows[] = {
      {"SPEED", 6, -1, -1, -1, -1, 13, 4, 1, -1},
      {"ISO RMS", 1, 0, 10, 1000, 4096, 5, 5, 1, -1},
      {"BEARING RMS", 1, 0, 5000, 25600, 65536, 8, 4, 1, -1},
      {"LBEARING RMS", 1, 0, 500, 25600, 65536, 8, 4, 1, -1},
      {"OVERALL RMS", 1, 0, 0, 25600, 65536, 8, 4, 1, -1},
      {"ISO 0P", 1, 1, 10, 1000, 4096, 5, 5, 1, -1},
      {"BEARING 0P", 1, 1, 5000, 25600, 65536, 8, 4, 1, -1},
      {"LBEARING 0P", 1, 1, 500, 25600, 65536, 8, 4, 1, -1},
      {"OVERALL 0P", 1, 1, 0, 25600, 65536, 8, 4, 1, -1},
      {"SUBTYPE_ISO_TIME", 2, -1, 10, 1000, 4096, 5, 5, 1, -1},
      {"BEARING TIME", 2, -1, 5000, 25600, 32768, 8, 4, 1, -1},
      {"LBEARING TIME", 2, -1, 500, 25600, 32768, 8, 4, 1, -1},
      {"OVERALL TIME", 2, -1, 0, 25600, 65536, 8, 4, 1, -1},
      {"ISO SPEC", 4, -1, 10, 1600, -1, 5, 5, 4, 1600},
      {"OVERALL SPEC", 4, -1, 0, 25600, -1, 8, 4, 16, 1600},
  };
  for (int i = 0; i < 15; ++i) {
    const Row& row = rows[i];
    const MeasTemplate& t = list.GetAt(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(t.name, row.name);
    EXPECT_EQ(t.number, 0u);
    // Subtypes follow the list order from 1: SPEED has 1 and OVERALL SPEC has 15.
    EXPECT_EQ(t.GetSubtype(), static_cast<std::uint32_t>(i + 1));
    EXPECT_FALSE(t.IsGeneral());
    EXPECT_EQ(t.def.type, row.type);
    if (row.detection >= 0) {
      ASSERT_NE(t.def.GetDetectionTypePtrConst(), nullptr);
      EXPECT_EQ(*t.def.GetDetectionTypePtrConst(), static_cast<std::uint32_t>(row.detection));
    }
    if (row.low >= 0) {
      ASSERT_NE(t.def.GetLowFrequencyPtrConst(), nullptr);
      // Exact comparison works because these whole numbers are all representable in a float.
      EXPECT_EQ(*t.def.GetLowFrequencyPtrConst(), row.low);
      EXPECT_EQ(*t.def.GetHighFrequencyPtrConst(), row.high);
    }
    if (row.samples >= 0) {
      ASSERT_NE(t.def.GetSampleCountPtrConst(), nullptr);
      EXPECT_EQ(*t.def.GetSampleCountPtrConst(), row.samples);
    }
    ASSERT_NE(t.def.GetUnitConst(), nullptr);
    EXPECT_TRUE(t.def.GetUnitConst()->Is(row.unitId, row.prefix));
    std::uint32_t averages = 0;
    EXPECT_TRUE(t.def.GetAverageCount(averages));
    EXPECT_EQ(averages, row.averages);
    if (row.lines >= 0) {
      EXPECT_EQ(*t.def.GetLinesPtrConst(), row.lines);
    }
  }
}

TEST_F(MeasTemplateListTest, FileLayoutAndRoundTrip) {
  MeasTemplateList list = MeasTemplateList::CreateDefaults();
  MeasTemplate own;
  own.name = "Pump \xC4\x8C";  // UTF-8, 7 bytes
  own.number = 9;              // never stored
  list.InsertAt(own, 2);
  const std::string bytes = SaveBytes(list);
  ASSERT_GE(bytes.size(), 4u);
  // The explicit length 4 is needed because a plain C string would end at the first zero byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x00\x00\x00", 4));
  std::size_t at = 4;
  for (int i = 0; i < list.GetCount(); ++i) {
    const MeasTemplate& t = list.GetAt(i);
    const std::uint32_t d = t.def.ChunkSize();
    const std::uint32_t n = static_cast<std::uint32_t>(t.name.size());
    // A record is its length word, the name's length word, the name and the definition, and the
    // total includes the length word itself. For the 7-byte name the definition starts 15 bytes in
    // and the record takes 15 + d. A mismatch ends the test, since later offsets would be
    // meaningless.
    ASSERT_EQ(U32At(bytes, at), 4 + (4 + n) + d) << i;
    EXPECT_EQ(U32At(bytes, at + 4), n) << i;
    EXPECT_EQ(bytes.substr(at + 8, n), t.name) << i;
    EXPECT_EQ(U32At(bytes, at + 8 + n), d) << i;  // the definition's own chunk follows
    at += 4 + (4 + n) + d;
  }
  EXPECT_EQ(at, bytes.size());  // no count, no trailer

  MeasTemplateList loaded;
  EXPECT_TRUE(LoadBytes(bytes, loaded));
  // Loading cannot bring back the 9, so the source is set to 0 before the lists are compared.
  list.GetAt(2).number = 0;
  EXPECT_TRUE(loaded == list);
  EXPECT_TRUE(loaded.GetAt(2).IsGeneral());
  // Load appends.
  EXPECT_TRUE(LoadBytes(bytes, loaded));
  // The 15 built-ins and the inserted template make 16, loaded twice.
  EXPECT_EQ(loaded.GetCount(), 32);
}

TEST_F(MeasTemplateListTest, HeaderOnlyNameOnlyAndCutFiles) {
  MeasTemplateList list;
  EXPECT_TRUE(LoadBytes(std::string("\x04\x00\x00\x00", 4), list));
  EXPECT_EQ(list.GetCount(), 0);

  // A template chunk with the name alone: the default definition.
  std::string nameOnly("\x04\x00\x00\x00\x0B\x00\x00\x00\x03\x00\x00\x00" "abc", 15);
  // The length 0x0B is 11 = 4 + (4 + 3), which leaves no bytes for a definition. The literal is
  // split before "abc" because those letters would otherwise be read as further hex digits of the
  // escape.
  EXPECT_TRUE(LoadBytes(nameOnly, list));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0).name, "abc");
  EXPECT_TRUE(list.GetAt(0).def == MeasDef::Default());

  // Cut in the middle of the fourth template: three stay, the stop is logged.
  const std::string full = SaveBytes(MeasTemplateList::CreateDefaults());
  std::size_t fourth = 4;
  // Adding three record lengths to the 4 header bytes gives the start of the fourth record.
  // LBEARING RMS has 12 characters, so its name ends 20 bytes in and the cut at 30 falls inside
  // the definition.
  for (int i = 0; i < 3; ++i) fourth += U32At(full, fourth);
  pm::test::MainLogCapture log;
  MeasTemplateList cut;
  EXPECT_FALSE(LoadBytes(full.substr(0, fourth + 30), cut));
  ASSERT_EQ(cut.GetCount(), 3);
  EXPECT_EQ(cut.GetAt(2).name, "BEARING RMS");
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The log counts templates from 1, so three loaded ones mean a stop at 4.
  EXPECT_NE(lines[0].find("MeasTemplateList: loading stopped at template 4"), std::string::npos) << lines[0];

  // A name claiming 10 MB in a short file stops cleanly.
  std::string huge("\x04\x00\x00\x00\x20\x00\x00\x00\x00\x00\xA0\x00" "abcdefgh", 20);
  MeasTemplateList claimed;
  // The record claims 32 bytes and its name 0x00A00000 = 10485760, but only 8 bytes follow. The
  // failed template must not appear in the list.
  EXPECT_FALSE(LoadBytes(huge, claimed));
  EXPECT_EQ(claimed.GetCount(), 0);
  // An empty file has no header.
  EXPECT_FALSE(LoadBytes(std::string(), claimed));
}

TEST_F(MeasTemplateListTest, LongNamesRoundTrip) {
  MeasTemplateList list;
  MeasTemplate big;
  // This is the very length claimed by the forged file above, so that load fails for lack of bytes
  // and not because of a limit on names.
  big.name.assign(10 * 1024 * 1024, 'x');
  list.InsertAt(big, 0);
  MeasTemplateList loaded;
  EXPECT_TRUE(LoadBytes(SaveBytes(list), loaded));
  EXPECT_TRUE(loaded == list);
}

TEST_F(MeasTemplateListTest, InsertRemoveAndReset) {
  MeasTemplateList list;
  MeasTemplate a, b, c;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  list.InsertAt(a, 0);
  list.InsertAt(b, list.GetCount());  // at the count: appended
  list.InsertAt(c, 0);                // prepended
  // The order is now c, a, b.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetAt(0).name, "c");
  EXPECT_EQ(list.GetAt(2).name, "b");
  EXPECT_TRUE(list.RemoveAt(0));
  // Index 5 is past the two remaining templates: the call reports false and changes nothing.
  EXPECT_FALSE(list.RemoveAt(5));
  EXPECT_EQ(list.GetAt(0).name, "a");
  list.ResetToDefaults();
  // Resetting replaces a and b; appending would give 17.
  EXPECT_EQ(list.GetCount(), 15);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(MeasTemplateListTest, MakeSettings) {
  const MeasTemplateList list = MeasTemplateList::CreateDefaults();
  const m7100::Unit rpm(14, m7100::kNoPrefix);
  MeasDef def;
  // A built-in speed template takes the unit passed in, so 14 replaces its own 13.
  list.GetAt(0).MakeSettings(def, rpm, false);  // SPEED
  EXPECT_EQ(def.type, kMeasSpeed);
  EXPECT_TRUE(def.GetUnitConst()->Is(14, m7100::kNoPrefix));
  // The same def is reused throughout, so each call has to overwrite the unit left by the previous
  // one.
  list.GetAt(1).MakeSettings(def, rpm, true);  // ISO RMS, imperial
  EXPECT_TRUE(def.GetUnitConst()->Is(6, m7100::kNoPrefix));
  list.GetAt(1).MakeSettings(def, rpm, false);
  EXPECT_TRUE(def.GetUnitConst()->Is(5, 5));
  list.GetAt(2).MakeSettings(def, rpm, true);  // g is no velocity
  EXPECT_TRUE(def.GetUnitConst()->Is(8, m7100::kNoPrefix));

  MeasTemplate general;  // the user's own: copied unchanged
  general.def = list.GetAt(1).def;
  general.SetSubtype(MeasTemplate::kGeneral);
  general.def.type = kMeasSpeed;
  general.def.LoadDefaultSettings(kMeasSpeed);
  const m7100::Unit hz(13, m7100::kNoPrefix);
  // Set after the defaults are loaded so that this unit is the one that stands. It differs from
  // rpm, so the comparison below fails if the passed unit gets applied as it was for the built-in
  // SPEED.
  general.def.SetUnit(&hz);
  general.MakeSettings(def, rpm, true);
  EXPECT_TRUE(def == general.def);
}

TEST_F(MeasTemplateListTest, ListFileThroughTheSafeSave) {
  const std::wstring path = dir_.WFile(L"meas_templates");
  MeasTemplateList first = MeasTemplateList::CreateDefaults();
  ASSERT_TRUE(first.SaveFile(path));
  MeasTemplateList second = first;
  // Dropping one template makes the lists differ, so the final comparison can tell the backup from
  // the newer save.
  second.RemoveAt(0);
  ASSERT_TRUE(second.SaveFile(path));  // the first list is the ".backup" now
  // Leaves the header and half a length word, so the main file cannot be loaded and LoadFile has
  // to fall back to the backup.
  pm::test::WriteFileBytes(dir_.File("meas_templates"), std::string("\x04\x00\x00\x00\x50\x00", 6));
  MeasTemplateList loaded;
  // This template must be gone afterwards: unlike Load, LoadFile replaces the contents.
  loaded.InsertAt(MeasTemplate(), 0);
  EXPECT_TRUE(loaded.LoadFile(path));
  EXPECT_TRUE(loaded == first);
}

}  // namespace
