/*
 * Checks IniFile mostly in memory: a test parses bytes, reads or writes keys and compares ToBytes
 * with the exact expected file. Comparing whole files rather than single values also shows damage
 * to neighbouring lines, line ends or the encoding. Only the last test goes through Load, with a
 * temporary folder and an injected read fault.
 */
#include "platform/base/IniFile.h"

#include <gtest/gtest.h>

#include <string>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::IniFile;

// The leading bytes are the byte order mark, FF FE for little-endian and FE FF for big-endian;
// text without one is parsed as narrow.
std::string Le(const std::wstring& text) { return "\xFF\xFE" + pm::WideToUtf16LEBytes(text); }
std::string Be(const std::wstring& text) { return "\xFE\xFF" + pm::WideToUtf16BEBytes(text); }

IniFile Parsed(const std::string& bytes) {
  IniFile ini;
  ini.Parse(bytes);
  return ini;
}

// The name General occurs twice, in different case, and the key Name is in both sections, so a
// lookup that merges or overwrites sections gives a wrong value.
const wchar_t kRulesFile[] =
    L"before=1\r\n"
    L"[General]\r\n"
    L"  Name = Value with = sign  \r\n"
    L"quoted=\"  spaced  \"\r\n"
    L"single='x'\r\n"
    L"mismatch=\"x'\r\n"
    L"Empty=\r\n"
    L"noequals\r\n"
    L"\r\n"
    L"[ Spaced Section ]\r\n"
    L"a=1\r\n"
    L"[general]\r\n"
    L"Name=second section of the name\r\n"
    L"Other=only in the second\r\n";

struct ReadCase {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* expected;
};

