/*
 * Checks the chunk records of a script one by one and then the script file as a whole. ChunkBytes
 * and ReadChunkBytes pass a record through a memory stream, so tests can check offsets, shorten a
 * chunk and read it again. FullScript supplies a filled script for the file tests, which save,
 * damage, reload and compare it in a temporary folder. The last test merges scripts in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "platform/base/CodePage.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "projects/OrnatChannelEntry.h"
#include "projects/OrnatScript.h"
#include "projects/OrnatScriptHead.h"
#include "projects/ScriptPoint.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Takes the record by value, so temporaries work too and the caller's record stays as it was. The
// record must fit the 64 KiB block; the stream position after writing gives the chunk's length.
template <class Record>
std::string ChunkBytes(Record record) {
  std::string block(1 << 16, '\0');
  m7100::StreamMem stream;
  stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
  EXPECT_TRUE(record.Write(stream));
  block.resize(static_cast<std::size_t>(stream.Tell()));
  return block;
}

// The string's size limits the stream, and the chunk also states its own length in the first word.
// A test that shortens the string therefore has to patch that word as well.
template <class Record>
bool ReadChunkBytes(std::string bytes, Record& record) {
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return record.Read(stream);
}

// Copied because chunk fields are unaligned, such as the loop index at offset 5.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
double F64(const std::string& bytes, std::size_t at) {
  double v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

OrnatChannelEntry LoopEntry() {
  OrnatChannelEntry entry;
  entry.enabled = 1;
  entry.loopIndex = 3;
  entry.sourceId = 1234;
  entry.valueLow = 0.5;
  entry.valueHigh = 12.5;
  entry.currentBelowRange = 3.8;
  entry.currentAboveRange = 20.5;
  entry.currentOnSensorError = 3.6;
  entry.currentOnOtherFault = 22.0;
  entry.name = L"LP1";
  return entry;
}

TEST(OrnatChannelEntry, ChunkLayoutAndShortChunk) {
  const std::string bytes = ChunkBytes(LoopEntry());
  // The 61 bytes are the length word, the enabled byte, two 32-bit numbers and six doubles: 4 + 1
  // + 8 + 48.
  ASSERT_EQ(bytes.size(), 71u) << "61 + 4 + 2 x 3";
  EXPECT_EQ(LoopEntry().ChunkSize(), 71u);
  EXPECT_EQ(U32(bytes, 0), 71u);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(U32(bytes, 5), 3u);
  EXPECT_EQ(U32(bytes, 9), 1234u);
  const double fields[] = {0.5, 12.5, 3.8, 20.5, 3.6, 22.0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(F64(bytes, 13 + 8 * i), fields[i]) << i;
  // The name's length is counted in bytes, not characters: three UTF-16 characters give 6.
  EXPECT_EQ(U32(bytes, 61), 6u);
  // The literal is split because "\01" would be read as one octal escape instead of a zero byte
  // followed by the digit 1.
  EXPECT_EQ(bytes.substr(65), std::string("L\0P\0" "1\0", 6));

  OrnatChannelEntry read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  EXPECT_TRUE(read == LoopEntry());

  // A 21-byte chunk ends after value low.
  std::string shorter = bytes.substr(0, 21);
  PutU32(shorter, 0, 21);
  // read still holds the full entry from above, so this passes only if reading resets the fields
  // that the shorter chunk lacks.
  ASSERT_TRUE(ReadChunkBytes(shorter, read));
  EXPECT_EQ(read.enabled, 1);
  EXPECT_EQ(read.loopIndex, 3u);
  EXPECT_EQ(read.sourceId, 1234u);
  EXPECT_EQ(read.valueLow, 0.5);
  EXPECT_TRUE(read == [] {
    OrnatChannelEntry expected;
    expected.enabled = 1;
    expected.loopIndex = 3;
    expected.sourceId = 1234;
    expected.valueLow = 0.5;
    return expected;
  }()) << "the rest and the name at their defaults";

  OrnatChannelEntry a, b;
  // Entries with the same NaN count as equal, which a plain comparison of the doubles would deny.
  a.valueHigh = b.valueHigh = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(a == b);
  b.name = L"LP";
  EXPECT_FALSE(a == b);
}

TEST(OrnatScriptHead, AlwaysTwoHundredBlockBytes) {
  OrnatScriptHead head;
  head.firstNumber = 7;
  head.thirdFlag = 1;
  // Values 1 to 200 leave no zero in the block, so a zero found later means a byte that was not
  // read.
  for (int i = 0; i < 200; ++i) head.block[i] = static_cast<std::uint8_t>(i + 1);
  std::string bytes = ChunkBytes(head);
  ASSERT_EQ(bytes.size(), 223u);
  EXPECT_EQ(U32(bytes, 0), 223u);
  EXPECT_EQ(U32(bytes, 4), 7u);
  EXPECT_EQ(bytes[18], 1);
  EXPECT_EQ(U32(bytes, 19), 200u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[23]), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[222]), 200);

  // A file stating a block length of 10 is still read with 200 bytes and written with 200.
  PutU32(bytes, 19, 10);
  OrnatScriptHead read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  // The stated length is kept in the record although 200 bytes were read; the comparison below
  // depends on it.
  EXPECT_EQ(read.blockLength, 10u);
  EXPECT_EQ(read.block[199], 200);
  const std::string again = ChunkBytes(read);
  EXPECT_EQ(U32(again, 19), 200u);
  EXPECT_EQ(again.substr(23), std::string(bytes.substr(23)));

  // Equality looks at the first block-length bytes.
  OrnatScriptHead a = read, b = read;
  // With a block length of 10, index 50 lies outside the compared part and index 5 inside it.
  b.block[50] = 0;
  EXPECT_TRUE(a == b);
  b.block[5] = 0;
  EXPECT_FALSE(a == b);

  // A short chunk leaves the rest of the block at zero.
  std::string shorter = ChunkBytes(head).substr(0, 33);
  PutU32(shorter, 0, 33);
  ASSERT_TRUE(ReadChunkBytes(shorter, read));
  EXPECT_EQ(read.block[9], 10);
  EXPECT_EQ(read.block[10], 0);
}

TEST(ScriptPoint, DefaultChunkAndShortChunk) {
  ScriptPoint point;
  EXPECT_EQ(point.item.node.nodeType, kNodeMeasurement);
  EXPECT_EQ(point.item.node.measurement.valid, 1);
  EXPECT_EQ(point.item.codePage, pm::kAnsiCodePage);
  point.item.id = 42;
  point.item.SetName("Bearing A", 0);
  point.condition = ValueCondition(ValueCondition::kAtLeast, 3.0);
  point.condition.label = L"speed";
  const std::string bytes = ChunkBytes(point);
  // The 4 is the point's own length word, 2 x 5 the label "speed" in UTF-16, and 28 the rest of
  // the condition.
  ASSERT_EQ(bytes.size(), point.item.NodeDataSize() + 2 * 5 + 4 + 28);
  EXPECT_EQ(point.ChunkSize(), bytes.size());
  ScriptPoint read;
  ASSERT_TRUE(ReadChunkBytes(bytes, read));
  EXPECT_TRUE(read == point);

  // A chunk that ends after the item: the default condition.
  std::string shorter = bytes.substr(0, 4 + point.item.NodeDataSize());
  PutU32(shorter, 0, static_cast<std::uint32_t>(shorter.size()));
  ASSERT_TRUE(ReadChunkBytes(shorter, read));
  EXPECT_EQ(read.item.id, 42u);
  EXPECT_TRUE(read.condition == ValueCondition());
}

// A script with something in every list, used where a test must tell loaded or leftover content
// from an empty script.
OrnatScript FullScript() {
  OrnatScript script;
  script.thirdWord = 9;
  script.options[2] = 5;
  std::memcpy(script.label, "plant A", 7);
  script.settings.secondNumber = 77;
  ExtensionEntry relay;
  relay.relay = 2;
  relay.name = L"Horn";
  script.extensions.push_back(relay);
  script.channels.push_back(LoopEntry());
  ScriptPoint point;
  point.item.id = 5;
  point.condition = ValueCondition(ValueCondition::kInside, 1.0, 2.0);
  script.scriptPoints.push_back(point);
  script.SetFlag(1);
  script.name = L"Route ä";
  script.secondFlag = 2;
  ValueRange range;
  range.id = 4;
  range.low = -1;
  range.high = 1;
  script.valueRanges.push_back(range);
  // Comes before the lines that index points and the SetItem calls, because those entries have to
  // exist first. Index 5 further down lies outside the single item made here.
  script.SetCounts(2, 1);
  script.points[0].masks[0] = 1;
  script.points[1].masks[8] = 1;
  script.points[1].field[31] = 0xAB;
  script.points[1].setup.placeValue = 2.5;
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 17;
  item.SetName("Velocity", 0);
  script.SetItem(0, item);
  script.SetItem(5, item);  // beyond the list: nothing
  return script;
}

class OrnatScriptFile : public ::testing::Test {
 protected:
  std::wstring Path() const { return temp.WFile(L"script.m52"); }
  std::string NPath() const { return temp.File("script.m52"); }
  TempDir temp;
};

TEST_F(OrnatScriptFile, EmptyScriptIsTheVersionAndAHeaderOnly) {
  OrnatScript script;
  ASSERT_EQ(script.SaveVerified(Path()), m7100::NoError);
  const std::string bytes = ReadFileBytes(NPath());
  // In numbers: 54 + 4 x 4 + 4 + 223 = 297, with another 4 for the version word in front. The 223
  // is the size of an OrnatScriptHead chunk.
  ASSERT_EQ(bytes.size(), 4u + 297u) << "54 + four empty lists + empty name + settings";
  EXPECT_EQ(U32(bytes, 0), 1u);
  EXPECT_EQ(U32(bytes, 4), 297u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[20]), 1) << "first option byte";
  OrnatScript back;
  // Only the folder is passed, so the loader has to find the file under the name that Path uses.
  ASSERT_EQ(back.LoadFromFolder(temp.wpath()), m7100::NoError);
  EXPECT_TRUE(back == script);
}

TEST_F(OrnatScriptFile, FullScriptRoundTripsAndCountsFollowTheLists) {
  OrnatScript script = FullScript();
  ASSERT_EQ(script.SaveVerified(Path()), m7100::NoError);
  OrnatScript back;
  ASSERT_EQ(back.Load(Path()), m7100::NoError);
  EXPECT_TRUE(back == script);
  EXPECT_EQ(back.pointCount, 2u);
  EXPECT_EQ(back.itemCount, 1u);
  EXPECT_EQ(back.items[0].item.id, 17u);
  EXPECT_EQ(back.points[1].field[31], 0xAB);
  EXPECT_EQ(back.name, L"Route ä");
  back.points[1].masks[3] = 1;
  EXPECT_FALSE(back == script);
  // Saving again keeps the previous file as the backup.
  ASSERT_EQ(back.SaveVerified(Path()), m7100::NoError);
  EXPECT_TRUE(std::filesystem::exists(NPath() + ".backup"));
}

TEST_F(OrnatScriptFile, BadFilesLeaveAnEmptyScript) {
  OrnatScript script = FullScript();
  ASSERT_EQ(script.SaveVerified(Path()), m7100::NoError);
  const std::string good = ReadFileBytes(NPath());

  std::string version2 = good;
  PutU32(version2, 0, 2);
  WriteFileBytes(NPath(), version2);
  // Starts out filled, so the comparison with an empty script shows that a failed load clears old
  // content instead of leaving it.
  OrnatScript loaded = FullScript();
  EXPECT_EQ(loaded.Load(Path()), m7100::BadVersion);
  EXPECT_TRUE(loaded == OrnatScript());

  // Counts far beyond the file: refused before anything is made for them.
  std::string counts = good;
  // Offset 8 is the first count, after the version word and the header's length word.
  PutU32(counts, 8, 0xFFFFFFFFu);
  WriteFileBytes(NPath(), counts);
  EXPECT_EQ(loaded.Load(Path()), m7100::StructSizeError);
  EXPECT_TRUE(loaded == OrnatScript());
  std::string listCount = good;
  // The extension list's count follows the length, counts, word, options, label and settings.
  PutU32(listCount, 4 + 4 + 12 + 4 + 32 + 223, 0x7FFFFFFFu);
  WriteFileBytes(NPath(), listCount);
  EXPECT_EQ(loaded.Load(Path()), m7100::StructSizeError);

  // Cut at every byte: never a crash, never a half-filled script.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    // The cuts are at 0, 7, 14 and so on. Since 7 is odd, they fall at each position within a
    // 4-byte word.
    WriteFileBytes(NPath(), good.substr(0, cut));
    OrnatScript partial = FullScript();
    EXPECT_NE(partial.Load(Path()), m7100::NoError) << cut;
    EXPECT_TRUE(partial == OrnatScript()) << cut;
  }
  EXPECT_EQ(loaded.Load(temp.WFile(L"missing.m52")), m7100::FileDescriptor);
}

TEST_F(OrnatScriptFile, OlderShorterHeaderLoadsWithDefaults) {
  // An older writer: version, a header chunk that ends after the label, no points.
  std::string bytes(4 + 52, '\0');
  PutU32(bytes, 0, 1);
  // 52 = 4 for the length word, 12 for the counts and the third word, 4 for the options and 32 for
  // the label. Both counts stay zero, so nothing has to follow the header.
  PutU32(bytes, 4, 52);
  PutU32(bytes, 16, 3);  // third word
  bytes[20] = 0;         // options 0 0 0 0
  std::memcpy(bytes.data() + 24, "old label", 9);
  WriteFileBytes(NPath(), bytes);
  OrnatScript script;
  ASSERT_EQ(script.Load(Path()), m7100::NoError);
  EXPECT_EQ(script.thirdWord, 3u);
  // A new script starts with 1 in this byte, so the 0 must come from the file.
  EXPECT_EQ(script.options[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(script.label)), "old label");
  EXPECT_TRUE(script.settings == OrnatScriptHead());
  EXPECT_TRUE(script.name.empty());
  EXPECT_TRUE(script.points.empty());
}

TEST_F(OrnatScriptFile, SaveVerifiedTellsAMismatchAndNeverLosesTheOldFile) {
  OrnatScript old = FullScript();
  ASSERT_EQ(old.SaveVerified(Path()), m7100::NoError);
  const std::string oldBytes = ReadFileBytes(NPath());

  // A failing write keeps the old file where it was.
  OrnatScript other;
  other.name = L"new";
  {
    // The scope ends before the files are inspected, so the injected failure hits the save and not
    // the checks that follow.
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, 112 /* disc full */);
    EXPECT_EQ(other.SaveVerified(Path()), m7100::NoSpace);
  }
  EXPECT_EQ(ReadFileBytes(NPath()), oldBytes);
  EXPECT_FALSE(std::filesystem::exists(NPath() + ".tmp"));

  // A file that cannot be read back is not verified: 19, and the new file is in place
  // all the same.
  {
    pm::FaultScope faults;
    pm::FailCall("_read", 1, 5 /* access denied */);
    // ValidityError therefore does not mean that the old file is still there; a caller must not
    // take it for a save that did nothing.
    EXPECT_EQ(other.SaveVerified(Path()), m7100::ValidityError);
  }
  OrnatScript back;
  ASSERT_EQ(back.Load(Path()), m7100::NoError);
  EXPECT_EQ(back.name, L"new");

  // The check is on the stored bytes: a lone surrogate is stored as U+FFFD, as every text
  // of the program is, and the file holds exactly what was written.
  other.name = std::wstring(L"x") + static_cast<wchar_t>(0xD800);
  // Comparing the reloaded script with the one in memory would report a mismatch here, because the
  // name changes from U+D800 to U+FFFD on its way into the file.
  EXPECT_EQ(other.SaveVerified(Path()), m7100::NoError);
  ASSERT_EQ(back.Load(Path()), m7100::NoError);
  EXPECT_EQ(back.name, L"x\uFFFD");
}

