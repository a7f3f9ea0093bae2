/*
 * Checks the settings file class Config, and IniRead and IniWrite, which work on the file
 * directly. A Config loads its file when built, SetValue marks it as changed, Save writes it, and
 * Load reads it again if its modification time has moved. The tests put exact bytes into a
 * temporary folder, make chosen system calls fail, and compare the bytes left in the file and its
 * companions: .tmp while saving, .backup for the state before the last save, .damaged for a file
 * that could not be used.
 */
#include "core/io/Config.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <sys/time.h>

#include "common/TempDir.h"
#include "core/text/TextConversion.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;
using Tools::Config;

// The two bytes in front are the byte order mark U+FEFF in the order of the text that follows;
// Load tells the encodings apart by it.
std::string Le(const std::wstring& text) { return "\xFF\xFE" + pm::WideToUtf16LEBytes(text); }
std::string Be(const std::wstring& text) { return "\xFE\xFF" + pm::WideToUtf16BEBytes(text); }

class ConfigTest : public ::testing::Test {
 protected:
  // The code page outlives a test, and one test changes it, so it is set both before and after.
  void SetUp() override { SetCurrentCodePage(1252); }
  void TearDown() override { SetCurrentCodePage(1252); }

  std::string P(const std::string& suffix = "") const { return dir_.File("KT9.cfg" + suffix); }
  CString W(const std::string& suffix = "") const { return CString(pm::Utf8ToWide(P(suffix))); }
  bool Exists(const std::string& suffix) const {
    struct stat st;
    return ::stat(P(suffix).c_str(), &st) == 0;
  }
  // Sets the file's modification time to a fixed second, so that the tests do not
  // depend on how fast they run.
  void SetModified(long seconds) const {
    // The first entry is the access time, the second the modification time. A failed ASSERT leaves
    // this helper alone; the calling test goes on.
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(P().c_str(), times), 0);
  }

  pm::test::TempDir dir_;
  pm::FaultScope faults_;
};

// The reading rules, all in one file: each line says what it must give.
const wchar_t kRulesFile[] =
    L"orphan=before any section\r\n"
    L"[  Main  ]\r\n"
    L"   Key One   =   value one   \r\n"
    L"url=a=b=c\r\n"
    L"\r\n"
    L"no equals sign here\r\n"
    L"=empty key\r\n"
    L";comment=is a key\r\n"
    L"Case=upper\r\n"
    L"case=lower\r\n"
    L"dup=first\r\n"
    L"[]\r\n"
    L"lost=after an empty section name\r\n"
    L"[ ]\r\n"
    L"lost too=after a blank section name\r\n"
    L"[Other]\n"
    L"x=1\n"
    L"[Main]\r\n"
    L"dup=second\r\n"
    L"later=from the second Main\r\n";

TEST_F(ConfigTest, ReadsSectionsAndKeysByTheRules) {
  WriteFileBytes(P(), Le(kRulesFile));
  const Config config(W());
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  // A line splits at its first equals sign, so url keeps a=b=c. Names are case-sensitive here:
  // Case and case are two keys, CASE is none. The second [Main] continues the first, so dup takes
  // the later value. Keys before a section, or under an empty or blank section name, are dropped
  // and do not fall to the section above.
  const Case cases[] = {
      {L"Main", L"Key One", L"value one"},
      {L"Main", L"url", L"a=b=c"},
      {L"Main", L";comment", L"is a key"},
      {L"Main", L"Case", L"upper"},
      {L"Main", L"case", L"lower"},
      {L"Main", L"CASE", L"<none>"},
      {L"main", L"url", L"<none>"},
      {L"Main", L"dup", L"second"},
      {L"Main", L"later", L"from the second Main"},
      {L"Main", L"no equals sign here", L"<none>"},
      {L"Main", L"", L"<none>"},
      {L"Main", L"orphan", L"<none>"},
      {L"", L"orphan", L"<none>"},
      {L"", L"lost", L"<none>"},
      {L"Main", L"lost", L"<none>"},
      {L"Main", L"lost too", L"<none>"},
      {L"Other", L"x", L"1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << pm::WideToUtf8(c.section) << "/" << pm::WideToUtf8(c.key));
    EXPECT_EQ(config.GetValue(c.section, c.key, L"<none>"), c.value);
  }
  // Dropped lines and merged sections do not count as a change, so merely loading such a file does
  // not get it rewritten.
  EXPECT_FALSE(config.IsChanged());
}

TEST_F(ConfigTest, SaveWritesSectionsAndKeysInFileOrderAsUtf16WithCrLf) {
  WriteFileBytes(P(), Le(kRulesFile));
  Config config(W());
  // Save writes nothing without a change, so one value has to differ.
  config.SetValue(L"Other", L"x", L"2");
  ASSERT_TRUE(config.IsChanged());
  ASSERT_TRUE(config.Save());
  EXPECT_FALSE(config.IsChanged());
  // What was dropped on loading is gone from the saved file, the two Main sections are one, spaces
  // around names and values are trimmed, and the bare line feeds of Other have become CR LF.
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[Main]\r\n"
                                   L"Key One=value one\r\n"
                                   L"url=a=b=c\r\n"
                                   L";comment=is a key\r\n"
                                   L"Case=upper\r\n"
                                   L"case=lower\r\n"
                                   L"dup=second\r\n"
                                   L"later=from the second Main\r\n"
                                   L"[Other]\r\n"
                                   L"x=2\r\n"));
  // The file as it was read is the backup.
  EXPECT_EQ(ReadFileBytes(P(".backup")), Le(kRulesFile));
}

