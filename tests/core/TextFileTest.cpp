/*
 * Checks the text file code from the bytes on disc upwards: which encoding a file is read in, how
 * its text becomes lines, which error a failed call leaves, and how a settings file is turned into
 * UTF-16 without losing its content. A fixture test lays down exact bytes in its own temporary
 * directory, runs the code under test, then compares the returned text or the bytes left behind.
 * The current code page is state shared between tests, so the fixture sets it on both sides of
 * each one. Failures of system calls are injected by name just before the call that should meet
 * them.
 */
#include "core/io/TextFile.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

class TextFileTest : public ::testing::Test {
 protected:
  // The narrow cases count on 1252, where byte 80 is the euro sign. One test switches to 1250, so
  // TearDown puts 1252 back for whatever runs next.
  void SetUp() override { SetCurrentCodePage(1252); }
  void TearDown() override { SetCurrentCodePage(1252); }

  std::string P(const std::string& name) const { return dir_.File(name); }
  // The code under test takes wide paths, while stat, unlink, chmod and the byte helpers take the
  // narrow form from P; both name the same file.
  CString W(const std::string& name) const { return CString(pm::Utf8ToWide(dir_.File(name))); }
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::stat(P(name).c_str(), &st) == 0;
  }
  // ReadAll of a file with the given bytes, starting from a target that holds "keep".
  CString ReadBack(const std::string& bytes, UINT codePage = 0, WORD* firstChar = nullptr) {
    WriteFileBytes(P("in.txt"), bytes);
    TextFile file;
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(file.OpenRead(W("in.txt"), codePage));
    if (firstChar) *firstChar = file.GetFirstChar();
    CString text = L"keep";
    EXPECT_TRUE(file.ReadAll(text));
    return text;
  }

  pm::test::TempDir dir_;
  // Members are destroyed in reverse order, so the fault scope ends before the temporary directory
  // does.
  pm::FaultScope faults_;
};

TEST_F(TextFileTest, ReadsEveryEncodingItMeets) {
  struct Case {
    const char* name;
    std::string bytes;
    WORD firstChar;
    const wchar_t* text;
  };
  // Bytes that contain zeros are given with a length, because a plain literal would end at the
  // first zero. The expected first character is the first two bytes read low byte first: FE FF
  // gives 0xFFFE, FF FE gives 0xFEFF, and a file without a mark gives 0. In the surrogate case
  // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one wchar_t here.
  const Case cases[] = {
      {"big-endian", std::string("\xFE\xFF\x00\x41\x00\x42", 6), 0xFFFE, L"AB"},
      {"little-endian", std::string("\xFF\xFE\x41\x00\x42\x00", 6), 0xFEFF, L"AB"},
      {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), 0xFEFF, L"\x1F600"},
      {"odd last byte ignored", std::string("\xFF\xFE\x41\x00\x42", 5), 0xFEFF, L"A"},
      {"cut at a zero unit", std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), 0xFEFF, L"A"},
      {"byte-order mark only", "\xFF\xFE", 0xFEFF, L""},
      {"narrow, code page 1252", "\xE9\x80", 0, L"\xE9\x20AC"},
      {"narrow cut at a zero byte", std::string("ab\0cd", 5), 0, L"ab"},
      {"one byte is narrow", "A", 0, L"A"},
      {"empty file leaves the target", "", 0, L"keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects 1, so a first character that was never stored would show up.
    WORD first = 1;
    EXPECT_EQ(ReadBack(c.bytes, 0, &first), c.text);
    EXPECT_EQ(first, c.firstChar);
  }
}

TEST_F(TextFileTest, NarrowTextFollowsTheLanguageCodePage) {
  SetCurrentCodePage(1250);
  WriteFileBytes(P("in.txt"), "\xE9\xA5\r\n");
  TextFile file;
  // Code page 0 stands for the current one, which has to be 1250 by now.
  ASSERT_TRUE(file.OpenRead(W("in.txt"), 0));
  std::vector<CString> lines;
  ASSERT_TRUE(file.ReadLines(lines));
  // 1250: E9 is e acute, A5 is A ogonek (in 1252 it would be the yen sign); no CR.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], L"\xE9\x104");
  // An explicit code page wins over the language's.
  EXPECT_EQ(ReadBack("\xA5", 1252), L"\xA5");
}

