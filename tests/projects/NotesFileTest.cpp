/*
 * Checks that lists of notes survive being saved, read back, damaged or interrupted.
 * NotesFileWriter saves the JSON form and leaves the previous file as ".backup"; NotesFile reads
 * JSON or the old UTF-16 text, appends the notes to the caller's list and tells through GetState
 * and ErrorText how that went. When the file is missing or does not parse, the reader turns to the
 * backup. The last test kills a save at successive calls and expects a whole list, old or new,
 * from the next read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "projects/NotesFile.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// Takes year, month and day in this order, whichever order the text form under test uses.
DateTime Time(int y, int mo, int d, int h, int mi, int s) { return DateTime{y, mo, d, h, mi, s}; }

// The old form: UTF-16LE with the byte-order mark.
std::string OldForm(const std::wstring& text) { return std::string("\xFF\xFE", 2) + pm::WideToUtf16LEBytes(text); }

class NotesFileTest : public ::testing::Test {
 protected:
  std::wstring Path() const { return temp.WFile(L"notices.txt"); }
  std::string File() const { return temp.File("notices.txt"); }

  // Puts the bytes in place of the file and expects a read without complaint. The text "no error"
  // is checked besides the result, because Read also returns true for a file with damaged notes.
  NotesList ReadOk(const std::string& bytes) {
    WriteFileBytes(File(), bytes);
    NotesFile reader;
    NotesList list;
    EXPECT_TRUE(reader.Read(Path(), list)) << reader.ErrorText();
    EXPECT_EQ(reader.ErrorText(), "no error");
    return list;
  }

  pm::test::TempDir temp;
};

TEST_F(NotesFileTest, WritesTheJsonFormAndReadsItBack) {
  // The single digits check the zero padding of the time, the line break must stay inside one
  // note, and the second text holds UTF-8 bytes beyond ASCII.
  const NotesList notes = {{Time(2019, 3, 5, 14, 7, 9), "first\nsecond line"},
                           {Time(2020, 12, 31, 0, 0, 1), "\xC3\xA9t\xC3\xA9"}};
  NotesFileWriter writer;
  ASSERT_TRUE(writer.Write(Path(), notes)) << writer.ErrorText();
  EXPECT_EQ(writer.ErrorText(), "no error");
  const std::string text = ReadFileBytes(File());
  // Fixes the exact spelling, including the spaces around the colon, so a change in how the JSON
  // is laid out fails here.
  EXPECT_NE(text.find("\"time\" : \"2019-03-05-14-07-09\""), std::string::npos) << text;
  EXPECT_NE(text.find("\n\t\"notes\" : "), std::string::npos) << text;  // styled, tab indented
  EXPECT_EQ(text.back(), '\n');
  // Read adds to what the list already holds: one note here and two in the file make three, and
  // the comparison below leaves out the first.
  NotesList back = {{Time(1999, 1, 1, 0, 0, 0), "kept"}};
  NotesFile reader;
  ASSERT_TRUE(reader.Read(Path(), back));
  ASSERT_EQ(back.size(), 3u);  // appended
  EXPECT_TRUE(NotesListEquals(NotesList(back.begin() + 1, back.end()), notes));
  EXPECT_EQ(FormatNoteTime(back[1].time), "2019-03-05-14-07-09");
}

TEST_F(NotesFileTest, JsonMembersOfOtherTypes) {
  // Numbers and missing members are taken as text where possible and do not count as damage, or
  // ReadOk would fail.
  const NotesList list = ReadOk(R"({"notes": [
      {"time": "2019", "text": "year only"},
      {"time": 5, "text": "a number is text enough"},
      {"text": "no time"},
      {"time": "2017-x", "text": 12}
  ]})");
  ASSERT_EQ(list.size(), 4u);
  // Parts missing from the time get their lowest value: "2019" becomes 1 January 2019, 00:00:00.
  EXPECT_TRUE(NoteEquals(list[0], Note{Time(2019, 1, 1, 0, 0, 0), "year only"}));
  // The number 5 is read like the text "5" and so gives the year 5.
  EXPECT_EQ(list[1].time.year, 5);
  EXPECT_TRUE(NoteEquals(list[2], Note{Time(2000, 1, 1, 0, 0, 0), "no time"}));  // null is text
  // Reading the time stops at the x, so only the year 2017 is taken and the rest is filled in.
  EXPECT_TRUE(NoteEquals(list[3], Note{Time(2017, 1, 1, 0, 0, 0), "12"}));
  EXPECT_TRUE(ReadOk(R"({"notes": []})").empty());
  // A root object without "notes" is an empty list, whereas "notes" of a wrong type is a parse
  // error in BadFilesLeaveTheListAndSayWhy.
  EXPECT_TRUE(ReadOk(R"({"other": 1})").empty());
}

// A note that cannot be taken as it stands is kept as far as it reads, and the reader
// says the file is damaged, so that an editor does not save the list over it.
TEST_F(NotesFileTest, DamagedNotesAreKeptAndReported) {
  WriteFileBytes(File(), R"({"notes": [
      {"time": [1], "text": "time unreadable"},
      {"time": "2018-02-03-04-05-06", "text": {"no": "text"}},
      7,
      {"time": "2016-01-02-03-04-05", "text": "whole"}
  ]})");
  const std::string bytes = ReadFileBytes(File());
  NotesFile reader;
  NotesList list;
  // The result is true in spite of the damage, so a caller has to ask IsDamaged before it saves
  // the list back.
  ASSERT_TRUE(reader.Read(Path(), list));
  EXPECT_EQ(reader.GetState(), NotesFile::kDamaged);
  EXPECT_TRUE(reader.IsDamaged());
  // Notes are counted from 1: note 1 has the unreadable time and note 3 is the bare number 7.
  EXPECT_NE(reader.ErrorText().find("note 1"), std::string::npos) << reader.ErrorText();
  EXPECT_NE(reader.ErrorText().find("note 3"), std::string::npos) << reader.ErrorText();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(NoteEquals(list[0], Note{Time(2000, 1, 1, 0, 0, 0), "time unreadable"}));
  EXPECT_TRUE(NoteEquals(list[1], Note{Time(2018, 2, 3, 4, 5, 6), "???"}));
  EXPECT_TRUE(NoteEquals(list[2], Note{Time(2016, 1, 2, 3, 4, 5), "whole"}));
  EXPECT_EQ(ReadFileBytes(File()), bytes);  // read, not repaired
  // The JSON as a whole parses, so the file is not set aside as one that cannot be parsed would
  // be.
  EXPECT_FALSE(std::filesystem::exists(File() + ".damaged"));

  // The next whole file clears the state.
  ReadOk(R"({"notes": [{"time": "2019", "text": "fine"}]})");
}

// A save killed between its two renames leaves the old notes as the backup alone; a
// damaged file leaves its backup. The reader takes them, as every safe load does.
TEST_F(NotesFileTest, ReadsTheBackupOfAMissingOrDamagedFile) {
  NotesFileWriter writer;
  const NotesList old = {{Time(2019, 1, 1, 0, 0, 0), "old"}};
  const NotesList newer = {{Time(2019, 1, 2, 0, 0, 0), "new"}};
  // An empty file, a file cut short and no file at all. The cast gives the null the same type as
  // the string literals, without which the type of the braced list could not be deduced.
  for (const char* damage : {"", "{\"notes\": [", static_cast<const char*>(nullptr)}) {
    const std::string what = damage ? "\"" + std::string(damage) + "\"" : std::string("missing");
    // Clears what the previous round left, so the check for ".damaged" below speaks of this round
    // alone.
    std::filesystem::remove(File() + ".damaged");
    ASSERT_TRUE(writer.Write(Path(), old));
    ASSERT_TRUE(writer.Write(Path(), newer));  // the backup holds the old notes
    if (damage) WriteFileBytes(File(), damage);
    else std::filesystem::remove(File());
    NotesFile reader;
    NotesList list;
    ASSERT_TRUE(reader.Read(Path(), list)) << what << ": " << reader.ErrorText();
    EXPECT_TRUE(NotesListEquals(list, old)) << what;
    // An unreadable file is set aside under ".damaged"; when the file is missing there is nothing
    // to set aside.
    EXPECT_EQ(std::filesystem::exists(File() + ".damaged"), damage != nullptr) << what;
    NotesList again;
    // A fresh reader must find the old notes again, so falling back on the backup is not good for
    // one read only.
    ASSERT_TRUE(NotesFile().Read(Path(), again)) << what;  // put back under the name
    EXPECT_TRUE(NotesListEquals(again, old)) << what;
  }
}

TEST_F(NotesFileTest, BadFilesLeaveTheListAndSayWhy) {
  const NotesList before = {{Time(2001, 1, 1, 0, 0, 0), "mine"}};
  struct Case {
    const char* what;
    const char* bytes;  // null: no file
    NotesFile::State state;
  } cases[] = {
      {"missing", nullptr, NotesFile::kSystemError},
      {"damaged JSON", "{\"notes\": [", NotesFile::kParseError},
      {"notes not a list", "{\"notes\": 5}", NotesFile::kParseError},
      {"root not an object", "[1, 2]", NotesFile::kParseError},
      {"empty", "", NotesFile::kParseError},
  };
  for (const Case& c : cases) {
    // The files of this test are not made by the writer, so no backup exists and the reader has
    // nothing to fall back on.
    std::filesystem::remove(File());
    // Tests the pointer, not the length: "" still creates a file of no bytes, which is a parse
    // error, while null leaves none, which is a system error.
    if (c.bytes) WriteFileBytes(File(), c.bytes);
    NotesList list = before;
    NotesFile reader;
    EXPECT_FALSE(reader.Read(Path(), list)) << c.what;
    EXPECT_EQ(reader.GetState(), c.state) << c.what;
    EXPECT_NE(reader.ErrorText(), "no error") << c.what;
    EXPECT_FALSE(reader.ErrorText().empty()) << c.what;
    // A failed read must neither clear the list nor add to it.
    EXPECT_TRUE(NotesListEquals(list, before)) << c.what;
  }
}

TEST_F(NotesFileTest, OldFormLinesAndTimes) {
  // A line that is a time starts a note, and the lines up to the next time become its text, joined
  // by line breaks. Text before the first time gets 1 January 2000. Both kinds of line ending
  // occur, and so do the three forms of time.
  const NotesList list =
      ReadOk(OldForm(L"text before any time\r\n"
                     L"5.3.2019 14:07:09\r\n"
                     L"dropped? no: this is text\n"
                     L"2019/03/06 08:00:00\n"
                     L"2019/03/07 09:00:00\n"
                     L"two lines\n"
                     L"of text\n"
                     L"03/05/2019 02:07:09 p.m.\n"
                     L"afternoon\n"
                     L"03/05/2019 12:30:00 a.m.\n"
                     L"midnight\n"
                     L"03/05/2019 12:30:00 p.m.\n"
                     L"noon"));
  ASSERT_EQ(list.size(), 6u);
  EXPECT_TRUE(NoteEquals(list[0], Note{Time(2000, 1, 1, 0, 0, 0), "text before any time"}));
  EXPECT_TRUE(NoteEquals(list[1], Note{Time(2019, 3, 5, 14, 7, 9), "dropped? no: this is text"}));
  // The 6 March line had no text: dropped.
  EXPECT_TRUE(NoteEquals(list[2], Note{Time(2019, 3, 7, 9, 0, 0), "two lines\nof text"}));
  // The month comes first in this form, and 2 p.m. plus 12 gives 14, so this is the same moment as
  // "5.3.2019 14:07:09".
  EXPECT_TRUE(NoteEquals(list[3], Note{Time(2019, 3, 5, 14, 7, 9), "afternoon"}));
  // The hour 12 is the exception of the twelve-hour clock: 12:30 a.m. becomes 0:30, while 12:30
  // p.m. stays 12:30.
  EXPECT_TRUE(NoteEquals(list[4], Note{Time(2019, 3, 5, 0, 30, 0), "midnight"}));
  EXPECT_TRUE(NoteEquals(list[5], Note{Time(2019, 3, 5, 12, 30, 0), "noon"}));
}

TEST_F(NotesFileTest, OldFormOfOddLength) {
  std::string bytes = OldForm(L"1.2.2003 04:05:06\nhello");
  bytes.push_back('x');  // half a UTF-16 unit
  // ReadOk also requires "no error", so the stray last byte does not count as damage.
  const NotesList list = ReadOk(bytes);
  ASSERT_EQ(list.size(), 1u);
  // Only the first five characters are compared, which leaves open what the stray byte turns into.
  EXPECT_EQ(list[0].text.substr(0, 5), "hello");
  EXPECT_EQ(list[0].time.year, 2003);
}

TEST(NoteTimeTest, ParsesTheThreeFormsOnly) {
  // The shape of the date decides the order: with dots the day comes first, with slashes either
  // the year or, given a.m. or p.m., the month. So "5.3.2019" and "3/5/2019" both mean 5 March.
  // The time of day is required, and "1600/1/1 0:0:0" is refused although its shape fits.
  struct Case {
    const char* line;
    bool ok;
    DateTime time;
  } cases[] = {
      {"5.3.2019 14:07:09", true, Time(2019, 3, 5, 14, 7, 9)},
      {"2019/3/5 1:2:3", true, Time(2019, 3, 5, 1, 2, 3)},
      {"3/5/2019 11:00:00 p.m.", true, Time(2019, 3, 5, 23, 0, 0)},
      {"3/5/2019 12:00:00 a.m.", true, Time(2019, 3, 5, 0, 0, 0)},
      {"3/5/2019 12:00:00 p.m.", true, Time(2019, 3, 5, 12, 0, 0)},
      {"3/5/2019 09:00:00 AM", true, Time(2019, 3, 5, 9, 0, 0)},
      {"3/5/2019 09:00:00", false, {}},  // the month-first form needs its word
      {"1600/1/1 0:0:0", false, {}},
      {"just text", false, {}},
      {"5.3.2019", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    DateTime time;
    EXPECT_EQ(ParseNoteTime(c.line, time), c.ok) << c.line;
    // What time holds after a refused line is left open, so it is compared only when the line was
    // accepted.
    if (c.ok) {
      EXPECT_TRUE(DateTimeEqual(time, c.time)) << c.line;
    }
  }
}

TEST_F(NotesFileTest, AFailedWriteKeepsTheOldNotes) {
  NotesFileWriter writer;
  ASSERT_TRUE(writer.Write(Path(), {{Time(2019, 1, 1, 0, 0, 0), "old"}}));
  const std::string old = ReadFileBytes(File());
  {
    // Limits the fault to this one write; the later saves in this test have to work.
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, 112 /* disc full */);
    EXPECT_FALSE(writer.Write(Path(), {{Time(2019, 1, 1, 0, 0, 0), "new"}}));
  }
  EXPECT_EQ(writer.GetState(), NotesFileWriter::kSystemError);
  EXPECT_NE(writer.ErrorText(), "no error");
  // The comparison is of bytes: the failed save must not have touched the file under the name at
  // all.
  EXPECT_EQ(ReadFileBytes(File()), old);
  // The writer does not create missing folders; the save fails instead.
  EXPECT_FALSE(writer.Write(temp.WFile(L"missing/folder/notes"), {}));

  // Deleting takes the backup the saves left.
  ASSERT_TRUE(writer.Write(Path(), {}));
  // Makes sure that there is a backup, since otherwise its absence after the delete would prove
  // nothing.
  ASSERT_TRUE(std::filesystem::exists(File() + ".backup"));
  EXPECT_TRUE(DeleteNotesFile(Path()));
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_FALSE(std::filesystem::exists(File() + ".backup"));
  // Deleting is successful when the file is already gone, so a caller need not check for it first.
  EXPECT_TRUE(DeleteNotesFile(Path()));  // nothing left to delete
}