TEST_F(ConfigTest, NewSectionsAndKeysGoAtTheEnd) {
  WriteFileBytes(P(), Le(L"[a]\r\nk=1\r\n[b]\r\nk=2\r\n"));
  Config config(W());
  // A new key goes to the end of its section, a new section to the end of the file, and a changed
  // value keeps its place. An empty value is still written, as "new=".
  config.SetValue(L"a", L"new", L"");
  config.SetValue(L"c", L"k", L"3");
  config.SetValue(L"b", L"k", L"two");
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[a]\r\nk=1\r\nnew=\r\n[b]\r\nk=two\r\n[c]\r\nk=3\r\n"));
}

TEST_F(ConfigTest, SettingTheStoredTextChangesNothing) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=v\r\n\r\n"));
  Config config(W());
  config.SetValue(L"s", L"k", L"v");
  EXPECT_FALSE(config.IsChanged());
  EXPECT_TRUE(config.Save());
  // Not rewritten: the blank line is still there and no backup was made.
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=v\r\n\r\n"));
  EXPECT_FALSE(Exists(".backup"));
  // A new key with an empty value is a change, though its value equals the default.
  config.SetValue(L"s", L"empty", L"");
  EXPECT_TRUE(config.IsChanged());
}

TEST_F(ConfigTest, TextsThatCannotStayOnTheirLineAreRefused) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=v\r\n"));
  Config config(W());
  struct Case {
    CString section;
    CString key;
    CString text;
  };
  // Written as it stands, the first text would add a section [admin] to the file. Empty names are
  // refused too, as a line with one is dropped on loading. The last text needs its explicit
  // length, or it would end at the zero.
  const Case cases[] = {
      {L"s", L"k", L"x\r\n[admin]\r\npassword=none"},
      {L"s", L"k", L"two\nlines"},
      {L"s", L"new\rkey", L"1"},
      {L"s\n", L"k", L"1"},
      {L"", L"k", L"1"},
      {L"s", L"", L"1"},
      {L"s", L"k", CString(std::wstring(L"a\0b", 3))},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(config.SetValue(c.section, c.key, c.text));
  }
  EXPECT_FALSE(config.IsChanged());
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"v");
  // A bracket is harmless in a value: on its line it follows "k=", so the line does not start a
  // section.
  EXPECT_TRUE(config.SetValue(L"s", L"k", L"[not a section]"));
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=[not a section]\r\n"));
}