TEST(IniFile, ReadsByThePrivateProfileRules) {
  const IniFile ini = Parsed(Le(kRulesFile));
  const ReadCase cases[] = {
      {L"GENERAL", L"NAME", L"Value with = sign"},  // names without regard to case, blanks trimmed
      {L"General", L"quoted", L"  spaced  "},       // one pair of quotes dropped, inside kept
      {L"General", L"single", L"x"},
      {L"General", L"mismatch", L"\"x'"},           // quotes that do not match stay
      {L"General", L"Empty", L""},                  // present and empty is not the default
      {L"General", L"noequals", L"<default>"},
      {L"Spaced Section", L"a", L"1"},
      {L"general", L"Name", L"Value with = sign"},  // the first section of a name wins
      {L"general", L"Other", L"<default>"},
      {L"Missing", L"a", L"<default>"},
      {L"General", L"before", L"<default>"},        // a line before any section belongs to nobody
      {L"General", L"", L"<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << pm::WideToUtf8(c.section) << "/" << pm::WideToUtf8(c.key));
    // The default text occurs nowhere in the file, which separates a missing key from one that is
    // present but empty.
    EXPECT_EQ(ini.Read(c.section, c.key, L"<default>"), c.expected);
  }
}

TEST(IniFile, ValuesAndDefaultsAreCutTo1023Utf16Units) {
  struct Case {
    std::wstring value;
    // Counted in wchar_t, not in UTF-16 units: 1021 letters and the smiley are 1022 elements but
    // 1023 units.
    std::size_t expectedLength;
  };
  const std::wstring smiley(1, static_cast<wchar_t>(0x1F600));  // two UTF-16 units
  const Case cases[] = {
      {std::wstring(1022, L'a'), 1022},
      {std::wstring(1023, L'a'), 1023},
      {std::wstring(1024, L'a'), 1023},
      {std::wstring(3000, L'a'), 1023},
      {std::wstring(1021, L'a') + smiley, 1022},   // the pair fits exactly: 1023 units
      {std::wstring(1022, L'a') + smiley, 1022},   // the pair would need 1024: dropped whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    const IniFile ini = Parsed(Le(L"[s]\r\nk=" + c.value + L"\r\n"));
    const std::wstring read = ini.Read(L"s", L"k", L"");
    EXPECT_EQ(read, c.value.substr(0, c.expectedLength));
    // An empty IniFile has no such key, so the value passed as default comes back, cut by the same
    // limit.
    EXPECT_EQ(IniFile().Read(L"s", L"k", c.value), c.value.substr(0, c.expectedLength));
  }
}

TEST(IniFile, WritingAKeyTouchesNoOtherLine) {
  const std::string longValue(3000, 'v');
  const std::string before =
      "; a comment line\n"
      "[one]\n"
      "a = 1\n"
      "free text line\n"
      "\n"
      "[two]\n"
      "long=" + longValue + "\n"
      "x=\xE9\n";  // 1252: e acute
  IniFile ini = Parsed(before);
  // Names match without regard to case, and the text up to the equals sign is kept: "a = 1"
  // becomes "a =2".
  ASSERT_TRUE(ini.Write(L"ONE", L"A", L"2"));
  // A new key goes below the section's last line with text, not below the blank line that
  // separates it from the next section.
  ASSERT_TRUE(ini.Write(L"one", L"b", L"new"));
  ASSERT_TRUE(ini.Write(L"three", L"c", L"3"));
  const std::string after =
      "; a comment line\n"
      "[one]\n"
      "a =2\n"
      "free text line\n"
      "b=new\n"
      "\n"
      "[two]\n"
      "long=" + longValue + "\n"
      "x=\xE9\n"
      "[three]\n"
      "c=3\n";
  EXPECT_EQ(ini.ToBytes(), after);
  // The limit applies to reading only: all 3000 characters stay in the file, while Read returns
  // 1023.
  EXPECT_EQ(Parsed(after).Read(L"two", L"long", L"").size(), 1023u);
}

TEST(IniFile, AddedLinesFollowTheFilesLineEnds) {
  struct Case {
    const char* name;
    std::wstring before;
    std::wstring after;
  };
  const Case cases[] = {
      {"CR LF", L"[s]\r\na=1\r\n", L"[s]\r\na=1\r\nb=2\r\n"},
      {"CR LF, no final line break", L"[s]\r\na=1", L"[s]\r\na=1\r\nb=2\r\n"},
      {"LF, no final line break", L"[s]\na=1", L"[s]\na=1\nb=2\n"},
      {"new section after a last line without break", L"[t]\r\nx=1", L"[t]\r\nx=1\r\n[s]\r\nb=2\r\n"},
      {"empty file", L"", L"[s]\r\nb=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty case gets no bytes at all, not even a byte order mark, and must still be written
    // as UTF-16LE with CR LF.
    IniFile ini = Parsed(c.before.empty() ? std::string() : Le(c.before));
    ASSERT_TRUE(ini.Write(L"s", L"b", L"2"));
    EXPECT_EQ(ini.ToBytes(), Le(c.after));
  }
}

// A narrow file stays narrow as long as the new value fits the code page. Omega, U+03A9, does not,
// so the whole file turns into UTF-16 and the untouched byte E9 under j is converted as well.
TEST(IniFile, EncodingsReadAlikeAndWriteWithoutLoss) {
  struct Case {
    const char* name;
    std::string before;
    const wchar_t* value;
    std::string after;
  };
  const Case cases[] = {
      {"UTF-16LE stays", Le(L"[s]\r\nk=\x3A9\r\n"), L"v", Le(L"[s]\r\nk=v\r\n")},
      {"big-endian becomes little-endian", Be(L"[s]\r\nk=\x3A9\r\n"), L"\x3A9\x3A9",
       Le(L"[s]\r\nk=\x3A9\x3A9\r\n")},
      {"narrow stays narrow", "[s]\r\nk=\xE9\r\n", L"\xFC", "[s]\r\nk=\xFC\r\n"},
      {"narrow becomes UTF-16 for a character outside the code page", "[s]\r\nk=1\r\nj=\xE9\r\n", L"\x3A9",
       Le(L"[s]\r\nk=\x3A9\r\nj=\xE9\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini = Parsed(c.before);
    // Proves that the key was found in this encoding, so the write below replaces a line instead
    // of adding one.
    EXPECT_NE(ini.Read(L"s", L"k", L"<none>"), L"<none>");
    ASSERT_TRUE(ini.Write(L"s", L"k", c.value));
    EXPECT_EQ(ini.ToBytes(), c.after);
  }
  EXPECT_EQ(Parsed(Be(L"[s]\r\nk=\x3A9\r\n")).Read(L"S", L"K", L""), L"\x3A9");
  // In code page 1252 the byte 80 is the euro sign, U+20AC, while E9 has the same number in
  // Unicode.
  EXPECT_EQ(Parsed("[s]\r\nk=\xE9\x80\r\n").Read(L"s", L"k", L""), L"\xE9\x20AC");
  // An odd last byte of a UTF-16 file cannot form a character and is dropped.
  EXPECT_EQ(Parsed(Le(L"[s]\r\nk=ab") + "x").Read(L"s", L"k", L""), L"ab");
}

// Such names or values would be read back as something else: the key "k=x" would become key k with
// a value starting with x, and a line break would begin a new line.
TEST(IniFile, RefusesWhatCannotStayOnItsLine) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"", L"k", L"v"},           {L"  ", L"k", L"v"},        {L"s", L"", L"v"},
      {L"s", L"k", L"two\r\nlines"}, {L"s", L"k", L"a\nb"},     {L"s\n[x]", L"k", L"v"},
      {L"a]b", L"k", L"v"},        {L"s", L"k=x", L"v"},       {L"s", L"[k", L"v"},
      {L"s", L"k\r", L"v"},
  };
  const std::string before = Le(L"[s]\r\nk=old\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << pm::WideToUtf8(c.section) << "/" << pm::WideToUtf8(c.key) << "/"
                                    << pm::WideToUtf8(c.value));
    IniFile ini = Parsed(before);
    // Cleared first, so that an error code left from an earlier case cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(ini.Write(c.section, c.key, c.value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ini.ToBytes(), before);
  }
  IniFile ini = Parsed(before);
  // The explicit length 3 keeps the null inside the text; built from the literal alone, the string
  // would end after the a.
  EXPECT_FALSE(ini.Write(L"s", L"k", std::wstring(L"a\0b", 3)));
  EXPECT_EQ(ini.ToBytes(), before);
}

TEST(IniFile, LoadReportsMissingAndUnreadableFilesAndKeepsWhatItHeld) {
  pm::test::TempDir dir;
  pm::FaultScope faults;
  const std::string path = dir.File("a.ini");
  const std::wstring wpath = pm::Utf8ToWide(path);
  IniFile ini = Parsed(Le(L"[s]\r\nk=held\r\n"));

  // The file has not been created yet, so this is the missing-file case.
  EXPECT_FALSE(ini.Load(wpath));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ini.Read(L"s", L"k", L""), L"held");

  pm::test::WriteFileBytes(path, Le(L"[s]\r\nk=on disc\r\n"));
  // The file now exists and opens, but the first ReadFile fails; the Load after that succeeds,
  // which shows that the fault strikes once.
  pm::FailCall("ReadFile", 1, ERROR_NOT_READY);
  EXPECT_FALSE(ini.Load(wpath));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // The old contents may be replaced only after the whole file has been read.
  EXPECT_EQ(ini.Read(L"s", L"k", L""), L"held");

  ASSERT_TRUE(ini.Load(wpath));
  EXPECT_EQ(ini.Read(L"s", L"k", L""), L"on disc");
}

}  // namespace
