/*
 * Checks the Windows-style file calls on a Linux file system: opening, reading, seeking, sharing,
 * deleting, moving, folders, attributes and times. A test sets the stage through the fixture or
 * plain POSIX calls, makes the Windows call, then compares its result and last-error code, and
 * often the disc as well, so that a right code with a wrong effect is caught too. Several tests
 * walk a table of cases and first put a known value in the last error, so that a leftover code
 * cannot pass. Failures and a kill can be armed at counted calls; the hooks are reset before that.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "FileFixture.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"

namespace {

using pm::test::FileHandle;
using pm::test::Open;

class WinFile : public pm::test::FileFixture {};

constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;
// Opened with this, a handle does not bar other handles from reading, writing or deleting.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// 2020-05-06 12:00:00 UTC, Unix time 1588766400.
constexpr std::uint64_t kMay2020 = 132332400000000000ull;
// The two constants are the same instant: FILETIME counts units of 100 ns from 1601, so
// (1588766400 + 11644473600) * 10000000 = 132332400000000000.
constexpr time_t kMay2020Unix = 1588766400;

// Tests that compare against the names would still pass if a value were wrong; bare numbers catch
// it.
TEST(WinFileCodes, WindowsNumbersTheCallersRelyOn) {
  // The file layer above maps these numbers; they are Windows' own.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, 2u);
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, 3u);
  EXPECT_EQ(ERROR_ACCESS_DENIED, 5u);
  EXPECT_EQ(ERROR_NOT_SAME_DEVICE, 17u);
  EXPECT_EQ(ERROR_NO_MORE_FILES, 18u);
  EXPECT_EQ(ERROR_SHARING_VIOLATION, 32u);
  EXPECT_EQ(ERROR_FILE_EXISTS, 80u);
  EXPECT_EQ(ERROR_DISK_FULL, 112u);
  EXPECT_EQ(ERROR_INVALID_NAME, 123u);
  EXPECT_EQ(ERROR_NEGATIVE_SEEK, 131u);
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, 145u);
  EXPECT_EQ(ERROR_ALREADY_EXISTS, 183u);
  EXPECT_EQ(ERROR_DIRECTORY, 267u);
  EXPECT_EQ(ERROR_REQUEST_ABORTED, 1235u);
}

struct DispositionCase {
  DWORD disposition;
  bool fileExists;
  bool opens;
  DWORD lastError;  // after the call; 999 = left as it was
  std::string contentAfter;
};

// CREATE_ALWAYS and OPEN_ALWAYS set the last error on success too, to 183 if the file was there
// and 0 if they made it; the other three leave it alone when they succeed. The code alone
// therefore does not tell failure from success.
TEST_F(WinFile, CreationDispositionsOnExistingAndMissingFiles) {
  const DispositionCase cases[] = {
      {CREATE_NEW, false, true, 999, ""},
      {CREATE_NEW, true, false, 80, "old"},
      {CREATE_ALWAYS, false, true, 0, ""},
      {CREATE_ALWAYS, true, true, 183, ""},
      {OPEN_EXISTING, false, false, 2, "<none>"},
      {OPEN_EXISTING, true, true, 999, "old"},
      {OPEN_ALWAYS, false, true, 0, ""},
      {OPEN_ALWAYS, true, true, 183, "old"},
      {TRUNCATE_EXISTING, false, false, 2, "<none>"},
      {TRUNCATE_EXISTING, true, true, 999, ""},
  };
  int n = 0;
  for (const DispositionCase& c : cases) {
    // A name of its own for each row, so no row meets a file left by another.
    const std::string name = "f" + std::to_string(n++);
    if (c.fileExists) Write(name, "old");
    SetLastError(999);
    FileHandle h(Open(W(name), kRW, 0, c.disposition));
    EXPECT_EQ(h.valid(), c.opens) << name;
    // Read before Close, so that it is the code of the open.
    EXPECT_EQ(GetLastError(), c.lastError) << name;
    h.Close();
    EXPECT_EQ(Exists(name) ? Read(name) : std::string("<none>"), c.contentAfter) << name;
  }
}

TEST_F(WinFile, OpenFailuresGiveTheWindowsCodes) {
  Write("file", "x");
  MakeDir("folder");
  Write("ro", "keep");
  MakeReadOnly("ro");
  struct Case {
    std::wstring path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  };
  // A file used as a folder gives the path code, just as a missing folder does. The rows with ?
  // and | need a check in the call itself, since Linux allows both characters in names.
  // TRUNCATE_EXISTING demands write access, and 9 is no disposition.
  const Case cases[] = {
      {W("missing/file"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {W("missing/file"), GENERIC_WRITE, CREATE_NEW, ERROR_PATH_NOT_FOUND},
      {W("file/below"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {W("folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {W("folder"), GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {W("ro"), GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // also for root
      {W("ro"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {W("a?b"), GENERIC_WRITE, CREATE_NEW, ERROR_INVALID_NAME},
      {W("a|b"), GENERIC_WRITE, CREATE_NEW, ERROR_INVALID_NAME},
      {L"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {W("file"), GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {W("file"), GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    FileHandle h(Open(c.path, c.access, 0, c.disposition));
    EXPECT_FALSE(h.valid()) << pm::WideToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << pm::WideToUtf8(c.path);
  }
  // CREATE_ALWAYS on the read-only file has to be refused before it truncates.
  EXPECT_EQ(Read("ro"), "keep");
  EXPECT_FALSE(Exists("a?b"));
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  FileHandle readOnly(Open(W("ro"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_TRUE(readOnly.valid());
}

TEST_F(WinFile, BackslashesSeparateFolders) {
  MakeDir("sub");
  // A backslash is an ordinary character in a Linux name, so without translation the file would
  // not end up inside sub.
  const std::wstring path = WDir() + L"\\sub\\name.txt";
  FileHandle h(Open(path, GENERIC_WRITE, 0, CREATE_NEW));
  ASSERT_TRUE(h.valid());
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h.get(), "abc", 3, &written, nullptr));
  h.Close();
  EXPECT_EQ(Read("sub/name.txt"), "abc");
}

TEST_F(WinFile, ReadWriteSeekSizeAndEnd) {
  FileHandle h(Open(W("data"), kRW, 0, CREATE_NEW));
  ASSERT_TRUE(h.valid());
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h.get(), "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);

  LARGE_INTEGER to{}, at{};
  // Position 6 leaves 5 of the 11 bytes, so the read below asks for 32 and reports 5.
  to.QuadPart = 6;
  ASSERT_TRUE(SetFilePointerEx(h.get(), to, &at, FILE_BEGIN));
  EXPECT_EQ(at.QuadPart, 6);
  char buf[32] = {};
  ASSERT_TRUE(ReadFile(h.get(), buf, sizeof buf, &n, nullptr));  // more than there is
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h.get(), buf, 4, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);

  // Counted from the end of 11 bytes: 11 - 3 = 8, while 11 - 12 = -1 lies before the start and is
  // refused.
  to.QuadPart = -3;
  ASSERT_TRUE(SetFilePointerEx(h.get(), to, &at, FILE_END));
  EXPECT_EQ(at.QuadPart, 8);
  to.QuadPart = -12;
  EXPECT_FALSE(SetFilePointerEx(h.get(), to, &at, FILE_END));
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_FALSE(SetFilePointerEx(h.get(), to, &at, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  to.QuadPart = 5;
  // SetEndOfFile cuts at the current position, so the seek to 5 has to come first; "hello" stays.
  ASSERT_TRUE(SetFilePointerEx(h.get(), to, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h.get()));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h.get(), &size));
  EXPECT_EQ(size.QuadPart, 5);
  ASSERT_TRUE(FlushFileBuffers(h.get()));
  h.Close();
  EXPECT_EQ(Read("data"), "hello");
}

TEST_F(WinFile, AccessOfTheHandleIsEnforced) {
  Write("data", "abc");
  char buf[4];
  // Starts at 7 so that the refused write is seen to set the count to 0.
  DWORD n = 7;
  FileHandle reader(Open(W("data"), GENERIC_READ, kShareAll, OPEN_EXISTING));
  EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(SetEndOfFile(reader.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(FlushFileBuffers(reader.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  FileHandle writer(Open(W("data"), GENERIC_WRITE, kShareAll, OPEN_EXISTING));
  EXPECT_FALSE(ReadFile(writer.get(), buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("data"), "abc");
}

TEST_F(WinFile, StaleAndForeignHandlesAreInvalid) {
  Write("data", "abc");
  // A bare handle, closed by hand, since the test goes on using its value. Nothing is opened after
  // the close, so the value cannot have been given out again.
  HANDLE h = Open(W("data"), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(h));
  char buf[4];
  DWORD n = 0;
  for (HANDLE bad : {h, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(ReadFile(bad, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    LARGE_INTEGER size;
    EXPECT_FALSE(GetFileSizeEx(bad, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST_F(WinFile, SetFilePointerWithLowHalfAllOnes) {
  FileHandle h(Open(W("sparse"), kRW, 0, CREATE_NEW));
  ASSERT_TRUE(h.valid());
  // 0x1FFFFFFFF: low half all ones; success is told by the last error 0.
  LONG high = 1;
  // Any code but 0, so that the 0 read below must have been set by the call.
  SetLastError(1234);
  // The offset is 1 * 2^32 + 0xFFFFFFFF; the low half is returned and the high half written back
  // through the pointer.
  EXPECT_EQ(SetFilePointer(h.get(), static_cast<LONG>(0xFFFFFFFFu), &high, FILE_BEGIN), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_EQ(high, 1);
  // Moving by 0 from the current position reads that position in full.
  LARGE_INTEGER zero{}, at{};
  ASSERT_TRUE(SetFilePointerEx(h.get(), zero, &at, FILE_CURRENT));
  EXPECT_EQ(at.QuadPart, 0x1FFFFFFFFll);

  // Without the high half the distance is signed 32-bit and the new position must fit in 32 bits.
  EXPECT_EQ(SetFilePointer(h.get(), 100, nullptr, FILE_BEGIN), 100u);
  EXPECT_EQ(SetFilePointer(h.get(), -40, nullptr, FILE_CURRENT), 60u);
  ASSERT_EQ(SetFilePointer(h.get(), 0x7FFFFFFF, nullptr, FILE_BEGIN), 0x7FFFFFFFu);
  // 2 * 2147483647 = 4294967294 still fits in 32 bits; 2 more would make 2^32, which does not.
  ASSERT_EQ(SetFilePointer(h.get(), 0x7FFFFFFF, nullptr, FILE_CURRENT), 0xFFFFFFFEu);
  EXPECT_EQ(SetFilePointer(h.get(), 2, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_CURRENT), 0xFFFFFFFEu);  // unchanged by the failure
}

TEST_F(WinFile, WriteOnAFullDiscFailsWithDiskFull) {
  // /dev/full is a Linux device that refuses writes for want of space, so no disc has to be
  // filled.
  FileHandle h(Open(L"/dev/full", GENERIC_WRITE, kShareAll, OPEN_EXISTING));
  ASSERT_TRUE(h.valid());
  DWORD n = 5;
  EXPECT_FALSE(WriteFile(h.get(), "abc", 3, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(n, 0u);
}

TEST_F(WinFile, ShareModesOfOurOwnHandles) {
  Write("f", "content");
  FileHandle writer(Open(W("f"), GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
  ASSERT_TRUE(writer.valid());
  // Rows are tried against the writer, which writes and shares reading only. Both sides must
  // agree: the new handle's access has to be in the writer's share mode, and the writer's access
  // in the new one's.
  struct Case {
    DWORD access;
    DWORD share;
    bool opens;
  };
  const Case cases[] = {
      {GENERIC_WRITE, kShareAll, false},                         // the writer does not share writing
      {GENERIC_READ, FILE_SHARE_READ, false},                    // we would not share the writer's writing
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},  // both agree
      {FILE_WRITE_ATTRIBUTES, 0, true},                          // attribute access is not checked
  };
  for (const Case& c : cases) {
    SetLastError(0);
    // Goes at the end of each round, so a row meets only the writer.
    FileHandle other(Open(W("f"), c.access, c.share, OPEN_EXISTING));
    EXPECT_EQ(other.valid(), c.opens) << c.access << " " << c.share;
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
  }
  // The closed handles left the table: a handle that shares nothing opens once the writer is gone.
  writer.Close();
  FileHandle exclusive(Open(W("f"), kRW, 0, OPEN_EXISTING));
  EXPECT_TRUE(exclusive.valid());
}

TEST_F(WinFile, OpenFileIsNotDeletedOrMovedWithoutShareDelete) {
  Write("f", "content");
  Write("target", "old");
  {
    // f is opened without delete sharing, so it can be neither deleted nor moved. A held source
    // gives the sharing code, but a held target gives access denied.
    FileHandle h(Open(W("f"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_FALSE(DeleteFileW(W("f").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(W("f").c_str(), W("g").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    FileHandle t(Open(W("target"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    Write("new", "new");
    EXPECT_FALSE(MoveFileExW(W("new").c_str(), W("target").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read("target"), "old");
  }
  // With delete sharing the name goes at once and the handle still reads.
  FileHandle h(Open(W("f"), GENERIC_READ, kShareAll, OPEN_EXISTING));
  // Unlinking an open file removes its name only; the data lives until the last descriptor is
  // closed.
  ASSERT_TRUE(DeleteFileW(W("f").c_str()));
  EXPECT_FALSE(Exists("f"));
  char buf[8];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h.get(), buf, 7, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "content");
}

TEST_F(WinFile, DeleteFile) {
  Write("f", "x");
  Write("ro", "x");
  // On POSIX the folder's permissions decide whether a file can be unlinked, not the file's own,
  // so the call has to look at the read-only state itself.
  MakeReadOnly("ro");
  MakeDir("folder");
  Link("f", "link");
  struct Case {
    std::string name;
    DWORD error;
  };
  const Case failures[] = {
      {"missing", ERROR_FILE_NOT_FOUND},
      {"nofolder/f", ERROR_PATH_NOT_FOUND},
      {"folder", ERROR_ACCESS_DENIED},
      {"ro", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : failures) {
    EXPECT_FALSE(DeleteFileW(W(c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(Exists("ro"));
  ASSERT_TRUE(DeleteFileW(W("link").c_str()));  // the link goes, its file stays
  EXPECT_FALSE(Exists("link"));
  EXPECT_EQ(Read("f"), "x");
  ASSERT_TRUE(DeleteFileW(W("f").c_str()));
  EXPECT_FALSE(Exists("f"));
}

// The steps build on each other: b takes over the content of a and is then moved to c, which the
// later steps use.
TEST_F(WinFile, MoveFileReplacesOnlyWhenAsked) {
  Write("a", "new");
  Write("b", "old");
  EXPECT_FALSE(MoveFileExW(W("a").c_str(), W("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Read("b"), "old");
  ASSERT_TRUE(MoveFileExW(W("a").c_str(), W("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("b"), "new");
  EXPECT_FALSE(Exists("a"));
  ASSERT_TRUE(MoveFileExW(W("b").c_str(), W("c").c_str(), 0));
  EXPECT_EQ(Read("c"), "new");
  ASSERT_TRUE(MoveFileExW(W("c").c_str(), W("c").c_str(), 0));  // onto itself: nothing to do
  // The same file under another spelling; comparing the two strings would not find that out.
  ASSERT_TRUE(MoveFileExW(W("c").c_str(), (WDir() + L"/./c").c_str(), 0));
  EXPECT_EQ(Read("c"), "new");
  // Onto another link of the same file: the target name stays, the source name goes.
  ASSERT_EQ(::link(P("c").c_str(), P("hard").c_str()), 0);
  EXPECT_FALSE(MoveFileExW(W("hard").c_str(), W("c").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // POSIX rename does nothing and reports success when both names are links to one file, so
  // removing the source name takes a step of its own.
  ASSERT_TRUE(MoveFileExW(W("hard").c_str(), W("c").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(Exists("hard"));
  EXPECT_EQ(Read("c"), "new");
}

TEST_F(WinFile, MoveFileFailures) {
  Write("f", "x");
  Write("ro", "keep");
  MakeReadOnly("ro");
  MakeDir("d1");
  MakeDir("d2");
  struct Case {
    std::string from;
    std::string to;
    DWORD flags;
    DWORD error;
  };
  // A folder is not replaced even when it is empty, though POSIX rename would let one folder take
  // an empty one's place. Without the replace flag the code says that the target exists; with it,
  // access is denied.
  const Case cases[] = {
      {"missing", "g", 0, ERROR_FILE_NOT_FOUND},
      {"nofolder/f", "g", 0, ERROR_PATH_NOT_FOUND},
      {"f", "nofolder/g", 0, ERROR_PATH_NOT_FOUND},
      {"f", "ro", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"f", "d1", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"d1", "d2", 0, ERROR_ALREADY_EXISTS},
      {"d1", "d2", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"d1", "f", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(MoveFileExW(W(c.from).c_str(), W(c.to).c_str(), c.flags)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Read("f"), "x");
  EXPECT_EQ(Read("ro"), "keep");
  EXPECT_FALSE(MoveFileExW(W("f").c_str(), nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  Write("d1/inside", "i");
  ASSERT_TRUE(MoveFileExW(W("d1").c_str(), W("d3").c_str(), 0));  // folders move within a volume
  EXPECT_EQ(Read("d3/inside"), "i");
}

// A folder on another file system than the temporary folder, when the machine has one.
std::string OtherDeviceFolder(const std::string& than) {
  struct stat a, b;
  // An empty result means there is no usable second file system, for instance because one of the
  // two folders cannot be examined or both lie on one device.
  if (::stat(than.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return {};
  // mkdtemp writes the final name into this array, so it cannot be a literal. The caller has to
  // remove the folder.
  char templ[] = "/dev/shm/pmtest-XXXXXX";
  return ::mkdtemp(templ) ? std::string(templ) : std::string();
}

TEST_F(WinFile, MoveAcrossDevicesNeedsCopyAllowed) {
  // Lies outside the fixture's folder, hence the unlink and rmdir at the end.
  const std::string other = OtherDeviceFolder(dir_.path());
  if (other.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  const std::wstring target = pm::Utf8ToWide(other + "/moved");
  Write("f", "payload");
  // A set mode and an old time, so that the moved file is seen to carry both over.
  ASSERT_EQ(::chmod(P("f").c_str(), 0640), 0);
  const timespec times[2] = {{kMay2020Unix, 0}, {kMay2020Unix, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, P("f").c_str(), times, 0), 0);
  MakeDir("d");

  // Leave to replace is not leave to copy, and a folder is not moved across devices even with
  // MOVEFILE_COPY_ALLOWED.
  EXPECT_FALSE(MoveFileExW(W("f").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_TRUE(Exists("f"));
  EXPECT_FALSE(MoveFileExW(W("d").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);

  ASSERT_TRUE(MoveFileExW(W("f").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_FALSE(Exists("f"));
  const std::string moved = other + "/moved";
  EXPECT_EQ(pm::test::ReadFileBytes(moved), "payload");
  struct stat st;
  ASSERT_EQ(::stat(moved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, kMay2020Unix);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  Write("f2", "second");
  // Nor does leave to copy include leave to replace.
  EXPECT_FALSE(MoveFileExW(W("f2").c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ::unlink(moved.c_str());
  ::rmdir(other.c_str());
}

TEST_F(WinFile, CreateAndRemoveDirectory) {
  Write("file", "x");
  ASSERT_TRUE(CreateDirectoryW(W("d").c_str(), nullptr));
  struct Case {
    std::string name;
    DWORD error;
  };
  // A file of the same name blocks the new folder just as a folder does. In file/d the parent is a
  // file, which gives the path code.
  for (const Case& c : {Case{"d", ERROR_ALREADY_EXISTS}, Case{"file", ERROR_ALREADY_EXISTS},
                        Case{"missing/d", ERROR_PATH_NOT_FOUND}, Case{"file/d", ERROR_PATH_NOT_FOUND}}) {
    EXPECT_FALSE(CreateDirectoryW(W(c.name).c_str(), nullptr)) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // Makes d non-empty, so its removal must be refused; the same call works once the file is gone.
  Write("d/inside", "x");
  for (const Case& c : {Case{"d", ERROR_DIR_NOT_EMPTY}, Case{"missing", ERROR_FILE_NOT_FOUND},
                        Case{"missing/d", ERROR_PATH_NOT_FOUND}, Case{"file", ERROR_DIRECTORY}}) {
    EXPECT_FALSE(RemoveDirectoryW(W(c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(Exists("d/inside"));
  ::unlink(P("d/inside").c_str());
  ASSERT_TRUE(RemoveDirectoryW(W("d").c_str()));
  EXPECT_FALSE(Exists("d"));
}

TEST_F(WinFile, RemovingAFolderLinkRemovesTheLinkOnly) {
  MakeDir("real");
  Write("real/kept", "x");
  Link(P("real"), "link");
  // rmdir does not accept a symbolic link on Linux, so a link to a folder has to be recognised and
  // unlinked.
  ASSERT_TRUE(RemoveDirectoryW(W("link").c_str()));
  EXPECT_FALSE(Exists("link"));
  EXPECT_EQ(Read("real/kept"), "x");
}

TEST_F(WinFile, AttributesDescribeTheEntryItself) {
  Write("file", "12345");
  Write("ro", "x");
  MakeReadOnly("ro");
  MakeDir("dir");
  Link(P("file"), "filelink");
  Link(P("dir"), "dirlink");
  Link(P("gone"), "dangling");
  ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
  struct Case {
    std::string name;
    DWORD attributes;
  };
  // The values are compared whole, so no extra bit may slip in. A link is marked as a link, and a
  // target that is a folder adds the directory bit; a dangling link has no target to add one.
  const Case cases[] = {
      {"file", FILE_ATTRIBUTE_NORMAL},
      {"ro", FILE_ATTRIBUTE_READONLY},
      {"dir", FILE_ATTRIBUTE_DIRECTORY},
      {"filelink", FILE_ATTRIBUTE_REPARSE_POINT},
      {"dirlink", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
      {"pipe", FILE_ATTRIBUTE_DEVICE},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileAttributesW(W(c.name).c_str()), c.attributes) << c.name;

  EXPECT_EQ(GetFileAttributesW(W("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(W("nodir/missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  const timespec times[2] = {{kMay2020Unix, 0}, {kMay2020Unix, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, P("file").c_str(), times, 0), 0);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(W("file").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(pm::FileTimeValue(data.ftLastWriteTime), kMay2020 + 5);  // 500 ns = 5 units of 100 ns
  EXPECT_EQ(pm::FileTimeValue(data.ftLastAccessTime), kMay2020);
  // lstat would give the length of the target path here, so the call has to report 0 by itself.
  ASSERT_TRUE(GetFileAttributesExW(W("filelink").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 0u);  // a link has no size of its own on Windows
  EXPECT_FALSE(GetFileAttributesExW(W("file").c_str(), GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinFile, LargeSizesSplitIntoHalves) {
  Write("big", "");
  ASSERT_EQ(::truncate(P("big").c_str(), 5000000000LL), 0);  // sparse
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(W("big").c_str(), GetFileExInfoStandard, &data));
  // The size is high * 2^32 + low; the low half alone would pass for a file of about 705 million
  // bytes.
  EXPECT_EQ(data.nFileSizeHigh, 1u);
  EXPECT_EQ(data.nFileSizeLow, 705032704u);  // 5 000 000 000 - 4 294 967 296
  FileHandle h(Open(W("big"), GENERIC_READ, kShareAll, OPEN_EXISTING));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h.get(), &size));
  EXPECT_EQ(size.QuadPart, 5000000000LL);
}

// Finds out by trying, because support depends on the file system the path is on; the probe is
// removed again.
bool UserAttributesSupported(const std::string& path) {
  const char v = 1;
  if (::setxattr(path.c_str(), "user.pm.probe", &v, 1, 0) != 0) return false;
  ::removexattr(path.c_str(), "user.pm.probe");
  return true;
}

TEST_F(WinFile, FileTimesSetAndRead) {
  Write("f", "x");
  // The creation-time stamp opens for attribute writing only, sharing everything.
  FileHandle h(Open(W("f"), FILE_WRITE_ATTRIBUTES, kShareAll, OPEN_EXISTING));
  ASSERT_TRUE(h.valid());
  const FILETIME write = pm::MakeFileTime(kMay2020);
  // A null pointer leaves that time out, so only the write time is changed.
  ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &write));
  struct stat st;
  ASSERT_EQ(::stat(P("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, kMay2020Unix);
  // Kept for the check further down that a zero time changes nothing.
  const time_t accessBefore = st.st_atim.tv_sec;

  FILETIME creation{}, access{}, lastWrite{};
  ASSERT_TRUE(GetFileTime(h.get(), &creation, &access, &lastWrite));
  EXPECT_EQ(pm::FileTimeValue(lastWrite), kMay2020);

  // The creation time is checked only where the file takes user attributes.
  if (UserAttributesSupported(P("f"))) {
    const FILETIME created = pm::MakeFileTime(kMay2020 - 36000000000ull);  // one hour earlier
    ASSERT_TRUE(SetFileTime(h.get(), &created, nullptr, nullptr));
    ASSERT_TRUE(GetFileTime(h.get(), &creation, nullptr, &lastWrite));
    EXPECT_EQ(pm::FileTimeValue(creation), kMay2020 - 36000000000ull);
    EXPECT_EQ(pm::FileTimeValue(lastWrite), kMay2020);  // untouched
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(W("f").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(pm::FileTimeValue(data.ftCreationTime), kMay2020 - 36000000000ull);
  }
  const FILETIME zero{};
  ASSERT_TRUE(SetFileTime(h.get(), nullptr, &zero, &zero));  // 0 leaves a time as it is
  ASSERT_EQ(::stat(P("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, kMay2020Unix);
  EXPECT_EQ(st.st_atim.tv_sec, accessBefore);

  FileHandle reader(Open(W("f"), GENERIC_READ, kShareAll, OPEN_EXISTING));
  EXPECT_FALSE(SetFileTime(reader.get(), nullptr, nullptr, &write));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Every call asks its own hook first; an armed hook fails the call with the given code
// and leaves the disc as it was.
TEST_F(WinFile, FaultHooksFailEachCallWithTheGivenCode) {
  Write("f", "content");
  MakeDir("empty");
  // run makes the call and tells whether it worked; discUnchanged looks for traces of it. Since a
  // failed call must leave none, f and empty can serve all rows.
  struct Case {
    const char* call;
    std::function<bool()> run;
    std::function<bool()> discUnchanged;
  };
  const std::function<bool()> nothing = [] { return true; };
  const Case cases[] = {
      {"CreateFileW", [&] { FileHandle h(Open(W("new"), GENERIC_WRITE, 0, CREATE_NEW)); return h.valid(); },
       [&] { return !Exists("new"); }},
      {"WriteFile",
       [&] {
         // Opened through CreateFileW, whose hook is not armed in this row, so the failure comes
         // from WriteFile. The handle goes when the lambda ends, before the last error is read, so
         // closing must not change that code.
         FileHandle h(Open(W("f"), GENERIC_WRITE, 0, OPEN_EXISTING));
         DWORD n = 9;
         const bool ok = WriteFile(h.get(), "XY", 2, &n, nullptr);
         return ok && n == 2;
       },
       [&] { return Read("f") == "content"; }},
      {"ReadFile",
       [&] {
         FileHandle h(Open(W("f"), GENERIC_READ, 0, OPEN_EXISTING));
         char b[2];
         DWORD n = 0;
         return ReadFile(h.get(), b, 2, &n, nullptr) && n == 2;
       },
       nothing},
      {"SetFilePointerEx",
       [&] {
         FileHandle h(Open(W("f"), GENERIC_READ, 0, OPEN_EXISTING));
         LARGE_INTEGER d{};
         return SetFilePointerEx(h.get(), d, nullptr, FILE_END) != FALSE;
       },
       nothing},
      {"FlushFileBuffers",
       [&] {
         FileHandle h(Open(W("f"), GENERIC_WRITE, 0, OPEN_EXISTING));
         return FlushFileBuffers(h.get()) != FALSE;
       },
       nothing},
      {"DeleteFileW", [&] { return DeleteFileW(W("f").c_str()) != FALSE; }, [&] { return Exists("f"); }},
      {"MoveFileExW", [&] { return MoveFileExW(W("f").c_str(), W("g").c_str(), 0) != FALSE; },
       [&] { return Exists("f") && !Exists("g"); }},
      {"CreateDirectoryW", [&] { return CreateDirectoryW(W("d").c_str(), nullptr) != FALSE; },
       [&] { return !Exists("d"); }},
      {"RemoveDirectoryW", [&] { return RemoveDirectoryW(W("empty").c_str()) != FALSE; },
       [&] { return Exists("empty"); }},
      {"GetFileAttributesW", [&] { return GetFileAttributesW(W("f").c_str()) != INVALID_FILE_ATTRIBUTES; }, nothing},
      {"FlushPath", [&] { return pm::FlushPath(W("f").c_str()) != FALSE; }, nothing},
  };
  for (const Case& c : cases) {
    pm::ResetFaults();
    // Fails the first call of that name after the reset.
    pm::FailCall(c.call, 1, ERROR_DISK_FULL);
    SetLastError(0);
    EXPECT_FALSE(c.run()) << c.call;
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << c.call;
    EXPECT_TRUE(c.discUnchanged()) << c.call;
    // A call must count once only; counting twice would shift the number at which a later fault
    // strikes.
    EXPECT_EQ(pm::CountedCalls(c.call), 1u) << c.call;
  }
  // Only the armed call fails: the next one works.
  pm::ResetFaults();
  pm::FailCall("WriteFile", 2, ERROR_DISK_FULL);
  FileHandle h(Open(W("f"), GENERIC_WRITE, 0, TRUNCATE_EXISTING));
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h.get(), "ab", 2, &n, nullptr));
  EXPECT_FALSE(WriteFile(h.get(), "cd", 2, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_TRUE(WriteFile(h.get(), "ef", 2, &n, nullptr));
  h.Close();
  // The refused write must not move the position either, so "ef" follows "ab" directly.
  EXPECT_EQ(Read("f"), "abef");
}

TEST_F(WinFile, FlushPathSyncsFilesAndFolders) {
  Write("f", "content");
  MakeDir("d");
  Write("d/w", "write only");
  // Write permission only, so a flush that could open only for reading would fail here.
  ASSERT_EQ(::chmod(P("d/w").c_str(), 0200), 0);
  EXPECT_TRUE(pm::FlushPath(W("f").c_str()));
  EXPECT_TRUE(pm::FlushPath(W("d").c_str()));
  EXPECT_TRUE(pm::FlushPath(WDir().c_str()));
  // Root passes the mode checks anyway, so the case would prove nothing there.
  if (::geteuid() != 0) {
    EXPECT_TRUE(pm::FlushPath(W("d/w").c_str()));
  }
  EXPECT_EQ(Read("f"), "content");
  EXPECT_FALSE(pm::FlushPath(W("missing").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pm::FlushPath(W("none/f").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A kill armed at a call ends the process just before that call, and only then: the
// calls before it have had their effect, it and the ones after have none.
TEST_F(WinFile, KillAtCallEndsTheProcessBeforeThatCall) {
  for (const char* name : {"a", "b", "c"}) Write(name, name);
  // The kill ends the whole process, so it happens in a child and the parent looks at the disc.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pm::ResetFaults();
    GetFileAttributesW(W("a").c_str());  // counted before the kill is armed: not a call of the count
    // The deletes of a and b count as 1 and 2: a goes, the kill comes before the delete of b acts,
    // and that of c is not reached.
    pm::KillAtCall("DeleteFileW", 2);
    DeleteFileW(W("a").c_str());
    GetFileAttributesW(W("b").c_str());  // another call: not counted as a delete
    DeleteFileW(W("b").c_str());
    // Without a kill the child would get past this and leave by _exit, which skips the exit
    // handlers copied from the parent; WIFSIGNALED would then be false.
    DeleteFileW(W("c").c_str());
    ::_exit(0);
  }
  int status = 0;
  // Waits for the child's end, so the disc checks see its final state.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_FALSE(Exists("a"));
  EXPECT_TRUE(Exists("b"));
  EXPECT_TRUE(Exists("c"));
}

}  // namespace