TEST_F(ConfigTest, AFileEditedOutsideIsReloaded) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=1\r\n"));
  SetModified(1600000000);
  Config config(W());
  config.SelectSection(L"s");
  EXPECT_EQ(config.GetSelectedSection(), L"s");

  // Same modification time: not read again.
  WriteFileBytes(P(), Le(L"[s]\r\nk=2\r\n"));
  // The content differs but the time does not, and the time alone decides whether Load reads.
  SetModified(1600000000);
  config.Load();
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"1");

  // Newer: read, values replaced, keys held stay.
  config.SetValue(L"s", L"mine", L"kept");
  WriteFileBytes(P(), Le(L"[s]\r\nk=3\r\n[t]\r\nz=4\r\n"));
  SetModified(1600000060);
  // The file wins for the keys it has: k becomes 3. The key it lacks and the selected section are
  // kept.
  config.Load();
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"3");
  EXPECT_EQ(config.GetValue(L"t", L"z", L""), L"4");
  EXPECT_EQ(config.GetValue(L"s", L"mine", L""), L"kept");
  EXPECT_EQ(config.GetSelectedSection(), L"s");
  // The file lacks "mine": it must still be saved, so nothing set here is lost.
  EXPECT_TRUE(config.IsChanged());
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=3\r\nmine=kept\r\n[t]\r\nz=4\r\n"));
}

TEST_F(ConfigTest, ItsOwnSaveIsNoReasonToReadTheFileAgain) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=1\r\n"));
  SetModified(1600000000);
  Config config(W());
  config.SetValue(L"s", L"k", L"2");
  ASSERT_TRUE(config.Save());
  // An unsaved change on top of the save. If Save did not take note of the file's new time, Load
  // would find the file newer than 1600000000 and put 2 back over 3.
  config.SetValue(L"s", L"k", L"3");
  config.Load();
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"3");
  EXPECT_TRUE(config.IsChanged());
}

TEST_F(ConfigTest, BigEndianAndNarrowFilesLoadAndAreSavedAsLittleEndian) {
  struct Case {
    const char* name;
    UINT languageCodePage;
    std::string bytes;
  };
  // Byte A5 is A ogonek in code page 1250 but the yen sign in 1252, so the narrow case fails
  // unless the current code page is used.
  const Case cases[] = {
      {"big-endian", 1252, Be(L"[s]\r\nk=\x104\xE9\r\n")},
      {"narrow in the language code page", 1250, "[s]\r\nk=\xA5\xE9\r\n"},  // 1250: A5 is A ogonek
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCurrentCodePage(c.languageCodePage);
    ::unlink(P(".backup").c_str());
    WriteFileBytes(P(), c.bytes);
    Config config(W());
    EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"\x104\xE9");
    config.SetValue(L"s", L"n", L"1");
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=\x104\xE9\r\nn=1\r\n"));
    // The backup is the old file byte for byte, not converted to UTF-16 little-endian.
    EXPECT_EQ(ReadFileBytes(P(".backup")), c.bytes);
  }
}

TEST_F(ConfigTest, LongLinesAndDecimalCommasAreKeptWhole) {
  // 3022 characters, well beyond the 1023 that IniRead returns.
  const std::wstring longValue = std::wstring(1022, L'a') + std::wstring(2000, L'b');
  WriteFileBytes(P(), Le(L"[s]\r\nlong=" + longValue + L"\r\nfactor=1,5\r\n"));
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"long", L"").str(), longValue);
  EXPECT_EQ(config.GetValue(L"s", L"factor", L""), L"1,5");
  config.SetValue(L"s", L"other", L"2,25");
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nlong=" + longValue + L"\r\nfactor=1,5\r\nother=2,25\r\n"));
}

TEST_F(ConfigTest, AFullDiscDuringSaveKeepsTheOldFileAndTheChange) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=old\r\n"));
  Config config(W());
  config.SetValue(L"s", L"k", L"new");
  // The new content goes to .tmp first and takes the file's name once it is complete, so a failed
  // write cannot touch the old file.
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(config.Save());
  // The error must survive the removal of .tmp, which comes after the failed write.
  EXPECT_EQ(::GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=old\r\n"));
  EXPECT_FALSE(Exists(".tmp"));
  // Had the failed save cleared the mark, the next Save would write nothing and the new value
  // would be lost.
  EXPECT_TRUE(config.IsChanged());
  // Space again: the next save writes the change.
  pm::ResetFaults();
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=new\r\n"));
}

TEST_F(ConfigTest, AFileThatCannotBeReadGivesWayToItsBackup) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=current\r\n"));
  WriteFileBytes(P(".backup"), Le(L"[s]\r\nk=previous\r\n"));
  // The first open fails, the one of the settings file; the backup then opens normally. The
  // unreadable file is renamed and the backup's content takes its place.
  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED);
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"previous");
  EXPECT_EQ(ReadFileBytes(P(".damaged")), Le(L"[s]\r\nk=current\r\n"));
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=previous\r\n"));
  // The values match the file now on disc, so there is nothing to save.
  EXPECT_FALSE(config.IsChanged());
}

