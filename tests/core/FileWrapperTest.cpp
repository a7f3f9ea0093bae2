/*
 * Runs FileWrapper and FileFinder against real files in a temporary folder. The wrapper tests
 * check three things together: the return value, the state of the file on disk, and the exact
 * lines the wrapper wrote to MainLog. Failures that a healthy disk does not produce are injected
 * by naming a system call and the error code it should give. The finder tests walk folders from
 * the entry the constructor stands on, with Next moving on, until IsValid turns false.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/fs/FileFinder.h"
#include "core/fs/FileWrapper.h"
#include "core/log/Logger.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Every test works in its own folder with MainLog written to "<temp>/log/main_(1).log"
// and a clean fault table.
class FileWrapperTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the folder already exists when the log is
  // opened in it. Utf8ToWide is needed because TempDir hands out narrow paths.
  FileWrapperTest() { MainLog.Open(CString(pm::Utf8ToWide(dir_.File("log/main.log"))), 100000, 1); }
  // Points MainLog away from the file while the folder still exists, since dir_ is destroyed only
  // after this body.
  ~FileWrapperTest() override { MainLog.Open(CString(), 1, 1); }

  // The wide form goes to the code under test; the narrow form goes to the file helpers and into
  // the expected log lines.
  std::wstring W(const std::string& name) const { return pm::Utf8ToWide(dir_.File(name)); }
  std::string U(const std::string& name) const { return dir_.File(name); }

  // The messages of the log, without their time stamps.
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> messages;
    const std::string text = ReadFileBytes(dir_.File("log/main_(1).log"));
    std::size_t start = 0;
    while (start < text.size()) {
      // Log lines end in CR LF. A last line without that ending is taken up to the end of the text
      // and stops the loop.
      const std::size_t end = text.find("\r\n", start);
      const std::string line = text.substr(start, end - start);
      // A line is the time stamp, a semicolon and the message, so the part after the first
      // semicolon is kept. Without a semicolon, find gives npos, npos + 1 wraps to 0, and the
      // whole line is kept.
      messages.push_back(line.substr(line.find(';') + 1));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return messages;
  }

  // True when nobody holds the file open: an open that shares nothing succeeds.
  bool NotHeldOpen(const std::string& name) const {
    // Share mode 0 makes the open fail while another handle is open on the file. OPEN_EXISTING
    // makes it fail for a missing file too, so false does not by itself prove that the file is
    // held.
    HANDLE h = CreateFileW(W(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Closed at once, or the check itself would keep the file held.
    CloseHandle(h);
    return true;
  }

  // Declared before faults_, so the folder is created first and removed last.
  TempDir dir_;
  pm::FaultScope faults_;
};

using Messages = std::vector<std::string>;

TEST_F(FileWrapperTest, WritesAFileAnewAndReadsItWhole) {
  const std::string bytes(60, '\x5a');
  {
    FileWrapper out;
    ASSERT_TRUE(out.Open(W("raw.bin"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
    EXPECT_TRUE(out.IsOpen());
    EXPECT_EQ(out.GetPath(), W("raw.bin"));
    EXPECT_TRUE(out.Write(bytes.data(), 60));
    EXPECT_TRUE(out.Flush());
  }  // destruction closes
  EXPECT_TRUE(NotHeldOpen("raw.bin"));
  EXPECT_EQ(ReadFileBytes(U("raw.bin")), bytes);

  FileWrapper in;
  ASSERT_TRUE(in.Open(W("raw.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  // The buffer is larger than the file, which lets the second read ask for more than there is.
  char buffer[100] = {};
  EXPECT_TRUE(in.Seek(0, FILE_BEGIN));
  EXPECT_TRUE(in.Read(buffer, 60));
  EXPECT_EQ(std::string(buffer, 60), bytes);
  // The first read left the position at the end of the 60 bytes, so the short read needs a fresh
  // start.
  EXPECT_TRUE(in.Seek(0, FILE_BEGIN));
  EXPECT_FALSE(in.Read(buffer, 100));  // 60 bytes only: false, and no log line
  EXPECT_TRUE(in.Close());
  EXPECT_FALSE(in.IsOpen());
  EXPECT_EQ(LogMessages(), Messages{});
}

TEST_F(FileWrapperTest, CloseOfAClosedWrapperIsTrueAndSilent) {
  FileWrapper file;
  // A wrapper that was never opened has nothing to close, which counts as success; so does the
  // second close below.
  EXPECT_TRUE(file.Close());
  ASSERT_TRUE(file.Open(W("a.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(LogMessages(), Messages{});
}

TEST_F(FileWrapperTest, SecondOpenClosesTheFirstAndAFailedOpenKeepsTheOldPath) {
  WriteFileBytes(U("first.bin"), "1");
  FileWrapper file;
  ASSERT_TRUE(file.Open(W("first.bin"), GENERIC_READ, 0, OPEN_EXISTING));
  // The wrapper opened the file with share mode 0, so the probe is refused until that handle is
  // gone.
  EXPECT_FALSE(NotHeldOpen("first.bin"));
  ASSERT_TRUE(file.Open(W("second.bin"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  EXPECT_TRUE(NotHeldOpen("first.bin"));
  EXPECT_EQ(file.GetPath(), W("second.bin"));

  // The old file is closed before the new one is tried, so after this failure the wrapper holds
  // neither. Its path changes only on success and still names second.bin.
  EXPECT_FALSE(file.Open(W("missing/third.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(NotHeldOpen("second.bin"));
  EXPECT_EQ(file.GetPath(), W("second.bin"));
  // The failed open names the new path; a later call on the closed wrapper the old one.
  EXPECT_FALSE(file.Write("x", 1));
  // Code 3 is the path not found, because the folder is missing; code 6 is the invalid handle of
  // the closed wrapper.
  EXPECT_EQ(LogMessages(), (Messages{"File open error " + U("missing/third.bin") + " 3",
                                     "File write error " + U("second.bin") + " 6"}));
}

TEST_F(FileWrapperTest, SeekToAPositionWhoseLowHalfIsAllOnes) {
  FileWrapper file;
  ASSERT_TRUE(file.Open(W("sparse.bin"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  // The older SetFilePointer call returns the low half of the position and uses all ones as its
  // error mark, so this valid position could be mistaken for a failure.
  EXPECT_TRUE(file.Seek(0xFFFFFFFFll, FILE_BEGIN));
  EXPECT_TRUE(file.Write("z", 1));
  // Writing one byte at 0xFFFFFFFF moved the position to 0x100000000; one step back stands on the
  // 'z' again.
  EXPECT_TRUE(file.Seek(-1, FILE_CURRENT));
  char c = 0;
  EXPECT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'z');
  EXPECT_TRUE(file.Close());
  // The position before the write plus the one byte written gives exactly 4 GiB.
  EXPECT_EQ(fs::file_size(U("sparse.bin")), 0x100000000ull);

  ASSERT_TRUE(file.Open(W("sparse.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_TRUE(file.Seek(-1, FILE_END));
  EXPECT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'z');
  // A position before the start of the file is refused with code 131, the only log line this test
  // expects.
  EXPECT_FALSE(file.Seek(-1, FILE_BEGIN));
  EXPECT_EQ(LogMessages(), Messages{"File seek error " + U("sparse.bin") + " 131"});
}

TEST_F(FileWrapperTest, EveryFailingCallIsLoggedOnceWithItsCodeAndTheHandleStaysUsable) {
  FileWrapper file;
  ASSERT_TRUE(file.Open(W("data.bin"), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  char buffer[4] = {};
  // Arms one failure: the next WriteFile fails with the given code, and the write further down
  // succeeds again. The other calls below are armed in the same way.
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(file.Write("abcd", 4));
  pm::FailCall("FlushFileBuffers", 1, ERROR_NOT_READY);
  EXPECT_FALSE(file.Flush());
  pm::FailCall("SetFilePointerEx", 1, ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(file.Seek(0, FILE_BEGIN));
  pm::FailCall("ReadFile", 1, ERROR_LOCK_VIOLATION);
  EXPECT_FALSE(file.Read(buffer, 4));

  // After four failed calls the same handle still writes, seeks and reads, so an error does not
  // close the wrapper.
  EXPECT_TRUE(file.Write("abcd", 4));
  EXPECT_TRUE(file.Seek(0, FILE_BEGIN));
  EXPECT_TRUE(file.Read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "abcd");

  pm::FailCall("CloseHandle", 1, ERROR_INVALID_HANDLE);
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Close());  // the handle is forgotten: nothing more to close or log
  const std::string path = U("data.bin");
  // The codes are the decimal values of the injected constants, in the order of the calls:
  // ERROR_DISK_FULL is 112, ERROR_NOT_READY is 21, and so on. The successful calls add no lines.
  EXPECT_EQ(LogMessages(), (Messages{"File write error " + path + " 112", "File flush error " + path + " 21",
                                     "File seek error " + path + " 87", "File read error " + path + " 33",
                                     "File close error " + path + " 6"}));
}

TEST_F(FileWrapperTest, DestructionLogsAFailedClose) {
  {
    FileWrapper file;
    ASSERT_TRUE(file.Open(W("kept.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS));
    // The failure is armed last, so it hits the close made by the destructor. A destructor returns
    // nothing, which leaves the log as the place where the failure shows.
    pm::FailCall("CloseHandle", 1, ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(LogMessages(), Messages{"File close error " + U("kept.bin") + " 5"});
}

TEST_F(FileWrapperTest, OpenLogsTheFailedCloseOfTheOldFileAndGoesOn) {
  FileWrapper file;
  ASSERT_TRUE(file.Open(W("old.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS));
  pm::FailCall("CloseHandle", 1, ERROR_ACCESS_DENIED);
  // The armed failure hits the close of old.bin inside Open. It is logged under the old path, and
  // the result of Open depends on the new file alone.
  EXPECT_TRUE(file.Open(W("new.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_EQ(file.GetPath(), W("new.bin"));
  EXPECT_EQ(LogMessages(), Messages{"File close error " + U("old.bin") + " 5"});
}

// A folder with two files and a subfolder.
class FileFinderTest : public ::testing::Test {
 protected:
  // The three entries differ in kind and size, so a mix-up between name, size and folder flag
  // shows in the comparison.
  FileFinderTest() {
    WriteFileBytes(dir_.File("a.bin"), std::string(7, 'a'));
    WriteFileBytes(dir_.File("b.txt"), "bb");
    fs::create_directory(dir_.File("sub"));
  }

  struct Entry {
    std::wstring name, fullPath;
    std::uint64_t size;
    bool folder;
    // Sorting needs only the name, which is unique within a folder, while equality compares all
    // four fields.
    bool operator<(const Entry& o) const { return name < o.name; }
    bool operator==(const Entry& o) const = default;
  };
  // Collects what is left in the finder and leaves it at its end. The constructor already stands
  // on the first entry, so the loop reads before it calls Next. The entries are sorted because a
  // folder search promises no order.
  static std::vector<Entry> All(FileFinder& finder) {
    std::vector<Entry> entries;
    for (; finder.IsValid(); finder.Next())
      entries.push_back({finder.GetName(), finder.GetFullPath(), finder.GetSize(), finder.IsDirectory()});
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  TempDir dir_;
};

TEST_F(FileFinderTest, YieldsEveryMatchingEntryButTheDots) {
  const std::wstring folder = dir_.wpath();
  FileFinder all(folder, L"*");
  // Folders report a size of 0 and carry the flag instead; the full path is the folder, one
  // separator and the name.
  EXPECT_EQ(All(all), (std::vector<Entry>{{L"a.bin", folder + L"/a.bin", 7, false},
                                          {L"b.txt", folder + L"/b.txt", 2, false},
                                          {L"sub", folder + L"/sub", 0, true}}));
  EXPECT_FALSE(all.IsValid());
  EXPECT_FALSE(all.Next());  // stays at the end

  FileFinder files(folder + L"/", L"*.*");  // the folder's own separator is not doubled
  // "*.*" also finds "sub", which has no dot: under the Windows rule this pattern matches every
  // name.
  EXPECT_EQ(All(files), (std::vector<Entry>{{L"a.bin", folder + L"/a.bin", 7, false},
                                            {L"b.txt", folder + L"/b.txt", 2, false},
                                            {L"sub", folder + L"/sub", 0, true}}));
}

TEST_F(FileFinderTest, PatternSelectsEntries) {
  FileFinder bins(dir_.wpath(), L"*.bin");
  EXPECT_EQ(All(bins), (std::vector<Entry>{{L"a.bin", dir_.wpath() + L"/a.bin", 7, false}}));
  FileFinder none(dir_.wpath(), L"*.wav");
  EXPECT_FALSE(none.IsValid());
}

TEST_F(FileFinderTest, EmptyAndMissingFoldersAreNotValidFromTheStart) {
  FileFinder empty(dir_.wpath() + L"/sub", L"*");
  EXPECT_FALSE(empty.IsValid());
  FileFinder missing(dir_.wpath() + L"/missing", L"*");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_FALSE(missing.Next());
  // A path that names a file cannot be searched as a folder, so it ends up like a missing one.
  FileFinder file(dir_.wpath() + L"/a.bin", L"*");
  EXPECT_FALSE(file.IsValid());
}

// With no entry current (a search that found nothing, or one that has ended) the finder shows no entry: no name,
// no path, no size and no folder, rather than whatever the last search left in its record.
TEST_F(FileFinderTest, WithoutACurrentEntryNothingIsShown) {
  FileFinder ended(dir_.wpath(), L"*");
  // Runs the search to its end, so that this finder once had entries, unlike the missing folder
  // below, which never had one.
  while (ended.Next()) {
  }
  FileFinder missing(dir_.wpath() + L"/missing", L"*");
  for (FileFinder* finder : {&ended, &missing}) {
    ASSERT_FALSE(finder->IsValid());
    EXPECT_EQ(finder->GetName(), L"");
    EXPECT_EQ(finder->GetFullPath(), L"");
    EXPECT_EQ(finder->GetSize(), 0u);
    EXPECT_FALSE(finder->IsDirectory());
  }
}

TEST_F(FileFinderTest, RootOfAVolumeYieldsEveryEntry) {
  std::set<std::wstring> expected;
  // The C++ library lists the root independently and leaves out the dots, as the finder is
  // expected to do.
  for (const fs::directory_entry& e : fs::directory_iterator("/")) expected.insert(e.path().filename().wstring());
  std::set<std::wstring> names, paths;
  for (FileFinder finder(L"/", L"*"); finder.IsValid(); finder.Next()) {
    names.insert(finder.GetName());
    paths.insert(finder.GetFullPath());
  }
  EXPECT_EQ(names, expected);
  // The root already ends in a separator, so the joined path must have a single slash before the
  // name.
  EXPECT_EQ(paths.count(L"/" + *expected.begin()), 1u);
}

TEST_F(FileFinderTest, ReadyPatternStandsOnTheFirstEntryTheSearchYields) {
  // With one argument, the text is the finished search pattern and no separate folder is known.
  FileFinder one(dir_.wpath() + L"/b*");
  ASSERT_TRUE(one.IsValid());
  EXPECT_EQ(one.GetName(), L"b.txt");
  EXPECT_EQ(one.GetFullPath(), L"b.txt");  // no folder to join
  EXPECT_EQ(one.GetSize(), 2u);
  // Only b.txt matches "b*", so the first step already reaches the end.
  EXPECT_FALSE(one.Next());

  FileFinder every(dir_.wpath() + L"/*");  // the dots are not passed over here
  ASSERT_TRUE(every.IsValid());
  EXPECT_EQ(every.GetName(), L".");
}

}  // namespace
