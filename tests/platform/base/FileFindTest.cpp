/*
 * Exercises the file search calls FindFirstFileW, FindNextFileW and FindClose, and the wildcard
 * matcher MatchesFindPattern. The matcher is tested on plain strings. The search tests build
 * folders through the base fixture and read them back with two helpers: Names gathers the names a
 * pattern yields, and Entry picks the find data of one name. Further tests pin down the error
 * codes, the treatment of links, the log lines for names that cannot be passed on, and what a
 * closed or foreign handle gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "FileFixture.h"
#include "common/PlatformLogCapture.h"
#include "platform/base/FileFind.h"
#include "platform/base/LastError.h"

namespace {

// Both helpers run a search to its end and close it, so a test needs a handle of its own only to
// check single steps.
class FileFind : public pm::test::FileFixture {
 protected:
  // Every name a search yields, in its order; empty when FindFirstFileW fails.
  std::vector<std::wstring> Names(const std::wstring& pattern) {
    // FindFirstFileW already delivers the first entry, hence a loop that stores before it asks for
    // the next. The last error is checked before FindClose, which could change it. A search that
    // ends for another reason than running out of entries fails the test.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  // The find data of one entry of a folder listing.
  WIN32_FIND_DATAW Entry(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW data, found{};
    HANDLE h = FindFirstFileW((folder + L"/*").c_str(), &data);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
      if (name == data.cFileName) found = data;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    EXPECT_EQ(std::wstring(found.cFileName), name);
    return found;
  }
};

struct MatchCase {
  const wchar_t* pattern;
  const wchar_t* name;
  bool matches;
};

// A pattern has to use up the whole name, which is why "*.txt" refuses "a.txt.bak". For "a.b.txt"
// the '*' must stretch past the first dot to "a.b", so a matcher that settles for the first dot
// would fail.
TEST(FindPattern, WildcardsAsWindowsMatchesThem) {
  const MatchCase cases[] = {
      {L"*", L"abc", true},
      {L"*", L".", true},
      {L"*.*", L"abc", true},  // "*.*" is everything, names without a dot included
      {L"*.*", L"a.b.c", true},
      {L"*.txt", L"a.txt", true},
      {L"*.txt", L"a.b.txt", true},
      {L"*.txt", L"a.txt.bak", false},
      {L"*.txt", L"atxt", false},
      {L"*.txt", L".", false},
      {L"Data_*.bin", L"Data_00001.bin", true},
      {L"Data_*.bin", L"Data_00001.bin.err", false},
      {L"a?c", L"abc", true},
      {L"a?c", L"ac", false},
      {L"a?c", L"a.c", false},        // '?' does not stand for a dot
      {L"file?.txt", L"file1.txt", true},
      {L"file?.txt", L"file.txt", true},  // '?' may match nothing before a dot
      {L"file?.txt", L"file12.txt", false},
      {L"a??", L"a", true},            // ... and at the end of the name
      {L"a??", L"abcd", false},
      {L"name.*", L"name", true},      // a dot before a wildcard may match the end
      {L"name.*", L"name.txt", true},
      {L"name.*", L"names", false},
      {L"*.", L"abc", true},           // names without a dot
      {L"*.", L"a.b", false},
      {L"*.TXT", L"a.txt", false},     // names compare exactly in this port
      {L"exact", L"exact", true},
      {L"exact", L"exactly", false},
      {L"\u00d6l*", L"\u00d6lma\u00df.txt", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(pm::MatchesFindPattern(c.pattern, c.name), c.matches)
        << pm::WideToUtf8(c.pattern) << " / " << pm::WideToUtf8(c.name);
}

TEST_F(FileFind, ListsDotsFirstThenEveryEntryOnce) {
  Write("a.txt", "12345");
  Write("b.bin", "");
  MakeDir("sub");
  const std::vector<std::wstring> names = Names(WDir() + L"/*");
  // Two dots and three entries. The count also rules out repeated names, which the set below would
  // hide; a set is used because the order after the dots is left open.
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], L".");
  EXPECT_EQ(names[1], L"..");
  EXPECT_EQ(std::set<std::wstring>(names.begin() + 2, names.end()),
            (std::set<std::wstring>{L"a.txt", L"b.bin", L"sub"}));
  // A backslash separates the folder from the pattern just as a slash does, and the dots do not
  // match "*.txt".
  EXPECT_EQ(Names(WDir() + L"\\*.txt"), std::vector<std::wstring>{L"a.txt"});

  const WIN32_FIND_DATAW file = Entry(WDir(), L"a.txt");
  EXPECT_EQ(file.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(file.nFileSizeLow, 5u);
  EXPECT_EQ(Entry(WDir(), L"sub").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(Entry(WDir(), L".").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileFind, EmptyFolderHasOnlyTheDots) {
  MakeDir("empty");
  // Names also returns an empty list for a failed search, so finding the dots shows that searching
  // an empty folder succeeds.
  EXPECT_EQ(Names(W("empty") + L"/*"), (std::vector<std::wstring>{L".", L".."}));
}

// Relies on the machine having a "tmp" entry in its root folder.
TEST_F(FileFind, RootOfAVolumeHasNoDots) {
  const std::vector<std::wstring> names = Names(L"/*");
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), L"."), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), L".."), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), L"tmp"), 1);
}

TEST_F(FileFind, TimesSizesAndNamesOfTheFindData) {
  const std::string name = "\xc3\x96lma\xc3\x9f.txt";  // UTF-8 on disc
  Write(name, "abc");
  // Access time first, then modification time. They are set after the file is written, because
  // writing would move them again.
  const timespec times[2] = {{1588766400, 0}, {1588766400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, P(name).c_str(), times, 0), 0);
  Write("big", "");
  // Sets the length without writing five billion bytes.
  ASSERT_EQ(::truncate(P("big").c_str(), 5000000000LL), 0);

  const WIN32_FIND_DATAW file = Entry(WDir(), L"\u00d6lma\u00df.txt");
  // File times count 100 ns steps from 1601, which lies 11644473600 seconds before 1970:
  // (1588766400 + 11644473600) * 10000000 = 132332400000000000.
  EXPECT_EQ(pm::FileTimeValue(file.ftLastWriteTime), 132332400000000000ull);  // 2020-05-06 12:00 UTC
  EXPECT_EQ(pm::FileTimeValue(file.ftLastAccessTime), 132332400000000000ull);
  EXPECT_EQ(file.nFileSizeLow, 3u);
  const WIN32_FIND_DATAW big = Entry(WDir(), L"big");
  // The size is split into 32-bit halves: 5000000000 = 1 * 4294967296 + 705032704.
  EXPECT_EQ(big.nFileSizeHigh, 1u);
  EXPECT_EQ(big.nFileSizeLow, 705032704u);
}

TEST_F(FileFind, LinksAreReportedAndNotFollowed) {
  MakeDir("tree");
  Write("tree/file", "x");
  Link(P("tree/file"), "tree/filelink");
  Link(P("tree"), "tree/loop");  // a folder link back to its own folder
  Link(P("tree/gone"), "tree/dangling");
  const WIN32_FIND_DATAW fileLink = Entry(W("tree"), L"filelink");
  EXPECT_EQ(fileLink.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(fileLink.dwReserved0, IO_REPARSE_TAG_SYMLINK);
  // The target holds one byte, but the entry describes the link, so its size is 0.
  EXPECT_EQ(fileLink.nFileSizeLow, 0u);
  const WIN32_FIND_DATAW loop = Entry(W("tree"), L"loop");
  // A link to a folder carries the directory bit as well. Code that walks a tree has to look at
  // the reparse bit before it descends, or this loop would never end.
  EXPECT_EQ(loop.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(loop.dwReserved0, IO_REPARSE_TAG_SYMLINK);
  // A link whose target does not exist is still listed, without the directory bit.
  EXPECT_EQ(Entry(W("tree"), L"dangling").dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(Entry(W("tree"), L"file").dwReserved0, 0u);
  // Looking the link up by name reports the link as well.
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(W("tree/loop").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
  // A pattern without wildcards names one entry, so the search is over after the first result.
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(h);
}

// The codes tell a missing entry from a missing folder. A file used as a folder gives
// ERROR_DIRECTORY, and a wildcard in the folder part gives ERROR_INVALID_NAME.
TEST_F(FileFind, ExactNamesAndFailures) {
  Write("a.txt", "x");
  EXPECT_EQ(Names(W("a.txt")), std::vector<std::wstring>{L"a.txt"});
  struct Case {
    std::wstring pattern;
    DWORD error;
  };
  const Case cases[] = {
      {W("missing.txt"), ERROR_FILE_NOT_FOUND},
      {W("*.zzz"), ERROR_FILE_NOT_FOUND},
      {W("nofolder/*"), ERROR_PATH_NOT_FOUND},
      {W("nofolder/a.txt"), ERROR_PATH_NOT_FOUND},
      {W("a.txt/*"), ERROR_DIRECTORY},
      {W("*/a.txt"), ERROR_INVALID_NAME},
      {WDir() + L"/", ERROR_FILE_NOT_FOUND},
      {L"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAW data;
    // Cleared so that a code left by the previous case cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << pm::WideToUtf8(c.pattern);
    EXPECT_EQ(GetLastError(), c.error) << pm::WideToUtf8(c.pattern);
  }
}