TEST_F(ConfigTest, MissingOrUnreadableFilesLoadEmpty) {
  {
    Config config(W());
    EXPECT_EQ(config.GetValue(L"s", L"k", L"default"), L"default");
    EXPECT_FALSE(config.IsChanged());
    config.SetValue(L"s", L"k", L"v");
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=v\r\n"));
  }
  ::unlink(P(".backup").c_str());
  // This time there is no backup to turn to, so the settings start empty.
  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED);
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"k", L"default"), L"default");
  // Its content is not lost.
  EXPECT_EQ(ReadFileBytes(P(".damaged")), Le(L"[s]\r\nk=v\r\n"));
}

TEST_F(ConfigTest, ACrashBetweenTheRenamesLoadsTheBackup) {
  // The old file became the backup, the new one never got the name.
  WriteFileBytes(P(".backup"), Le(L"[s]\r\nk=saved\r\n"));
  // The cut .tmp must be ignored: how far its writing got is unknown, while the backup was a
  // complete file.
  WriteFileBytes(P(".tmp"), Le(L"[s]\r\nk=half"));
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"saved");
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=saved\r\n"));
}

// What a cut or damaged write leaves is no settings file: taken as one, it would lose the
// settings now and become the backup at the next save. It is set aside and the backup
// loaded, as for a file that cannot be read.
TEST_F(ConfigTest, AnEmptyCutOrDamagedFileGivesWayToItsBackup) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // 13 bytes are the mark, the five characters of "[s]" with its line end, and half of the k. The
  // third text is cut to 15 characters, with the zero at the tenth; without the length it would
  // end there.
  const Case cases[] = {
      {"empty", ""},
      {"UTF-16 cut inside a character", Le(L"[s]\r\nk=cur").substr(0, 13)},
      {"UTF-16 with a zero character", Le(std::wstring(L"[s]\r\nk=cu\0rrent\r\n", 15))},
      {"zeros where the text was", std::string(24, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files from the round before would satisfy the checks below, .damaged above all.
    for (const char* s : {"", ".backup", ".damaged"}) ::unlink(P(s).c_str());
    WriteFileBytes(P(), c.bytes);
    WriteFileBytes(P(".backup"), Le(L"[s]\r\nk=previous\r\n"));
    Config config(W());
    EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"previous");
    EXPECT_EQ(ReadFileBytes(P(".damaged")), c.bytes);
    EXPECT_EQ(ReadFileBytes(P()), Le(L"[s]\r\nk=previous\r\n"));
    // The next save keeps the good backup.
    ASSERT_TRUE(config.SetValue(L"s", L"k", L"next"));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(ReadFileBytes(P(".backup")), Le(L"[s]\r\nk=previous\r\n"));
  }
  // Without a backup the settings start empty, and the damaged file is kept aside.
  for (const char* s : {"", ".backup", ".damaged"}) ::unlink(P(s).c_str());
  WriteFileBytes(P(), "");
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"k", L"default"), L"default");
  EXPECT_TRUE(Exists(".damaged"));
  // The empty file was moved away and loading does not create a new one.
  EXPECT_FALSE(Exists(""));
}

TEST_F(ConfigTest, AByteOrderMarkAloneIsAnEmptySettingsFile) {
  // A mark with no text behind it is a valid file without settings, unlike a file of zero bytes.
  // It must not bring back the values of the backup.
  WriteFileBytes(P(), "\xFF\xFE");
  WriteFileBytes(P(".backup"), Le(L"[s]\r\nk=previous\r\n"));
  Config config(W());
  EXPECT_EQ(config.GetValue(L"s", L"k", L"default"), L"default");
  EXPECT_FALSE(Exists(".damaged"));
  EXPECT_EQ(ReadFileBytes(P()), "\xFF\xFE");
}

class IniReadWrite : public ConfigTest {};