TEST_F(TextFileTest, ReadLinesTrimsAndLeavesOutEmptyLines) {
  // Cut at LF this gives "  a = 1 \r", "\r", "", "   \r" and "b". Emptiness is judged before
  // trimming, so only the third is dropped, while the second and fourth are trimmed down to empty
  // entries.
  WriteFileBytes(P("in.txt"), std::string("\xFF\xFE", 2) + pm::WideToUtf16LEBytes(L"  a = 1 \r\n\r\n\n   \r\nb\n"));
  TextFile file;
  ASSERT_TRUE(file.OpenRead(W("in.txt"), 0));
  // ReadLines appends, so an entry already in the list has to survive.
  std::vector<CString> lines = {L"before"};
  ASSERT_TRUE(file.ReadLines(lines));
  // Only the bare LF line is empty; the CR-only and blank lines become empty entries.
  const std::vector<CString> expected = {L"before", L"a = 1", L"", L"", L"b"};
  EXPECT_EQ(lines, expected);
}

TEST_F(TextFileTest, FailuresKeepTheStreamError) {
  TextFile file;
  EXPECT_FALSE(file.OpenRead(nullptr, 0));
  EXPECT_FALSE(file.OpenRead(L"", 0));
  EXPECT_FALSE(file.OpenRead(W("missing.txt"), 1250));
  EXPECT_EQ(file.GetError(), m7100::FileDescriptor);
  // The 1250 passed to the failed open is not kept.
  EXPECT_EQ(file.GetCodePage(), 0u);

  WriteFileBytes(P("in.txt"), "some text");
  ASSERT_TRUE(file.OpenRead(W("in.txt"), 0));
  // A successful open clears the error left by the earlier failure.
  EXPECT_EQ(file.GetError(), 0);
  // Armed only after the open has succeeded, so that the failure falls into ReadAll.
  pm::FailCall("_read", 1, ERROR_NOT_READY);
  CString text = L"keep";
  EXPECT_FALSE(file.ReadAll(text));
  EXPECT_EQ(file.GetError(), m7100::Read);
  EXPECT_EQ(text, L"keep");

  // The same object is used again without a Close; the new failure replaces the read error.
  EXPECT_FALSE(file.OpenWrite(W("no/such/folder.txt"), 0));
  EXPECT_EQ(file.GetError(), m7100::FileDescriptor);
}

TEST_F(TextFileTest, WriteUtf16EmptiesTheFileAndWritesTheMark) {
  // The old content is 25 bytes and the new one 12, so a file that was not emptied would show a
  // leftover tail.
  WriteFileBytes(P("out.txt"), "a much longer old content");
  TextFile file;
  ASSERT_TRUE(file.OpenWrite(W("out.txt"), 0));
  EXPECT_EQ(file.GetFirstChar(), 0);
  // The result is 12 bytes: 2 for the mark, 6 for A, CR and LF, and 4 for the surrogate pair. CR
  // LF goes out as given, with no second CR added.
  ASSERT_TRUE(file.WriteUtf16(L"A\r\n\x1F600"));
  file.Close();
  EXPECT_EQ(ReadFileBytes(P("out.txt")), std::string("\xFF\xFE\x41\x00\x0D\x00\x0A\x00\x3D\xD8\x00\xDE", 12));

  ASSERT_TRUE(file.OpenWrite(W("out.txt"), 0));
  pm::FailCall("_write", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(file.WriteUtf16(L"x"));
  EXPECT_EQ(file.GetError(), m7100::Write);
}

TEST_F(TextFileTest, EnsureUtf16FileConvertsOrCreates) {
  struct Case {
    const char* name;
    bool exists;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"big-endian", true, std::string("\xFE\xFF\x00\x41\x00\x42", 6), std::string("\xFF\xFE\x41\x00\x42\x00", 6)},
      {"narrow", true, "[s]\r\nk=\xE9\r\n", "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[s]\r\nk=\xE9\r\n")},
      {"missing", false, "", "\xFF\xFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory. A backup left by the narrow case would otherwise make the
    // missing case fail, and that case needs f.ini itself gone as well.
    for (const char* s : {"f.ini", "f.ini.backup"}) ::unlink(P(s).c_str());
    if (c.exists) WriteFileBytes(P("f.ini"), c.before);
    EXPECT_TRUE(EnsureUtf16File(W("f.ini")));
    EXPECT_EQ(ReadFileBytes(P("f.ini")), c.after);
    EXPECT_FALSE(Exists("f.ini.tmp"));
    // A converted file keeps its old form as the backup.
    EXPECT_EQ(Exists("f.ini.backup"), c.exists);
    if (c.exists) {
      EXPECT_EQ(ReadFileBytes(P("f.ini.backup")), c.before);
    }
  }
}

TEST_F(TextFileTest, EnsureUtf16FileLeavesLittleEndianFilesAlone) {
  const std::string bytes = std::string("\xFF\xFE\x41\x00", 4);
  WriteFileBytes(P("f.ini"), bytes);
  ASSERT_EQ(::chmod(P("f.ini").c_str(), 0444), 0);  // a rewrite would be refused
  EXPECT_TRUE(EnsureUtf16File(W("f.ini")));
  EXPECT_EQ(ReadFileBytes(P("f.ini")), bytes);
  EXPECT_FALSE(Exists("f.ini.backup"));
}

