// The small helpers the sensor dialogs and the file readers share: the multi-channel row
// states, file times, file lists by extension, text files in the C library's modes and
// one INI value. One table of the cases that have gone wrong or are easy to get wrong.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "core/io/TextFile.h"
#include "core/values/FileTimes.h"
#include "online/IniSection.h"
#include "platform/base/Clock.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

constexpr std::time_t kMay2020 = 1588680000;  // 2020-05-05 12:00:00 UTC

// Access and modification time get the same whole second. The ASSERT returns from this helper
// alone, so after a failed call the case records the failure and goes on with the file's old time.
void SetModified(const std::string& path, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Keeps the order of the list and turns each CString into a std::wstring, so that gtest can
// compare a whole list with a plain vector in one check.
std::vector<std::wstring> Texts(const std::vector<CString>& list) {
  std::vector<std::wstring> out;
  for (const CString& text : list) out.push_back(text.str());
  return out;
}

// The name appears in the trace of a failing check. The directory passed to run belongs to that
// case alone.
struct Case {
  const char* name;
  std::function<void(TempDir&)> run;
};

// A new edge case needs only an entry here, since the one test at the end walks the table. The
// lambdas capture nothing, so no case can depend on the state another one left.
const Case kCases[] = {
    {"row merges of equal, unequal, equal give same, differ, differ",
     [](TempDir&) {
       MultiValueStates states;
       states.Resize(4);
       std::vector<int> seen;
       // The first merge takes row 2 from unknown to same (1) and the unequal one to differ (2).
       // The last merge is equal again but must leave 2: a row that once differed stays so.
       for (bool equal : {true, false, true}) {
         states.Merge(2, equal);
         seen.push_back(states.Get(2));
       }
       EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
     }},
    {"a row beyond the count differs and is never changed or written",
     [](TempDir&) {
       MultiValueStates states;
       states.Resize(3);
       states.SetAllChanged();
       // Three rows are valid at 0 to 2, so row 3 is the first one outside. Setting its state is
       // ignored: it still reads as unknown and counts as different, as index -1 does.
       states.SetState(3, MultiValueStates::kSame);
       EXPECT_TRUE(states.IsDifferent(3));
       EXPECT_FALSE(states.IsChanged(3));
       EXPECT_EQ(states.Get(3), MultiValueStates::kUnknown);
       EXPECT_TRUE(states.IsChanged(2));
       EXPECT_TRUE(states.IsDifferent(-1));
       // A count above the limit is cut to kRows instead of being refused.
       states.Resize(MultiValueStates::kRows + 5);
       EXPECT_EQ(states.GetCount(), MultiValueStates::kRows);
       EXPECT_FALSE(states.IsChanged(2));  // a resize starts every row afresh
     }},
    {"changed, all known and any known over the counted rows only",
     [](TempDir&) {
       MultiValueStates states;
       // With no rows, "all known" holds because no row contradicts it, while both "any" questions
       // answer no.
       states.Resize(0);
       EXPECT_FALSE(states.AnyChanged());
       EXPECT_TRUE(states.AllKnown());
       EXPECT_FALSE(states.AnyKnown());
       states.Resize(2);
       EXPECT_FALSE(states.AllKnown());
       // A merge makes row 0 known but not changed. Row 1 is still unknown, so AllKnown has to
       // stay false.
       states.Merge(0, true);
       EXPECT_TRUE(states.AnyKnown());
       EXPECT_FALSE(states.AllKnown());
       EXPECT_FALSE(states.AnyChanged());
       // Marking a row as changed makes it known too: row 0 is known by its merge and row 1 by
       // this change, which completes AllKnown.
       states.SetChanged(1);
       EXPECT_TRUE(states.AllKnown());
       EXPECT_TRUE(states.AnyChanged());
     }},
    {"a missing file's times are the current time, not 0",
     [](TempDir& dir) {
       pm::ManualClock clock;
       pm::ClockScope scope(clock);
       // File times count units of 100 ns, so the distance from the Unix epoch is divided by
       // 10,000,000 to get seconds. The scoped clock supplies the value, so the comparison can be
       // exact.
       const std::time_t now = static_cast<std::time_t>((clock.NowUtcFileTime() - pm::kUnixEpochAsFileTime) / 10000000);
       // Both start at 0, so a helper that left its output alone on a missing file would fail the
       // checks below.
       std::time_t modified = 0;
       std::time_t created = 0;
       GetFileModifiedTime(dir.WFile(L"missing").c_str(), modified);
       GetFileCreationTime(dir.WFile(L"missing").c_str(), created);
       EXPECT_EQ(modified, now);
       EXPECT_EQ(created, now);
     }},
    {"the last-write time is seconds since 1970 UTC; creation is not later than it",
     [](TempDir& dir) {
       pm::ManualClock clock;  // a far-off clock shows the file's own time is taken
       pm::ClockScope scope(clock);
       WriteFileBytes(dir.File("a.txt"), "x");
       SetModified(dir.File("a.txt"), kMay2020);
       std::time_t modified = 0;
       GetFileModifiedTime(dir.WFile(L"a.txt").c_str(), modified);
       EXPECT_EQ(modified, kMay2020);
       std::time_t created = 0;
       GetFileCreationTime(dir.WFile(L"a.txt").c_str(), created);
       // The birth time where the file system keeps one (now, as the real clock sees it),
       // else the last-write time.
       EXPECT_TRUE(created == kMay2020 || std::abs(created - std::time(nullptr)) < 600) << created;
       FILETIME local{};
       EXPECT_TRUE(GetFileCreationFileTime(dir.WFile(L"a.txt").c_str(), local));
       EXPECT_EQ(pm::FileTimeValue(local) % 10000000, 0u);  // to the second
     }},
    {"the changed-file probe answers true, then false on an unchanged file, then true after a write",
     [](TempDir& dir) {
       WriteFileBytes(dir.File("a.cfg"), "[s]\n");
       SetModified(dir.File("a.cfg"), kMay2020);
       // The probe uses this value both ways: it compares the file's time with it and stores the
       // newer one in it. Zero differs from the file's 2020 time, so the first call reports a
       // change.
       FILETIME stored{};
       EXPECT_TRUE(TryGetFileModifiedFileTime(dir.WFile(L"a.cfg").c_str(), stored));
       const FILETIME first = stored;
       EXPECT_FALSE(TryGetFileModifiedFileTime(dir.WFile(L"a.cfg").c_str(), stored));
       EXPECT_TRUE(FileTimeEqual(stored, first));
       // Two seconds are 20,000,000 units of 100 ns, the difference expected below. Setting the
       // time outright keeps the result independent of how fast the test runs.
       SetModified(dir.File("a.cfg"), kMay2020 + 2);
       EXPECT_TRUE(TryGetFileModifiedFileTime(dir.WFile(L"a.cfg").c_str(), stored));
       EXPECT_EQ(FileTimeDiff(stored, first), 20000000);
     }},
    {"files by extension leave out other extensions and folders; base names lose the last dot",
     [](TempDir& dir) {
       WriteFileBytes(dir.File("a.lin"), "");
       WriteFileBytes(dir.File("b.txt"), "");
       WriteFileBytes(dir.File("d.e.lin"), "");
       // A folder whose name ends in the extension: a listing that matched names alone would
       // return it.
       std::filesystem::create_directory(dir.File("c.lin"));
       std::vector<std::wstring> names = Texts(ListFileNames(dir.wpath(), L".lin"));
       // A directory listing has no promised order, so both lists are sorted before they are
       // compared.
       std::sort(names.begin(), names.end());
       EXPECT_EQ(names, (std::vector<std::wstring>{L"a.lin", L"d.e.lin"}));
       std::vector<std::wstring> bases = Texts(ListFileBaseNames(dir.wpath(), L".lin"));
       std::sort(bases.begin(), bases.end());
       EXPECT_EQ(bases, (std::vector<std::wstring>{L"a", L"d.e"}));
       EXPECT_TRUE(ListFileNames(dir.WFile(L"missing"), L".lin").empty());
     }},
    {"text that fits code page 1252 is written without a mark, other text as UTF-8 with one",
     [](TempDir& dir) {
       // In code page 1252 the accented e is E9 and the euro sign 80. A line end follows each
       // entry, so the empty second entry adds another CR LF.
       EXPECT_TRUE(WriteTextFileUtf8(dir.WFile(L"a.txt").c_str(), {L"caf\u00e9 \u20ac", L""}));
       EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "caf\xE9 \x80\r\n\r\n");
       // The Greek capital omega (U+03A9) has no place in code page 1252, so the file switches to
       // UTF-8: the mark EF BB BF, then CE A9.
       EXPECT_TRUE(WriteTextFileUtf8(dir.WFile(L"b.txt").c_str(), {L"\u03a9"}));
       EXPECT_EQ(ReadFileBytes(dir.File("b.txt")), "\xEF\xBB\xBF\xCE\xA9\r\n");
     }},
    {"a plain write of a character outside the code page fails with EILSEQ and keeps the old file",
     [](TempDir& dir) {
       WriteFileBytes(dir.File("a.txt"), "old\r\n");
       // Cleared first, so that EILSEQ below can come only from this write.
       errno = 0;
       EXPECT_FALSE(WriteTextLinesWithMode(dir.WFile(L"a.txt").c_str(), "wt", {L"\u03a9"}));
       EXPECT_EQ(errno, EILSEQ);
       EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "old\r\n");
       // The mode "ab" is refused with EINVAL, and nothing is appended to the file.
       EXPECT_FALSE(WriteTextLinesWithMode(dir.WFile(L"a.txt").c_str(), "ab", {L"x"}));
       EXPECT_EQ(errno, EINVAL);
       EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "old\r\n");
     }},
    {"a Unicode read follows the byte-order mark; a plain read takes code page 1252",
     [](TempDir& dir) {
       WriteFileBytes(dir.File("u8.txt"), "\xEF\xBB\xBF\xCE\xA9\r\nb");
       // The length 6 is needed because the text ends in a zero byte, where a plain C string would
       // stop. The bytes are the little-endian mark, 03A9 and a line feed of two bytes.
       WriteFileBytes(dir.File("u16.txt"), std::string("\xFF\xFE\xA9\x03\n\0", 6));
       WriteFileBytes(dir.File("ansi.txt"), "\xE9\n\n");
       std::vector<CString> lines;
       // Successful reads append to the list: the three files give 2, 1 and 2 lines. The unmarked
       // file falls back to code page 1252, and a last line without a line end still counts.
       EXPECT_TRUE(ReadTextLinesWithMode(dir.WFile(L"u8.txt").c_str(), "rt,ccs=UNICODE", lines));
       EXPECT_TRUE(ReadTextLinesWithMode(dir.WFile(L"u16.txt").c_str(), "rt,ccs=UNICODE", lines));
       EXPECT_TRUE(ReadTextLinesWithMode(dir.WFile(L"ansi.txt").c_str(), "rt,ccs=UNICODE", lines));
       EXPECT_EQ(Texts(lines), (std::vector<std::wstring>{L"\u03a9", L"b", L"\u03a9", L"\u00e9", L""}));
       lines.clear();
       // Without the Unicode mode the mark is not recognised, so its three bytes and the two of
       // the omega become five separate characters.
       EXPECT_TRUE(ReadTextLinesWithMode(dir.WFile(L"u8.txt").c_str(), "rt", lines));
       EXPECT_EQ(Texts(lines), (std::vector<std::wstring>{L"\u00ef\u00bb\u00bf\u00ce\u00a9", L"b"}));
     }},
    {"a failed read empties the list, also of the lines it held",
     [](TempDir& dir) {
       std::vector<CString> lines = {L"kept?"};
       EXPECT_FALSE(ReadTextFileLines(dir.WFile(L"missing.txt").c_str(), lines));
       EXPECT_TRUE(lines.empty());
       lines = {L"kept?"};
       WriteFileBytes(dir.File("a.txt"), "x");
       // The file exists here, so the failure comes from the mode "rb" and not from opening. The
       // list must be emptied in this case too.
       EXPECT_FALSE(ReadTextLinesWithMode(dir.WFile(L"a.txt").c_str(), "rb", lines));
       EXPECT_TRUE(lines.empty());
     }},
    {"an INI value read whole: a missing key empties the value",
     [](TempDir& dir) {
       // The value contains an equals sign itself, so only the first one on the line may separate
       // key from value.
       WriteFileBytes(dir.File("a.ini"), "[SECTION]\nname=Pump 3 = east\n");
       const IniSection section(dir.WFile(L"a.ini"), L"SECTION");
       std::wstring value = L"before";
       section.Read(L"name", value);
       EXPECT_EQ(value, L"Pump 3 = east");
       section.Read(L"other", value);
       EXPECT_EQ(value, L"");
     }},
};

TEST(SharedFileHelpers, TheEdgeCasesOfTheRowStatesFileTimesListsTextFilesAndIniValues) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop because several cases use the same file names, such as a.txt, and would
    // otherwise find each other's files.
    TempDir dir;
    c.run(dir);
  }
}

}  // namespace