// A save of the notes killed before any of its file calls: the next read gives the old
// notes or the new ones, and the next save works.
TEST(NotesFileCrash, OldOrNewNotesAtEveryInstant) {
  // Saved before old, so a backup already exists when the killed save begins. A reader that took
  // this outdated backup would return "older", which the check does not accept.
  const NotesList older = {{Time(2018, 1, 1, 0, 0, 0), "older"}};
  const NotesList old = {{Time(2019, 1, 1, 0, 0, 0), "old"}, {Time(2019, 1, 2, 0, 0, 0), "two"}};
  const NotesList fresh = {{Time(2020, 5, 6, 7, 8, 9), "new notes, longer than the old ones"}};
  const NotesList next = {{Time(2021, 1, 1, 0, 0, 0), "next"}};
  pm::test::TempDir dir(pm::test::TempDir::Place::Memory);
  const auto path = [](const std::string& root) { return pm::Utf8ToWide(root + "/Notices_00001.txt"); };
  // The callbacks prepare two earlier saves, run the save that is to be killed and check what a
  // later start finds; killedAt is 0 for the run that finished.
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        std::filesystem::create_directories(root);
        ASSERT_TRUE(NotesFileWriter().Write(path(root), older));
        ASSERT_TRUE(NotesFileWriter().Write(path(root), old));
      },
      [&](const std::string& root) { return NotesFileWriter().Write(path(root), fresh); },
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        NotesList read;
        NotesFile reader;
        ASSERT_TRUE(reader.Read(path(run.root), read)) << where << ": " << reader.ErrorText();
        // Taking the notes from the backup counts as a normal read, not as damage.
        EXPECT_EQ(reader.GetState(), NotesFile::kNoError) << where;
        EXPECT_TRUE(NotesListEquals(read, old) || NotesListEquals(read, fresh)) << where;
        if (run.killedAt == 0) {
          EXPECT_TRUE(NotesListEquals(read, fresh));
        }
        // Whatever files the killed save left behind must not stop the next one, and its notes
        // must be the ones read afterwards.
        ASSERT_TRUE(NotesFileWriter().Write(path(run.root), next)) << where;
        NotesList after;
        ASSERT_TRUE(NotesFile().Read(path(run.root), after)) << where;
        EXPECT_TRUE(NotesListEquals(after, next)) << where;
      });
  // Guards against a run in which too few calls were killed for the test to mean anything.
  EXPECT_GE(kills, 5u);
}

}  // namespace