TEST_F(TextFileTest, EnsureUtf16FileLosesNothingWhenItCannotConvert) {
  // UTF-16 without a byte-order mark reads as narrow text cut at its first zero.
  const std::string noMark("A\0B\0", 4);
  // Read as narrow text this is just "A"; converting it would drop the B, so the call has to
  // refuse and leave the file as it was.
  WriteFileBytes(P("f.ini"), noMark);
  EXPECT_FALSE(EnsureUtf16File(W("f.ini")));
  EXPECT_EQ(ReadFileBytes(P("f.ini")), noMark);

  EXPECT_FALSE(EnsureUtf16File(nullptr));
  EXPECT_FALSE(EnsureUtf16File(L""));

  // A full disc during the conversion.
  WriteFileBytes(P("g.ini"), "narrow");
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(EnsureUtf16File(W("g.ini")));
  // The code of the failed write must still be the last error on return, whatever clean-up ran in
  // between.
  EXPECT_EQ(::GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFileBytes(P("g.ini")), "narrow");
}

// An empty file is what a cut write leaves. Converted, it would become the backup in
// place of the good one.
TEST_F(TextFileTest, EnsureUtf16FileNeverTakesAnEmptyFile) {
  WriteFileBytes(P("f.ini"), "");
  WriteFileBytes(P("f.ini.backup"), "[s]\r\nk=old\r\n");
  // The empty file is moved to f.ini.damaged and the backup is converted into its place. The
  // backup itself stays narrow, byte for byte.
  EXPECT_TRUE(EnsureUtf16File(W("f.ini")));
  EXPECT_EQ(ReadFileBytes(P("f.ini")), "\xFF\xFE" + pm::WideToUtf16LEBytes(L"[s]\r\nk=old\r\n"));
  EXPECT_EQ(ReadFileBytes(P("f.ini.backup")), "[s]\r\nk=old\r\n");
  EXPECT_EQ(ReadFileBytes(P("f.ini.damaged")), "");

  // Without a backup it is set aside all the same, and a new file is started at once:
  // the settings of this run must have a file to go into.
  WriteFileBytes(P("g.ini"), "");
  EXPECT_TRUE(EnsureUtf16File(W("g.ini")));
  EXPECT_EQ(ReadFileBytes(P("g.ini")), "\xFF\xFE");
  EXPECT_EQ(ReadFileBytes(P("g.ini.damaged")), "");
  EXPECT_FALSE(Exists("g.ini.backup"));

  // A backup that fails to load as well stays where it is, and so does the failure:
  // a new file would push that backup out at its first save.
  WriteFileBytes(P("h.ini"), "");
  WriteFileBytes(P("h.ini.backup"), "");
  EXPECT_FALSE(EnsureUtf16File(W("h.ini")));
  EXPECT_FALSE(Exists("h.ini"));
  EXPECT_TRUE(Exists("h.ini.backup"));
}

TEST_F(TextFileTest, EnsureUtf16FileTakesTheBackupOfAFileThatCannotBeRead) {
  WriteFileBytes(P("f.ini"), "unreadable");
  WriteFileBytes(P("f.ini.backup"), "old narrow");
  // Only the first open fails, which is the one for f.ini; the open of the backup that follows
  // goes through.
  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(EnsureUtf16File(W("f.ini")));
  EXPECT_EQ(ReadFileBytes(P("f.ini")), "\xFF\xFE" + pm::WideToUtf16LEBytes(L"old narrow"));
  EXPECT_EQ(ReadFileBytes(P("f.ini.damaged")), "unreadable");
}

