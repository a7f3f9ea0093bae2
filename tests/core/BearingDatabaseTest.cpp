/*
 * Checks the binary bearing database format, the entry and CSV field readers beneath it, the
 * conversion from a text table, the installation of a database file and the holder that loads it
 * on request. Expected files are put together byte by byte by small builders (U32, F64, Block,
 * Header), independent of the code being checked, so an error made alike in writing and reading
 * still shows. Tests of the database share a fixture with a temporary directory and a log inside
 * it. Failures are compared by numeric error code, and often by the bytes left on disk as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/instrument/BearDtbReader.h"
#include "core/instrument/BearingDatabase.h"
#include "core/instrument/BearingEntry.h"
#include "core/io/StreamMem.h"
#include "core/io/TextStreams.h"
#include "core/log/Logger.h"
#include "core/text/CsvFieldReader.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// ---- The documented layout, built byte by byte

std::string U32(std::uint32_t v) {
  // Shifting puts the low byte first whatever the byte order of the machine: 500 is 0x1F4 and
  // gives F4 01 00 00.
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}
// The cast wraps modulo 2^32, so negative numbers come out in two's complement: -2 gives FE FF FF
// FF.
std::string I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
std::string F64(double v) {
  std::uint64_t bits;
  // Copies the bit pattern instead of converting the value, so fractions and NaN reach the
  // expected bytes unchanged.
  std::memcpy(&bits, &v, 8);
  std::string b;
  for (int i = 0; i < 8; ++i) b += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return b;
}
// ASCII text as UTF-16LE.
std::string Utf16(const std::string& ascii) {
  std::string b;
  // The high byte is fixed at zero, which is right for ASCII only; other characters need their own
  // encoding.
  for (char c : ascii) b += std::string{c, '\0'};
  return b;
}

// Eight numbers in the order in which BearingEntry::Doubles() hands out its fields. MakeEntry and
// ExpectValues pair them by index, so a new order there changes the meaning of each table here.
struct Values {
  double d[8];
};

// An entry block as documented: length, identifier, name byte count, name, doubles, flags.
std::string Block(std::int32_t id, const std::string& nameBytes, const Values& v, std::int32_t flags) {
  // The name is passed as finished bytes and its count is in bytes, not characters: "6205" counts
  // 8.
  std::string body = I32(id) + U32(static_cast<std::uint32_t>(nameBytes.size())) + nameBytes;
  for (double d : v.d) body += F64(d);
  body += I32(flags);
  // The length counts its own 4 bytes. For "6205" the body has 4 + 4 + 8 + 64 + 4 = 84 bytes, so
  // 88 is stored; an empty name would give 80.
  return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

// Sixteen bytes, so the first entry block starts at offset 16. The 8 follows the same rule as an
// entry length: it covers itself and the count behind it.
std::string Header(std::uint32_t version, std::uint32_t count) { return "BEAR" + U32(version) + U32(8) + U32(count); }

// The two sets differ in each place but the fourth, which is 0 in both, so mixing up two entries
// shows in the comparison.
const Values kGeometry{{9, 7.938, 38.5, 0, 0.4, 4.94, 3.585, 5.415}};
const Values kOther{{8, 9.525, 36.0, 0, 0.38, 2.04, 3.07, 4.93}};

// The name is assigned as given, without FitName, so a test can build an entry whose name is
// longer than the file can hold.
BearingEntry MakeEntry(std::int32_t id, const wchar_t* name, const Values& v, std::int32_t flags) {
  BearingEntry e;
  e.identifier = id;
  e.name = name;
  // These are pointers to the fields of e itself, so writing through them fills the entry before
  // it is returned.
  auto doubles = e.Doubles();
  for (int i = 0; i < 8; ++i) *doubles[i] = v.d[i];
  e.flags = flags;
  return e;
}

// Copies the names in list order, which lets a single comparison check both the content and the
// sorting.
std::vector<CString> Names(const BearingDatabase& db) {
  std::vector<CString> names;
  for (const auto& e : db.Entries()) names.push_back(e.name);
  return names;
}

// The comparison is exact, with no tolerance. NaN is unequal to itself here, so an entry holding
// one needs operator== or std::isnan instead.
void ExpectValues(const BearingEntry& e, const Values& v) {
  const auto doubles = e.Doubles();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*doubles[i], v.d[i]) << "double " << i << " of " << e.name.GetString();
}

// ---- BearingEntry

TEST(BearingEntryTest, WritesTheDocumentedBlock) {
  const BearingEntry entry = MakeEntry(-2, L"6205", kGeometry, 1);
  // Larger than the block, so that Tell() shows how much was written rather than where the buffer
  // ended.
  char buffer[200] = {};
  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(buffer, sizeof buffer));
  ASSERT_TRUE(entry.Write(stream));
  EXPECT_EQ(stream.Tell(), 88);  // 80 + 2 * 4
  EXPECT_EQ(entry.BlockSize(), 88u);
  EXPECT_EQ(std::string(buffer, 88), Block(-2, Utf16("6205"), kGeometry, 1));
}

// Four blocks lie one behind the other in a single stream, and one entry object reads them in
// turn. Each read must therefore end exactly at the length its block states, or the next one
// starts in the wrong place.
TEST(BearingEntryTest, ReadStartsFromTheDefaultEntryAndCutsLongNames) {
  // A name of 70 characters (140 bytes) keeps 126 bytes; the fields after it still read.
  std::string bytes = Block(5, Utf16(std::string(70, 'N')), kGeometry, 1);
  // An older, shorter block: identifier and name only.
  const std::string shortBody = I32(6) + U32(2) + Utf16("S");
  // Ten bytes of body make a stored length of 14. The doubles and flags are absent and must come
  // from a default entry.
  bytes += U32(static_cast<std::uint32_t>(shortBody.size() + 4)) + shortBody;
  // A newer block with 4 more bytes behind the flags, which are skipped.
  std::string longer = Block(7, Utf16("L"), kOther, 0);
  // The block for "L" has 82 bytes. Its length is raised to 86 to cover the four bytes appended
  // below, so the reader has to go by the stated length and not by the fields it knows.
  longer.replace(0, 4, U32(static_cast<std::uint32_t>(longer.size() + 4)));
  bytes += longer + "xxxx";
  bytes += Block(8, Utf16("E"), kOther, 1);

  m7100::StreamMem stream;
  ASSERT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  // Starts with other values in its fields, so that anything a read fails to set would be seen.
  BearingEntry e = MakeEntry(99, L"previous", kOther, 1);

  ASSERT_TRUE(e.Read(stream));
  EXPECT_EQ(e.identifier, 5);
  EXPECT_EQ(e.name, CString(std::wstring(63, L'N').c_str()));
  ExpectValues(e, kGeometry);
  EXPECT_EQ(e.flags, 1);

  // The entry still holds the geometry and flag of the block before. Zeros here show that a read
  // begins from defaults and does not keep old values for absent fields.
  ASSERT_TRUE(e.Read(stream));
  EXPECT_EQ(e.identifier, 6);
  EXPECT_EQ(e.name, L"S");
  ExpectValues(e, Values{{0, 0, 0, 0, 0, 0, 0, 0}});
  EXPECT_EQ(e.flags, 0);

  ASSERT_TRUE(e.Read(stream));
  EXPECT_EQ(e.identifier, 7);
  ASSERT_TRUE(e.Read(stream));
  EXPECT_EQ(e.identifier, 8);
  EXPECT_EQ(stream.Tell(), static_cast<std::int64_t>(bytes.size()));

  // A block cut short fails and leaves the entry as it was.
  const std::string cut = Block(9, Utf16("C"), kOther, 1).substr(0, 40);
  m7100::StreamMem cutStream;
  std::string cutBytes = cut;
  ASSERT_TRUE(cutStream.Attach(cutBytes.data(), static_cast<std::uint32_t>(cutBytes.size())));
  EXPECT_FALSE(e.Read(cutStream));
  EXPECT_EQ(e.identifier, 8);
}

// The limit is 63 UTF-16 units, the 126 bytes a stored name can have, and a surrogate pair is kept
// whole or dropped whole.
TEST(BearingEntryTest, FitNameCountsUtf16Units) {
  // The cast keeps the code point only where wchar_t has 32 bits. There the string has one element
  // but needs two units in the file, so counting elements would give the wrong limit.
  const std::wstring face(1, static_cast<wchar_t>(0x1F600));  // two UTF-16 units
  struct Case {
    std::wstring name;
    std::wstring expected;
  } cases[] = {
      {std::wstring(70, L'a'), std::wstring(63, L'a')},
      {std::wstring(63, L'a'), std::wstring(63, L'a')},
      {std::wstring(61, L'a') + face, std::wstring(61, L'a') + face},  // 63 units
      {std::wstring(62, L'a') + face, std::wstring(62, L'a')},         // 64 units: the pair goes
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BearingEntry::FitName(CString(c.name)).str(), c.expected) << c.name.size();
  }
}

TEST(BearingEntryTest, EqualityComparesEveryFieldWithTwoNaNsEqual) {
  // None of the eight values is 0 or 7.0000001, so the two edits of a double below change the
  // entry whichever place they hit. Before each further edit b is set back to a, so one difference
  // at a time is judged.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BearingEntry a = MakeEntry(1, L"6205", Values{{nan, 1, 2, 3, 4, 5, 6, 7}}, 1);
  BearingEntry b = a;
  EXPECT_TRUE(a == b);
  b.ballCount = 0;
  EXPECT_FALSE(a == b);
  b = a;
  b.name = L"6205 ";
  EXPECT_FALSE(a == b);
  b = a;
  b.name = L"6205";
  b.bpfi = 7.0000001;
  EXPECT_FALSE(a == b);
  b = a;
  b.flags = 0;
  EXPECT_FALSE(a == b);
  b = a;
  b.identifier = 2;
  EXPECT_FALSE(a == b);
}

// ---- CsvFieldReader

TEST(CsvFieldReaderTest, ReadsFieldsAsTheCLibraryDoes) {
  // Fields are read in turn, and each read moves the reader past the next ';'. The first shows
  // that leading blanks and trailing letters do not hinder a number: "  -42abc" gives -42.
  std::wstring line = L"  -42abc;\"A B\";1,5;;99999999999;\"x\n";
  // The reader works on this string itself and not on a copy, as the changed comma below shows, so
  // the line must be writable and outlive the reader.
  CsvFieldReader reader(line);
  std::int32_t i = 7;
  double d = 0;
  CString text;
  ASSERT_TRUE(reader.ReadInt(i));
  EXPECT_EQ(i, -42);
  ASSERT_TRUE(reader.ReadQuoted(text, 511));
  EXPECT_EQ(text, L"A B");
  ASSERT_TRUE(reader.ReadDouble(d));
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(line, L"  -42abc;\"A B\";1.5;;99999999999;\"x\n");  // the comma was replaced in the line
  ASSERT_TRUE(reader.ReadInt(i));  // an empty field reads as 0
  EXPECT_EQ(i, 0);
  ASSERT_TRUE(reader.ReadInt(i));  // held at the end of the 32-bit range
  EXPECT_EQ(i, 2147483647);
  EXPECT_FALSE(reader.ReadQuoted(text, 511));  // no closing quote
  // Goes back to the first field, also after a failed read.
  reader.Rewind();
  ASSERT_TRUE(reader.ReadInt(i));
  EXPECT_EQ(i, -42);

  // The last field needs no ';' behind it. After it each kind of read fails, unlike an empty field
  // between two separators, which counts as 0.
  std::wstring last = L"5";
  CsvFieldReader end(last);
  ASSERT_TRUE(end.ReadInt(i));
  EXPECT_EQ(i, 5);
  EXPECT_FALSE(end.ReadInt(i));  // at the end of the line
  EXPECT_FALSE(end.ReadDouble(d));
  EXPECT_FALSE(end.ReadQuoted(text, 511));
}

// The capacity includes the closing zero, so 5 admits "abcd" but not "abcde", and the limit of 511
// used for tables admits 510 characters. Characters outside the quotes but within the field are
// ignored.
TEST(CsvFieldReaderTest, QuotedTextMustLieInItsFieldAndFit) {
  struct Case {
    std::wstring line;
    int capacity;
    bool ok;
    std::wstring text;
  } cases[] = {
      {L"\"abc\";1", 511, true, L"abc"},
      {L"x\"abc\"y;1", 511, true, L"abc"},
      {L"\"ab;c\";1", 511, false, L""},  // the closing quote is behind the ';'
      {L"abc;\"d\"", 511, false, L""},   // no opening quote in the field
      {L"\"abcd\"", 5, true, L"abcd"},
      {L"\"abcde\"", 5, false, L""},  // needs 6 with its zero
      {L"\"\";", 511, true, L""},
  };
  // Not const, because the reader may rewrite the line it is given.
  for (auto& c : cases) {
    CsvFieldReader reader(c.line);
    CString text = L"unchanged";
    EXPECT_EQ(reader.ReadQuoted(text, c.capacity), c.ok) << c.line;
    // A failed read must leave the caller's text as it was.
    EXPECT_EQ(text.str(), c.ok ? c.text : std::wstring(L"unchanged")) << c.line;
  }
}

// ---- BearingDatabase

class BearingDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { MainLog.Open(CString(dir_.WFile(L"bear.log").c_str()), 100000, 2); }
  // Runs before dir_ is destroyed, so the log is turned away from bear.log while the directory
  // still exists.
  void TearDown() override { MainLog.Open(CString(), 1, 1); }

  // Widens char by char, which is enough for the ASCII names used in these tests.
  std::wstring W(const std::string& name) const { return dir_.WFile(std::wstring(name.begin(), name.end())); }
  std::string P(const std::string& name) const { return dir_.File(name); }
  bool Exists(const std::string& name) const { return ::GetFileAttributesW(W(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

  // A database of two entries in a given list order.
  static BearingDatabase TwoEntries() {
    BearingDatabase db;
    db.Entries().push_back(MakeEntry(2, L"zeta", kOther, 1));
    db.Entries().push_back(MakeEntry(-1, L"Alpha", kGeometry, 0));
    return db;
  }
  // The bytes Write must produce for TwoEntries(): list order is kept, with "zeta" first. Sorting
  // takes place on reading, so a file and the list read from it may differ in order.
  static std::string TwoEntriesFile() {
    return Header(2, 2) + Block(2, Utf16("zeta"), kOther, 1) + Block(-1, Utf16("Alpha"), kGeometry, 0);
  }

  // The message starts with old text. Since callers compare the whole result, they also check that
  // the conversion replaces the message instead of appending to it.
  CString Convert(const std::string& table, const std::string& database, bool expected) {
    CString message = L"previous\n";
    EXPECT_EQ(ConvertBearingDatabase(W(table), W(database), message), expected);
    return message;
  }

  pm::test::TempDir dir_;
};

TEST_F(BearingDatabaseTest, WritesTheDocumentedFileAndReadsItBackSorted) {
  BearingDatabase db = TwoEntries();
  db.Entries()[0].bpfo = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(db.Write(W("bdx01.kt9")));
  EXPECT_EQ(db.GetError(), 0);

  std::string expected = TwoEntriesFile();
  const std::string nan = F64(std::numeric_limits<double>::quiet_NaN());
  // Offset 84: the header takes 16 bytes, three integers 12, the name "zeta" 8, and six doubles
  // before bpfo 48.
  expected.replace(16 + 12 + 8 + 6 * 8, 8, nan);  // bpfo of the first block
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9")), expected);
  EXPECT_FALSE(Exists("bdx01.kt9.tmp"));

  BearingDatabase back;
  ASSERT_TRUE(back.Read(W("bdx01.kt9")));
  EXPECT_EQ(back.GetError(), 0);
  EXPECT_EQ(back.GetVersion(), 2u);
  EXPECT_EQ(Names(back), (std::vector<CString>{L"Alpha", L"zeta"}));
  // The indices are crossed because reading sorted "Alpha" to the front.
  EXPECT_TRUE(back.Entries()[0] == db.Entries()[1]);
  EXPECT_TRUE(back.Entries()[1] == db.Entries()[0]);  // NaN read back counts as equal
  EXPECT_TRUE(std::isnan(back.Entries()[1].bpfo));
}

TEST_F(BearingDatabaseTest, DamagedFilesGiveTheirCodeAndLoseNothing) {
  const std::string good = TwoEntriesFile();
  // The file ends exactly behind a whole block, so nothing but the count is wrong. That gives 6,
  // while an end inside a block gives 2.
  const std::string four = Header(2, 5) + Block(1, Utf16("a"), kGeometry, 0) + Block(2, Utf16("b"), kGeometry, 0) +
                           Block(3, Utf16("c"), kGeometry, 0) + Block(4, Utf16("d"), kGeometry, 0);
  // Offset 16 is the length of the first block. It now claims 500 bytes where 178 are left.
  std::string beyond = good;
  beyond.replace(16, 4, U32(500));  // first block claims more than the file holds
  // The cut sizes aim at certain fields. The last block has 90 bytes, so removing 70 leaves 20:
  // the three integers and 8 of the 10 name bytes. An extra whole entry is a wrong count (6),
  // while stray bytes behind the last entry are a read error (2).
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"cut inside the last entry", good.substr(0, good.size() - 3), 2},
      {"cut inside the last entry's name", good.substr(0, good.size() - 70), 2},
      {"count 5, four complete entries", four, 6},
      {"count 1, two entries", Header(2, 1) + good.substr(16), 6},
      {"version 1", Header(1, 2) + good.substr(16), 5},
      {"version 3", Header(3, 2) + good.substr(16), 5},
      {"text file", "Name;Value\r\nBEAR;2\r\n", 4},
      {"cut inside the tag", "BE", 2},
      {"no count block", "BEAR" + U32(2), 2},
      {"bytes behind the last entry", good + "xx", 2},
      {"entry longer than the file", beyond, 2},
      {"empty file", "", 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new name for each case, so that no backup or .damaged file of an earlier case can take
    // part in the read.
    const std::string name = "bad" + std::to_string(n++) + ".kt9";
    WriteFileBytes(P(name), c.bytes);
    BearingDatabase db;
    // A failed read must not clear the list or leave half of a file in it, so the database starts
    // with an entry that can be recognised.
    db.Entries().push_back(MakeEntry(77, L"kept", kOther, 1));
    EXPECT_FALSE(db.Read(W(name))) << c.what;
    EXPECT_EQ(db.GetError(), c.code) << c.what;
    ASSERT_EQ(db.Entries().size(), 1u) << c.what;
    EXPECT_EQ(db.Entries()[0].identifier, 77) << c.what;
    // The damaged file is kept aside for a look, byte for byte.
    EXPECT_EQ(ReadFileBytes(P(name + ".damaged")), c.bytes) << c.what;
  }

  BearingDatabase missing;
  EXPECT_FALSE(missing.Read(W("none.kt9")));
  EXPECT_EQ(missing.GetError(), 1);
  // Where there was no file, nothing is set aside.
  EXPECT_FALSE(Exists("none.kt9.damaged"));
}

TEST_F(BearingDatabaseTest, ADamagedFileLoadsItsBackup) {
  BearingDatabase first;
  first.Entries().push_back(MakeEntry(1, L"first", kGeometry, 0));
  ASSERT_TRUE(first.Write(W("bdx01.kt9")));
  const std::string firstBytes = ReadFileBytes(P("bdx01.kt9"));
  BearingDatabase second = TwoEntries();
  // Saving over an existing file keeps the former content as .backup, so the backup is one save
  // behind.
  ASSERT_TRUE(second.Write(W("bdx01.kt9")));
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9.backup")), firstBytes);

  // 50 bytes end inside the first block, which spans bytes 16 to 103.
  const std::string cut = ReadFileBytes(P("bdx01.kt9")).substr(0, 50);
  WriteFileBytes(P("bdx01.kt9"), cut);
  BearingDatabase db;
  // Falling back to the backup counts as success with code 0. The caller gets the older list,
  // "first", and not the two entries saved last.
  ASSERT_TRUE(db.Read(W("bdx01.kt9")));
  EXPECT_EQ(db.GetError(), 0);
  EXPECT_EQ(Names(db), std::vector<CString>{L"first"});
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9")), firstBytes);  // put back in place
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9.damaged")), cut);
}

TEST_F(BearingDatabaseTest, AFailedSaveKeepsTheOldFile) {
  BearingDatabase old;
  old.Entries().push_back(MakeEntry(1, L"old", kGeometry, 0));
  ASSERT_TRUE(old.Write(W("bdx01.kt9")));
  const std::string oldBytes = ReadFileBytes(P("bdx01.kt9"));
  {
    // The inner block closes the fault scope before the files are checked and the second save is
    // tried.
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
    BearingDatabase db = TwoEntries();
    EXPECT_FALSE(db.Write(W("bdx01.kt9")));
    EXPECT_EQ(db.GetError(), 3);
  }
  // A failed write must not touch the old file, and its temporary file has to be gone as well.
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9")), oldBytes);
  EXPECT_FALSE(Exists("bdx01.kt9.tmp"));

  BearingDatabase db = TwoEntries();
  // A folder that does not exist gives code 1 on saving, not the write error 3 seen above.
  EXPECT_FALSE(db.Write(W("missing/bdx01.kt9")));
  EXPECT_EQ(db.GetError(), 1);
}

TEST_F(BearingDatabaseTest, VerificationComparesWhatWasStored) {
  // A name longer than a stored name can be does not read back as it is in memory.
  BearingDatabase db;
  // MakeEntry does not cut the name: memory holds 70 characters, the copy read back 63, and the
  // comparison after saving reports 8. Entries from Read or ParseTable are already cut and pass.
  db.Entries().push_back(MakeEntry(1, std::wstring(70, L'x').c_str(), kGeometry, 0));
  EXPECT_FALSE(db.Write(W("long.kt9")));
  EXPECT_EQ(db.GetError(), 8);
}

TEST_F(BearingDatabaseTest, FindByNameIgnoresCase) {
  BearingDatabase db = TwoEntries();
  // Equal to "zeta" but for case and placed later in the list, so the search has two candidates.
  db.Entries().push_back(MakeEntry(3, L"ZETA", kGeometry, 0));
  const BearingEntry* found = db.FindByName(L"ZeTa");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->identifier, 2);  // the first of the equal names
  EXPECT_EQ(db.FindByName(L"alpha")->identifier, -1);
  // The whole name has to match; a beginning is not enough, and an empty name finds nothing.
  EXPECT_EQ(db.FindByName(L"alph"), nullptr);
  EXPECT_EQ(db.FindByName(L""), nullptr);
}

TEST_F(BearingDatabaseTest, ErrorTextsFollowTheirCodes) {
  // Codes 0, 9 and -1 have no text of their own and share the general one. The strings are matched
  // letter by letter, so a new wording in the code must be repeated here.
  EXPECT_EQ(BearingDatabase::GetErrorText(0), L"Unknown error in bearing database");
  EXPECT_EQ(BearingDatabase::GetErrorText(4), L"Unvalid bearing database file");
  EXPECT_EQ(BearingDatabase::GetErrorText(8), L"Verification error (reading)");
  EXPECT_EQ(BearingDatabase::GetErrorText(9), L"Unknown error in bearing database");
  EXPECT_EQ(BearingDatabase::GetErrorText(-1), L"Unknown error in bearing database");
}

// ---- The text table

TEST_F(BearingDatabaseTest, ConvertsTheSampleTableSortedByName) {
  // The leading L"" makes the adjoining narrow literals wide as well, which requires the macro to
  // be a string literal.
  const std::wstring table = L"" PM_TEST_DATA_DIR "/BearTable.csv";
  CString message;
  ASSERT_TRUE(ConvertBearingDatabase(table, W("bdx01.kt9"), message)) << message.GetString();
  EXPECT_EQ(message, L"Conversion succesful (3 items)\n");

  // The file holds the entries sorted by name, without regard to case.
  const std::string bytes = ReadFileBytes(P("bdx01.kt9"));
  // The three names have 7, 9 and 7 characters, so the blocks start at 16, 110 and 208 and the
  // file ends at 302. The raw bytes are examined because Read sorts by itself and would hide a
  // conversion that wrote them unsorted.
  const std::size_t second = 16 + 80 + 2 * 7;
  const std::size_t third = second + 80 + 2 * 9;
  ASSERT_EQ(bytes.size(), third + 80 + 2 * 7);
  EXPECT_EQ(bytes.substr(0, 16), Header(2, 3));
  // Length 94 is 80 plus 14 name bytes. Ignoring case puts "abc1200" before "FAG6304C3"; by
  // character code the capitals would come first.
  const std::string firstStart = U32(94) + I32(12) + U32(14) + Utf16("abc1200") + F64(10);
  EXPECT_EQ(bytes.substr(16, firstStart.size()), firstStart);
  EXPECT_EQ(bytes.substr(second + 4, 4), I32(3));
  EXPECT_EQ(bytes.substr(second + 12, 18), Utf16("FAG6304C3"));
  EXPECT_EQ(bytes.substr(third + 12, 14), Utf16("SKF6205"));

  BearingDatabase db;
  ASSERT_TRUE(db.Read(W("bdx01.kt9")));
  ASSERT_EQ(Names(db), (std::vector<CString>{L"abc1200", L"FAG6304C3", L"SKF6205"}));
  // Decimal commas read as points.
  EXPECT_EQ(db.Entries()[2].identifier, 7);
  ExpectValues(db.Entries()[2], kGeometry);
  EXPECT_EQ(db.Entries()[2].flags, 0);
  ExpectValues(db.Entries()[1], kOther);
  EXPECT_EQ(db.Entries()[1].flags, 1);
  ExpectValues(db.Entries()[0], Values{{10, 12.7, 50, 15, 0.39, 2.5, 3.9, 6.1}});
}

TEST_F(BearingDatabaseTest, TableNamesLoseTheirBlanksAndKeep63Characters) {
  const std::string longName(70, 'L');
  // The first two rows spell the same eight numbers with commas and points exchanged, so both must
  // give one set of values. The flags "3xyz" read as 3.
  WriteFileBytes(P("table.csv"),
                 "1; \" Deep  Groove 6000 \" ;1;2,5;3.25;-4;0,125;1e-3;0,3;0.4;1\n"
                 "2;\"Deep Groove 6000x\";1;2.5;3,25;-4;0.125;1E-3;0.3;0,4; 3xyz\n"
                 " 42abc;\"" + longName + "\";0;0;0;0;0;0;0;0;0\n"
                 "5;\"M\xFCller\";0;0;0;0;0;0;0;0;0\n");  // narrow text in the language's code page (1252)
  std::FILE* file = OpenTextRead(W("table.csv"));
  ASSERT_NE(file, nullptr);
  BearingDatabase db;
  std::wstring line;
  ASSERT_TRUE(db.ParseTable(file, line));
  // The stream belongs to the caller; ParseTable leaves it open.
  CloseFile(file);
  // The rows are already in alphabetical order, so this comparison does not show whether
  // ParseTable sorts.
  ASSERT_EQ(Names(db),
            (std::vector<CString>{L"DeepGroove6000", L"DeepGroove6000x", CString(std::wstring(63, L'L').c_str()),
                                  L"M\u00FCller"}));
  const Values expected{{1, 2.5, 3.25, -4, 0.125, 0.001, 0.3, 0.4}};
  ExpectValues(db.Entries()[0], expected);
  ExpectValues(db.Entries()[1], expected);
  EXPECT_EQ(db.Entries()[0].flags, 1);
  EXPECT_EQ(db.Entries()[1].flags, 3);
  EXPECT_EQ(db.Entries()[2].identifier, 42);
}

TEST_F(BearingDatabaseTest, ABrokenLineNamesItsNumberAndKeepsTheOldDatabase) {
  // A complete row has eleven fields: identifier, quoted name, eight numbers and flags.
  const std::string ok = "1;\"A\";1;2;3;4;5;6;7;8;0\n";
  // One character more than fits: 511 and the closing zero need 512 places.
  const std::string quoted511 = "\"" + std::string(511, 'q') + "\"";
  // Lines count from 1 and the first broken one ends the reading. It is quoted together with its
  // own line break and another is added, hence two at the end, but one where the table stops
  // without a break.
  struct Case {
    const char* what;
    std::string table;
    std::string brokenLine;  // "Broken line %d: %s\n" as expected
  } cases[] = {
      {"ten fields", ok + "2;\"B\";1;2;3;4;5;6;7;8\n" + ok, "Broken line 2: 2;\"B\";1;2;3;4;5;6;7;8\n\n"},
      {"empty line in the middle", ok + ok + "\n" + ok, "Broken line 3: \n\n"},
      {"no closing quote", "1;\"A;1;2;3;4;5;6;7;8;0\n", "Broken line 1: 1;\"A;1;2;3;4;5;6;7;8;0\n\n"},
      {"name too long to read", "1;" + quoted511 + ";1;2;3;4;5;6;7;8;0\n",
       "Broken line 1: 1;" + quoted511 + ";1;2;3;4;5;6;7;8;0\n\n"},
      {"last line without break", ok + "3;\"C\";1,5;2;3", "Broken line 2: 3;\"C\";1,5;2;3\n"},
  };
  BearingDatabase old;
  old.Entries().push_back(MakeEntry(1, L"old", kGeometry, 0));
  ASSERT_TRUE(old.Write(W("bdx01.kt9")));
  const std::string oldBytes = ReadFileBytes(P("bdx01.kt9"));
  for (const auto& c : cases) {
    WriteFileBytes(P("table.csv"), c.table);
    const CString message = Convert("table.csv", "bdx01.kt9", false);
    const std::string expected =
        "Could not read database\nBearing database error (6): Damaged bearing database file\n" + c.brokenLine;
    EXPECT_EQ(message, CString(std::wstring(expected.begin(), expected.end()).c_str())) << c.what;
    // The table is parsed to its end before anything is written, so a broken line costs nothing of
    // the existing database.
    EXPECT_EQ(ReadFileBytes(P("bdx01.kt9")), oldBytes) << c.what;
  }

  // A name of 510 characters still fits while it is read, and is stored cut.
  WriteFileBytes(P("table.csv"), "1;\"" + std::string(510, 'q') + "\";1;2;3;4;5;6;7;8;0\n");
  EXPECT_EQ(Convert("table.csv", "bdx01.kt9", true), L"Conversion succesful (1 items)\n");
}

TEST_F(BearingDatabaseTest, ConversionMessagesOfUnreadableAndUnwritableFiles) {
  EXPECT_EQ(Convert("none.csv", "bdx01.kt9", false),
            L"Could not read database\nBearing database error (1): Bearing database could not be found\n");
  EXPECT_FALSE(Exists("bdx01.kt9"));

  WriteFileBytes(P("table.csv"), "1;\"A\";1;2;3;4;5;6;7;8;0\n");
  // The table itself is fine here. The first line of the message tells a failed read from a failed
  // write, since both can carry code 1.
  EXPECT_EQ(Convert("table.csv", "missing/bdx01.kt9", false),
            L"Could not write database\nBearing database error (1): Bearing database could not be found\n");

  {
    // A table that cannot be read to its end is not taken for a shorter table.
    pm::FaultScope faults;
    pm::FailCall("fread", 1, ERROR_NOT_READY);
    EXPECT_EQ(Convert("table.csv", "bdx01.kt9", false),
              L"Could not read database\nBearing database error (2): Could not read from bearing database\n");
  }
  EXPECT_FALSE(Exists("bdx01.kt9"));

  // An empty table is valid and gives a database of just the 16-byte header. The failed fread
  // above also delivers no lines, so the two must be told apart by the stream's error and not by
  // the missing text.
  WriteFileBytes(P("empty.csv"), "");
  EXPECT_EQ(Convert("empty.csv", "bdx01.kt9", true), L"Conversion succesful (0 items)\n");
  EXPECT_EQ(ReadFileBytes(P("bdx01.kt9")), Header(2, 0));
}

// ---- Installation and the holder

TEST_F(BearingDatabaseTest, InstallationChecksTheWholeSourceFirst) {
  const std::string installed = TwoEntriesFile();
  // A valid empty database of 16 bytes, so a target touched by a failed installation is noticed.
  WriteFileBytes(P("target.kt9"), Header(2, 0));
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"text file", "hello", 4},
      {"version 1", Header(1, 2) + installed.substr(16), 5},
      {"cut", installed.substr(0, installed.size() - 1), 2},
      {"count does not match", Header(2, 3) + installed.substr(16), 6},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "source" + std::to_string(n++) + ".kt9";
    WriteFileBytes(P(name), c.bytes);
    BearingDatabase db;
    EXPECT_FALSE(db.InstallFrom(W(name), W("target.kt9"))) << c.what;
    EXPECT_EQ(db.GetError(), c.code) << c.what;
    EXPECT_EQ(ReadFileBytes(P("target.kt9")), Header(2, 0)) << c.what;
    EXPECT_EQ(ReadFileBytes(P(name)), c.bytes) << c.what;  // the source is not renamed
  }
  BearingDatabase db;
  EXPECT_FALSE(db.InstallFrom(W("none.kt9"), W("target.kt9")));
  EXPECT_EQ(db.GetError(), 1);

  WriteFileBytes(P("good.kt9"), installed);
  // The source passes its check, and the missing target folder gives 3, whereas Write reports 1
  // for the same cause.
  EXPECT_FALSE(db.InstallFrom(W("good.kt9"), W("missing/target.kt9")));
  EXPECT_EQ(db.GetError(), 3);

  ASSERT_TRUE(db.InstallFrom(W("good.kt9"), W("target.kt9")));
  // Success clears the 3 left by the attempt before.
  EXPECT_EQ(db.GetError(), 0);
  // The file is taken over byte for byte. "zeta" still stands before "Alpha", which would not be
  // so if the sorted list had been written out.
  EXPECT_EQ(ReadFileBytes(P("target.kt9")), installed);
  EXPECT_FALSE(Exists("target.kt9.tmp"));
  EXPECT_FALSE(Exists("target.kt9.bck"));
}

TEST_F(BearingDatabaseTest, TheHolderReadsOnceAndKeepsTheSameDatabase) {
  BearDtbReader missing(W("bdx01.kt9"));
  // A failed read also counts as the one read: the caller gets an empty database with code 1, and
  // a file that appears later is not noticed by this holder.
  BearingDatabase& empty = missing.GetDatabase();
  EXPECT_TRUE(empty.Entries().empty());
  EXPECT_EQ(empty.GetError(), 1);
  WriteFileBytes(P("bdx01.kt9"), TwoEntriesFile());
  EXPECT_EQ(&missing.GetDatabase(), &empty);  // not read again
  EXPECT_TRUE(missing.GetDatabase().Entries().empty());

  // A second holder for the same path reads for itself and finds the file, while the first keeps
  // its empty list.
  BearDtbReader reader(W("bdx01.kt9"));
  WriteFileBytes(P("bdx01.kt9"), TwoEntriesFile());  // read on the first request, not before
  BearingDatabase& db = reader.GetDatabase();
  EXPECT_EQ(db.GetError(), 0);
  EXPECT_EQ(Names(db), (std::vector<CString>{L"Alpha", L"zeta"}));
  EXPECT_EQ(&reader.GetDatabase(), &db);
}

}  // namespace