TEST_F(IniReadWrite, NamesWithoutRegardToCaseAndValuesUpTo1023Characters) {
  // 1026 characters. IniRead returns the first 1023 and drops "bcd".
  const std::wstring longValue = std::wstring(1023, L'a') + L"bcd";
  WriteFileBytes(P(), Le(L"[Signal Source 1]\r\nType=2\r\nlong=" + longValue + L"\r\n"));
  // Section and key match in whatever case, unlike in Config::GetValue. A missing file, section or
  // key gives the default, and a null default counts as empty text.
  EXPECT_EQ(IniRead(L"SIGNAL SOURCE 1", L"type", L"0", W()), L"2");
  EXPECT_EQ(IniRead(L"Signal Source 1", L"long", L"", W()).str(), longValue.substr(0, 1023));
  EXPECT_EQ(IniRead(L"Signal Source 1", L"missing", L"dflt", W()), L"dflt");
  EXPECT_EQ(IniRead(L"Missing", L"Type", L"dflt", W()), L"dflt");
  EXPECT_EQ(IniRead(L"Signal Source 1", L"Type", L"dflt", W(".nofile")), L"dflt");
  EXPECT_EQ(IniRead(L"Signal Source 1", L"Type", nullptr, W(".nofile")), L"");

  // A write leaves the long line whole.
  ASSERT_TRUE(IniWrite(L"signal source 1", L"TYPE", L"3", W()));
  // The names keep the spelling of the file, although the call used another, and the long value is
  // written back with all 1026 characters.
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[Signal Source 1]\r\nType=3\r\nlong=" + longValue + L"\r\n"));
}

TEST_F(IniReadWrite, WriteCreatesAUtf16FileAndKeepsTheOldOneAsBackup) {
  // There is no file yet, so this call creates it. The second call finds it and leaves this first
  // state as the backup.
  ASSERT_TRUE(IniWrite(L"MEAS", L"rate", L"1,5", W()));
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[MEAS]\r\nrate=1,5\r\n"));
  ASSERT_TRUE(IniWrite(L"MEAS", L"lines", L"400", W()));
  EXPECT_EQ(ReadFileBytes(P()), Le(L"[MEAS]\r\nrate=1,5\r\nlines=400\r\n"));
  EXPECT_EQ(ReadFileBytes(P(".backup")), Le(L"[MEAS]\r\nrate=1,5\r\n"));
  EXPECT_EQ(IniRead(L"meas", L"RATE", L"", W()), L"1,5");
}

TEST_F(IniReadWrite, FailuresAreReportedAndLoseNothing) {
  const std::string before = Le(L"[s]\r\nk=1\r\n");
  WriteFileBytes(P(), before);

  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(IniWrite(L"s", L"k", L"2", W()));
  EXPECT_EQ(::GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadFileBytes(P()), before);

  // Refused before the file is touched, with an error code that tells a bad argument from a failed
  // write.
  EXPECT_FALSE(IniWrite(L"s", L"k", L"two\r\nlines", W()));
  EXPECT_EQ(::GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(IniWrite(L"s", nullptr, L"2", W()));
  EXPECT_EQ(::GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ReadFileBytes(P()), before);

  // A file that cannot be read, with no backup: nothing is written over it.
  pm::FailCall("ReadFile", 1, ERROR_NOT_READY);
  // IniWrite has to read the file before it can change one value. If that fails, writing would
  // leave a file with this one key, so the old file is set aside and the read error reported.
  EXPECT_FALSE(IniWrite(L"s", L"k", L"3", W()));
  EXPECT_EQ(::GetLastError(), ERROR_NOT_READY);
  EXPECT_EQ(ReadFileBytes(P(".damaged")), before);
  EXPECT_FALSE(Exists(""));
}

TEST_F(IniReadWrite, AConfigSeesADirectWriteAfterReloading) {
  WriteFileBytes(P(), Le(L"[s]\r\nk=1\r\n"));
  SetModified(1600000000);
  Config config(W());
  // The other case matters: the write must replace k in place. Had it added a key K, Config would
  // tell the two apart and still find 1.
  ASSERT_TRUE(IniWrite(L"S", L"K", L"2", W()));
  // Moves the time on by a fixed amount, so that Load sees a newer file however fast the test
  // runs.
  SetModified(1600000100);
  config.Load();
  EXPECT_EQ(config.GetValue(L"s", L"k", L""), L"2");
}

}  // namespace