TEST(ValueTexts, ByteValues) {
  struct Case {
    const wchar_t* text;
    BYTE value;
  };
  // The number is cut to its low eight bits, not clamped: 300 - 256 = 44, and 256 becomes 0. A
  // result of 0 can therefore also mean text with no leading number.
  const Case cases[] = {
      {L"300", 44}, {L"255", 255}, {L"  7", 7}, {L"12x", 12}, {L"x12", 0}, {L"", 0}, {L"256", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseByteValue(c.text), c.value) << pm::WideToUtf8(c.text);
  EXPECT_EQ(ByteValueToText(0), L"0");
  EXPECT_EQ(ByteValueToText(255), L"255");
}

TEST(ValueTexts, NarrowAndUtf8Texts) {
  EXPECT_EQ(TextToNarrow(L"\xE9\x20AC"), "\xE9\x80");
  // Greek capital omega has no place in code page 1252, so it turns into a question mark.
  EXPECT_EQ(TextToNarrow(L"\x3A9"), "?");
  EXPECT_EQ(NarrowToText("\xE9\x80"), L"\xE9\x20AC");
  EXPECT_EQ(NarrowToText(""), L"");
  EXPECT_EQ(TextToUtf8A(L"\xE9"), "\xC3\xA9");
  EXPECT_EQ(Utf8AToText("\xC3\xA9"), L"\xE9");
  EXPECT_EQ(TextToUtf8A(L""), "");
  EXPECT_EQ(CopyTextValue(L"a b"), L"a b");
  EXPECT_EQ(CopyTextValue2(L"a b"), L"a b");
}

TEST(ValueTexts, ParseDoubleTextReadsTheLeadingNumber) {
  struct Case {
    const wchar_t* text;
    double value;
  };
  // The decimal sign is a point: in "1,5" the comma ends the number, which leaves 1.
  const Case cases[] = {
      {L"2.5", 2.5}, {L"  -3e2", -300.0}, {L"2.5abc", 2.5}, {L"1,5", 1.0}, {L".5", 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDoubleText(c.text), c.value) << pm::WideToUtf8(c.text);
  // Text without a leading number throws here, unlike ParseByteValue, which answers 0.
  for (const wchar_t* bad : {L"", L"   ", L"abc", L",5", L"-"})
    EXPECT_THROW(ParseDoubleText(bad), std::ios_base::failure) << pm::WideToUtf8(bad);
}


TEST_F(TextFileTest, TextFileLinesReadTheirEncodingAndLoseNothingOfAListOnFailure) {
  struct Case {
    const char* bytes;
    std::vector<CString> lines;
  };
  // Unlike ReadLines, this reader keeps empty lines, and a final line break adds no extra entry.
  // Some literals are split in two because a hex escape swallows every hex digit after it:
  // "\x99en" would take the e.
  const Case cases[] = {
      {"a=1\r\nb=2\r\n", {L"a=1", L"b=2"}},
      {"a=1\nb=2", {L"a=1", L"b=2"}},
      {"\r\n\r\nx", {L"", L"", L"x"}},
      {"caf\xE9\r\n", {L"caf\u00e9"}},
      {"\xEF\xBB\xBFM\xC4\x9B\xC5\x99" "en\xC3\xAD\r\n", {L"M\u011b\u0159en\u00ed"}},
      {"\xFF\xFE" "a\0\r\0\n\0\x1B\x01\r\0\n\0", {L"a", L"\u011b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
    // The UTF-16 case holds zeros, so its length is given by hand: 2 bytes of mark and six units
    // of 2 bytes make 14. The other cases end at their first zero.
    const std::string bytes(c.bytes, c.bytes + (c.bytes[0] == '\xFF' ? 14 : std::char_traits<char>::length(c.bytes)));
    WriteFileBytes(P("in.txt"), bytes);
    std::vector<CString> lines;
    ASSERT_TRUE(ReadTextFileLines(W("in.txt"), lines));
    EXPECT_EQ(lines, c.lines);
  }
  std::vector<CString> kept = {L"old"};
  EXPECT_FALSE(ReadTextFileLines(W("missing.txt"), kept));
  EXPECT_TRUE(kept.empty()) << "a failed read leaves an empty list";
}

TEST_F(TextFileTest, TextFileLinesAreWrittenInCodePage1252WhereTheyFitElseUtf8) {
  ASSERT_TRUE(WriteTextFileUtf8(W("a.txt"), {L"[kt9]", L"csvPath=caf\u00e9.csv", L""}));
  EXPECT_EQ(ReadFileBytes(P("a.txt")), "[kt9]\r\ncsvPath=caf\xE9.csv\r\n\r\n");
  // The encoding is chosen for the whole file. U+011B and U+0159 do not exist in 1252, so even the
  // i acute, which does, is written as the UTF-8 pair C3 AD. The mark EF BB BF in front lets
  // ReadTextFileLines tell the two forms apart.
  ASSERT_TRUE(WriteTextFileUtf8(W("a.txt"), {L"csvPath=M\u011b\u0159en\u00ed.csv"}));
  EXPECT_EQ(ReadFileBytes(P("a.txt")), "\xEF\xBB\xBF" "csvPath=M\xC4\x9B\xC5\x99" "en\xC3\xAD.csv\r\n");
  EXPECT_TRUE(Exists("a.txt.backup")) << "written through the safe save";
  std::vector<CString> back;
  ASSERT_TRUE(ReadTextFileLines(W("a.txt"), back));
  EXPECT_EQ(back, (std::vector<CString>{L"csvPath=M\u011b\u0159en\u00ed.csv"}));

  // A folder that cannot take the file: false, and nothing is left behind.
  EXPECT_FALSE(WriteTextFileUtf8(W("no/such/folder.txt"), {L"x"}));
}

}  // namespace