TEST_F(OrnatScriptFile, SaveVerifiedTakesAScriptHoldingNaNs) {
  // A NaN equals nothing, itself included; the file holds it bit for bit all the same.
  OrnatScript script = FullScript();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  script.channels[0].valueHigh = nan;
  script.points[0].setup.options.thresholdLevel = std::numeric_limits<float>::quiet_NaN();
  ASSERT_EQ(script.SaveVerified(Path()), m7100::NoError);
  EXPECT_FALSE(std::filesystem::exists(NPath() + ".tmp"));
  OrnatScript back;
  ASSERT_EQ(back.Load(Path()), m7100::NoError);
  // Checked with isnan because EXPECT_EQ on two NaNs fails even when their bits agree.
  EXPECT_TRUE(std::isnan(back.channels[0].valueHigh));
  EXPECT_TRUE(std::isnan(back.points[0].setup.options.thresholdLevel));
  // Saved again from what was read: the same bytes, verified.
  const std::string first = ReadFileBytes(NPath());
  ASSERT_EQ(back.SaveVerified(Path()), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(NPath()), first);
}

TEST(OrnatScript, MergeOrsMasksAndAppendsTheRest) {
  OrnatScript mine = FullScript();
  OrnatScript fewer;
  fewer.SetCounts(1, 0);
  fewer.points[0].masks[4] = 1;
  fewer.points[0].setup.placeValue = 99;  // not taken
  const OrnatScript before = mine;
  // A result of 0 does not mean that nothing was merged: mask 4 of the first point is taken over
  // all the same.
  EXPECT_EQ(mine.MergeFrom(fewer), 0u) << "no items in the other script";
  EXPECT_EQ(mine.points.size(), 2u);
  EXPECT_EQ(mine.points[0].masks[0], 1);
  EXPECT_EQ(mine.points[0].masks[4], 1);
  EXPECT_EQ(mine.points[0].setup.placeValue, before.points[0].setup.placeValue);
  EXPECT_EQ(mine.itemCount, 1u);
  // Undoing the one merged mask must give back the earlier script exactly, which covers every
  // field that the comparison looks at.
  mine.points[0].masks[4] = 0;
  EXPECT_TRUE(mine == before) << "only the masks of the common points changed";

  OrnatScript more = FullScript();
  more.SetCounts(3, 2);
  more.points[2].field[0] = 7;
  // The other script now has a third point. It has no partner in mine, so it is appended with its
  // fields and not just its masks.
  EXPECT_EQ(mine.MergeFrom(more), 3u);
  EXPECT_EQ(mine.pointCount, 3u);
  EXPECT_EQ(mine.points[2].field[0], 7);
  // Both scripts come from FullScript with one equal entry each, and the result holds two: these
  // lists are joined without dropping duplicates.
  EXPECT_EQ(mine.scriptPoints.size(), 2u);
  EXPECT_EQ(mine.valueRanges.size(), 2u);
}

}  // namespace