// How many lines hold the text.
std::size_t LinesHolding(const pm::test::PlatformLogCapture& log, const std::wstring& text) {
  // Counts lines, not occurrences: a line holding the text twice counts once.
  std::size_t count = 0;
  for (const std::wstring& line : log.Lines()) count += line.find(text) != std::wstring::npos ? 1 : 0;
  return count;
}

// A name holding a '\' is left out of every listing, and said once per path however often
// its folder is listed (a page polls its folder); the same name in another folder is said
// for that one. Past the bound of remembered paths one line tells that the rest go unsaid.
TEST_F(FileFind, ANameHoldingABackslashIsSkippedAndSaidOncePerPath) {
  MakeDir("one");
  MakeDir("two");
  for (const char* folder : {"one", "two"}) {
    // On disc the backslash is an ordinary character of the name. Handed to a caller, "..\x.col"
    // would read as a path to x.col one folder up, since the search calls take '\' as a separator.
    Write(std::string(folder) + "/..\\x.col", "");
    Write(std::string(folder) + "/ok.col", "");
  }
  // Has to exist before the first listing, because a line is logged only once per path and would
  // not be repeated for a later capture.
  pm::test::PlatformLogCapture log;
  for (int poll = 0; poll < 3; ++poll) {
    for (const char* folder : {"one", "two"}) {
      const std::vector<std::wstring> names = Names(W(folder) + L"/*.col");
      EXPECT_EQ(names, std::vector<std::wstring>{L"ok.col"}) << folder;
    }
  }
  // Six listings meet the name, three in each folder, but only the two distinct paths give a line.
  EXPECT_EQ(LinesHolding(log, L"\"..\\x.col\" holds a separator and is skipped"), 2u);
  EXPECT_EQ(LinesHolding(log, L"(in " + W("one") + L")"), 1u);
  EXPECT_EQ(LinesHolding(log, L"(in " + W("two") + L")"), 1u);

  MakeDir("many");
  // Enough names to pass the bound on remembered paths. The check below asks only for fewer than
  // 300 new lines, so it does not depend on the exact bound.
  for (int i = 0; i < 300; ++i) Write("many/a\\" + std::to_string(i), "");
  const std::size_t before = log.Lines().size();
  EXPECT_EQ(Names(W("many") + L"/*"), (std::vector<std::wstring>{L".", L".."}));
  const std::size_t after = log.Lines().size();
  EXPECT_LT(after - before, 300u);
  EXPECT_EQ(LinesHolding(log, L"further names holding a separator are skipped without a line"), 1u);
  // Listing again adds nothing, neither for remembered paths nor for those beyond the bound.
  Names(W("many") + L"/*");
  Names(W("one") + L"/*");
  EXPECT_EQ(log.Lines().size(), after);
}

TEST_F(FileFind, HandlesAndHooks) {
  Write("a", "");
  Write("b", "");
  WIN32_FIND_DATAW data;
  pm::FailCall("FindFirstFileW", 1, ERROR_NOT_READY);
  // The hook fails a search that would otherwise succeed; the same call goes through right
  // afterwards.
  EXPECT_EQ(FindFirstFileW((WDir() + L"/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  HANDLE h = FindFirstFileW((WDir() + L"/*").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  pm::FailCall("FindNextFileW", 1, ERROR_NOT_READY);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // The folder yields four entries, the dots included, so there is still one to find after the
  // first.
  EXPECT_TRUE(FindNextFileW(h, &data));  // the search goes on after the injected failure
  ASSERT_TRUE(FindClose(h));
  // A closed search handle is refused by both calls with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A file handle is no search.
  pm::test::FileHandle file(pm::test::Open(W("a"), GENERIC_READ, 0, OPEN_EXISTING));
  // The handle is open and valid, but of another kind, so FindClose must check what a handle
  // stands for and not just that it exists.
  EXPECT_FALSE(FindClose(file.get()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
