/*
 * Checks named shared memory, named mutexes and child processes behind their Windows calls, and
 * how an object's name becomes a system-wide one. The object tests open one name through several
 * handles and check that a change through one shows through another. Such objects can outlive a
 * handle and are visible to other processes, so SharedName puts the process id into the name and
 * deletes it at the end. The namespace variable belongs to the whole process, so the test that
 * sets it also removes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/CWinThread.h"
#include "platform/base/FileMapping.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/Mutex.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace {

// A name of this test process, removed again at the end.
class SharedName {
 public:
  explicit SharedName(const std::string& stem)
      : name_("Global\\" + stem + "-" + std::to_string(GetCurrentProcessId())) {}
  // The result is ignored: a test may have deleted the name already.
  ~SharedName() { pm::DeleteSharedObject(name_.c_str()); }
  // A copy would delete the name while the original still uses it.
  SharedName(const SharedName&) = delete;
  SharedName& operator=(const SharedName&) = delete;
  const char* c_str() const { return name_.c_str(); }

 private:
  std::string name_;
};

// Backslash, slash and blank become underscores while dots and dashes stay, so the result has no
// slash beyond the leading one. A name that is empty, or empty once its prefix is gone, stays
// empty and does not become a bare /pm-.
TEST(SharedObjectNames, GlobalPrefixGoesAndUnsafeCharactersBecomeUnderscores) {
  EXPECT_EQ(pm::SharedObjectName("Global\\SharedBrenkData-Board_1"), "/pm-SharedBrenkData-Board_1");
  EXPECT_EQ(pm::SharedObjectName("Local\\a/b c"), "/pm-a_b_c");
  EXPECT_EQ(pm::SharedObjectName("..\\x"), "/pm-.._x");
  EXPECT_EQ(pm::SharedObjectName(""), "");
  EXPECT_EQ(pm::SharedObjectName("Global\\"), "");
}

// Set before any thread of the test runs; the programs a test starts inherit it.
TEST(SharedObjectNames, ANamespaceFromTheEnvironmentKeepsATestsObjectsApart) {
  struct Case {
    const char* space;
    const char* name;
  };
  const Case cases[] = {{"run-42_a", "/pm-run-42_a-SharedBrenkData-X"},
                        {"", "/pm-SharedBrenkData-X"},
                        {"../up", "/pm-SharedBrenkData-X"},  // unsafe: ignored, never part of a path
                        {"a.b", "/pm-SharedBrenkData-X"}};
  for (const Case& c : cases) {
    // The 1 makes setenv replace the value of the round before. A namespace with a dot is ignored
    // as a whole, although dots are kept in object names.
    ASSERT_EQ(setenv("PM_SHARED_NAMESPACE", c.space, 1), 0);
    EXPECT_EQ(pm::SharedObjectName("Global\\SharedBrenkData-X"), c.name) << c.space;
  }
  unsetenv("PM_SHARED_NAMESPACE");
  EXPECT_EQ(pm::SharedObjectName("Global\\SharedBrenkData-X"), "/pm-SharedBrenkData-X");
}

TEST(FileMapping, CreatedZeroedOwnerOnlyAndOpenedByNameWithItsSize) {
  SharedName name("map");
  // A stale error is planted to show that a fresh create clears it. Both creates return a handle,
  // so this code alone tells a new object from an existing one.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE created = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 20, name.c_str());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // new, whatever came before
  auto* bytes = static_cast<BYTE*>(MapViewOfFile(created, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memcpy(bytes, "shared", 6);

  struct stat info {};
  // Looks at the object through POSIX, past the calls under test: only the owner may read or write
  // it, and its size is the 20 bytes asked for, not a whole page.
  const int fd = shm_open(pm::SharedObjectName(name.c_str()).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fstat(fd, &info), 0);
  close(fd);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 20);

  // A second create opens the same object, keeps its size and says so.
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(opened, nullptr);
  const auto* view = static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, 6), "shared");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(UnmapViewOfFile(bytes));
  for (HANDLE h : {created, again, opened}) CloseHandle(h);
}

// The object has 20 bytes, so 21 is the first length that does not fit. The sum 12 + 0xFFFFFFFF
// needs more than 32 bits; cut to 32 it would be 11 and would wrongly fit.
TEST(FileMapping, ViewsBeyondTheObjectOrWritingThroughReadHandlesAreRefused) {
  SharedName name("small");
  HANDLE created = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 20, name.c_str());
  ASSERT_NE(created, nullptr);
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(created, FILE_MAP_READ, 0, 0, 21), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // 12 + 0xFFFFFFFF does not wrap around to something small.
  EXPECT_EQ(MapViewOfFile(created, FILE_MAP_READ, 0, 0, std::size_t{12} + 0xFFFFFFFFu), nullptr);

  HANDLE readOnly = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(readOnly, nullptr);
  // The object itself is writable; it is the handle's read access that refuses the view.
  EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  int local = 0;
  EXPECT_FALSE(UnmapViewOfFile(&local));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  CloseHandle(readOnly);
  CloseHandle(created);
}

TEST(FileMapping, MissingAndDeletedNamesAreNotFound) {
  SharedName name("gone");
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pm::DeleteSharedObject(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE created = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name.c_str());
  ASSERT_NE(created, nullptr);
  auto* view = static_cast<BYTE*>(MapViewOfFile(created, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(pm::DeleteSharedObject(name.c_str()));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  view[7] = 1;  // those who have it keep using it
  UnmapViewOfFile(view);
  CloseHandle(created);
  // A null file handle is not INVALID_HANDLE_VALUE, which asks for memory without a file, and is
  // refused.
  EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READWRITE, 0, 8, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(NamedMutexObject, RecursiveForItsThreadAndWaitedForByOthersWithALimit) {
  SharedName name("mutex");
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // Both handles stand for one mutex with one count. These two waits bring it to 2, so it takes
  // two releases, through either handle, to free it.
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // same mutex, same thread
  DWORD other = 0;
  // The wait has to come from another thread, since the owner's would just nest; after the join,
  // other can be read.
  std::thread([&] { other = WaitForSingleObject(second, 50); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  // The error code is fetched inside the thread, because each thread has its own.
  std::thread([&] { other = ReleaseMutex(mutex) ? 0 : GetLastError(); }).join();
  EXPECT_EQ(other, ERROR_NOT_OWNER);

  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] { other = WaitForSingleObject(second, 50); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  CloseHandle(second);
  CloseHandle(mutex);
}

TEST(NamedMutexObject, AThreadThatEndsHoldingItLeavesItAbandonedAndTakenAtOnce) {
  SharedName name("abandon");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  std::thread([&] { ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  // WAIT_ABANDONED still hands over the mutex, so it has to be released as after an ordinary wait.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Consistent again: the next wait is an ordinary one.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(NamedMutexObject, TheTagIsSharedByEveryHandleOfTheName) {
  SharedName name("tag");
  HANDLE a = CreateMutexA(nullptr, FALSE, name.c_str());
  HANDLE b = CreateMutexA(nullptr, FALSE, name.c_str());
  DWORD tag = 99;
  ASSERT_TRUE(pm::GetMutexTag(b, &tag));
  EXPECT_EQ(tag, 0u);
  ASSERT_TRUE(pm::SetMutexTag(a, 1234));
  ASSERT_TRUE(pm::GetMutexTag(b, &tag));
  EXPECT_EQ(tag, 1234u);
  EXPECT_FALSE(pm::GetMutexTag(nullptr, &tag));
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, ""), nullptr);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Process, ExitCodesOfProgramsStartedFromAnArgumentVector) {
  // In the last case a shell would go on to run exit 7 after the semicolon. Passed on as single
  // arguments, the two equal texts compare as equal and give 0.
  struct Case {
    std::vector<std::string> argv;
    DWORD code;
  } cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"/bin/sh", "-c", "exit 3"}, 3},
      // One argument, whatever it holds: no shell sees it.
      {{"test", "a b;exit 7", "=", "a b;exit 7"}, 0},
  };
  for (const Case& c : cases) {
    HANDLE process = pm::StartProcess(c.argv, true);
    ASSERT_NE(process, nullptr) << c.argv[0];
    EXPECT_NE(pm::GetProcessIdOf(process), 0u);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 99;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, c.code) << c.argv[0];
    CloseHandle(process);
  }
}

TEST(Process, MissingProgramsRunningOnesAndKilledOnes) {
  SetLastError(0);
  EXPECT_EQ(pm::StartProcess({"/nonexistent/program"}), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(pm::StartProcess({}), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HANDLE process = pm::StartProcess({"sleep", "30"});
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(pm::IsProcessAlive(pm::GetProcessIdOf(process)));
  EXPECT_EQ(WaitForSingleObject(process, 20), WAIT_TIMEOUT);
  // STILL_ACTIVE comes with a successful call, so a caller must not take it for the exit code of
  // an ended program.
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // The 1 asked for here does not show as an exit code, since the program dies of a signal.
  EXPECT_TRUE(TerminateProcess(process, 1));
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  // Ended by a signal: there is no exit code to give.
  EXPECT_FALSE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  // Fetched first, because the closed handle can no longer give it.
  const DWORD pid = pm::GetProcessIdOf(process);
  CloseHandle(process);
  EXPECT_FALSE(pm::IsProcessAlive(pid));
  EXPECT_TRUE(pm::IsProcessAlive(GetCurrentProcessId()));
  EXPECT_FALSE(pm::IsProcessAlive(0));
}

// The size counts differently in the two outcomes. For a host named abc, a buffer of 4 succeeds
// and gives back 3, without the terminator; a buffer of 3 fails and gives back 4, with it.
TEST(Process, ComputerNameIsTheHostNameAndASmallBufferIsRefused) {
  char host[256] = {};
  // One byte less than the array, so the zeroed last byte ends the text in any case.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::wstring expected(host, host + std::strlen(host));
  ASSERT_FALSE(expected.empty());

  std::vector<wchar_t> buffer(expected.size() + 1, L'#');
  DWORD size = static_cast<DWORD>(buffer.size());
  ASSERT_TRUE(GetComputerNameW(buffer.data(), &size));
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(std::wstring(buffer.data()), expected);

  // One character short of the terminator: nothing written, the size needed given back.
  std::vector<wchar_t> small(expected.size(), L'#');
  size = static_cast<DWORD>(small.size());
  EXPECT_FALSE(GetComputerNameW(small.data(), &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(small[0], L'#');
}

}  // namespace
