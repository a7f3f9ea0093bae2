/*
 * Exercises the descriptor calls, the batched reads and the secure and 64-bit stream calls on
 * files made through the base fixture. Most tests open a descriptor with the fixture's Open, which
 * keeps the returned code in errno_, and then compare results, errno and the Windows last error.
 * Failures that a file cannot easily provoke are injected with pm::FailCall just before the call
 * concerned. The batch tests also run on a fresh thread and in a forked child, because the ring
 * behind ReadBatchAt belongs to a thread and must not be used across processes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "FileFixture.h"
#include "platform/base/CrtIo.h"
#include "platform/base/LastError.h"

namespace {

// Open returns only the descriptor, so the code of the attempt waits in errno_ until the next Open
// overwrites it. Check errno_ before opening anything else.
class CrtIo : public pm::test::FileFixture {
 protected:
  int Open(const std::string& name, int flags, int share = _SH_DENYNO, int permission = _S_IREAD | _S_IWRITE) {
    // Starts as a value that is neither -1 nor a likely descriptor, so the check below proves that
    // a failing _wsopen_s itself stored -1.
    int fd = 12345;
    // Binary is added to every opening. The "text mode" case below therefore passes both
    // translation flags at once.
    errno_ = _wsopen_s(&fd, W(name).c_str(), flags | _O_BINARY, share, permission);
    if (errno_ != 0) {
      EXPECT_EQ(fd, -1);
    }
    return fd;
  }
  errno_t errno_ = 0;
};

// Each failure must show in three places: the returned code, errno and GetLastError.
TEST_F(CrtIo, OpeningFailuresGiveTheRuntimesErrnoAndTheSystemsCode) {
  struct Case {
    const char* what;
    int flags;
    int share;
    errno_t err;
    DWORD code;
  };
  Write("there", "x");
  const Case cases[] = {
      {"missing file", _O_RDONLY, _SH_DENYNO, ENOENT, ERROR_FILE_NOT_FOUND},
      {"exclusive create of an existing file", _O_RDWR | _O_CREAT | _O_EXCL, _SH_DENYNO, EEXIST, ERROR_FILE_EXISTS},
      {"text mode", _O_RDONLY | _O_TEXT, _SH_DENYNO, EINVAL, ERROR_INVALID_PARAMETER},
      {"unknown share flag", _O_RDONLY, 0x77, EINVAL, ERROR_INVALID_PARAMETER},
      {"write and read-write at once", _O_WRONLY | _O_RDWR, _SH_DENYNO, EINVAL, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so a code left by the case before cannot satisfy the check.
    SetLastError(0);
    // The description picks the file: a text containing "missing" opens "absent", the others open
    // "there". Rewording a case can change what it tests.
    Open(std::string(c.what).find("missing") != std::string::npos ? "absent" : "there", c.flags, c.share);
    EXPECT_EQ(errno_, c.err);
    EXPECT_EQ(errno, c.err);
    EXPECT_EQ(GetLastError(), c.code);
  }
  // Without a place for the descriptor the call reports EINVAL by its return value. It bypasses
  // Open, which always passes a valid pointer.
  EXPECT_EQ(_wsopen_s(nullptr, W("there").c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0), EINVAL);
}

TEST_F(CrtIo, ShareFlagsAreChecked) {
  const int first = Open("f", _O_RDWR | _O_CREAT, _SH_DENYWR);
  ASSERT_GE(first, 0);
  EXPECT_GE(Open("f", _O_RDONLY, _SH_DENYNO), 0);
  // Denied by the first descriptor's _SH_DENYWR, although this opening itself denies nothing.
  // Reading alone was let through just above.
  EXPECT_EQ(Open("f", _O_RDWR, _SH_DENYNO), -1);
  EXPECT_EQ(errno_, EACCES);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  ASSERT_EQ(_close(first), 0);
  // The very request refused above succeeds once the denying descriptor is closed, so a denial
  // lasts no longer than its descriptor.
  EXPECT_GE(Open("f", _O_RDWR, _SH_DENYNO), 0);
}

TEST_F(CrtIo, CloseOnlyWhatWasOpenedHere) {
  const int fd = Open("f", _O_RDWR | _O_CREAT);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_close(fd), 0);
  // The number is no longer known after the first close, so the second one is refused with EBADF.
  EXPECT_EQ(_close(fd), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(_close(-1), -1);
}

// The permission argument shapes the file for later openings, while the access flags decide what
// the creating descriptor may do. 0222 covers the write bits of owner, group and others.
TEST_F(CrtIo, NewFileWithoutWritePermissionIsReadOnlyButThisDescriptorWrites) {
  const int fd = Open("ro", _O_RDWR | _O_CREAT, _SH_DENYNO, _S_IREAD);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "data", 4), 4);
  ASSERT_EQ(_close(fd), 0);
  EXPECT_EQ(Read("ro"), "data");
  EXPECT_EQ(Mode("ro") & 0222, 0u);
  EXPECT_EQ(Open("ro", _O_RDWR), -1);
  EXPECT_EQ(errno_, EACCES);
}

TEST_F(CrtIo, AppendFlagWritesAtTheEnd) {
  Write("log", "abc");
  const int fd = Open("log", _O_WRONLY | _O_APPEND);
  ASSERT_GE(fd, 0);
  // The seek succeeds, yet the write lands after "abc": with the append flag the position does not
  // choose where bytes go.
  EXPECT_EQ(_lseeki64(fd, 0, SEEK_SET), 0);
  EXPECT_EQ(_write(fd, "de", 2), 2);
  _close(fd);
  EXPECT_EQ(Read("log"), "abcde");
}

TEST_F(CrtIo, SeekTellAndLengthAre64Bit) {
  const int fd = Open("f", _O_RDWR | _O_CREAT);
  ASSERT_GE(fd, 0);
  // Beyond 2^32 (4294967296), so a position or length cut to 32 bits anywhere on the way would
  // come back changed.
  const long long far = 5'000'000'000LL;
  EXPECT_EQ(_lseeki64(fd, far, SEEK_SET), far);
  EXPECT_EQ(_telli64(fd), far);
  // From 5000000000 this would land at -1, before the start of the file.
  EXPECT_EQ(_lseeki64(fd, -far - 1, SEEK_CUR), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_telli64(fd), far);  // a failed seek leaves the position
  // 7 is none of the three seek origins.
  EXPECT_EQ(_lseeki64(fd, 0, 7), -1);
  EXPECT_EQ(_chsize_s(fd, far + 3), 0);
  EXPECT_EQ(_filelengthi64(fd), far + 3);
  EXPECT_EQ(_chsize_s(fd, 0), 0);
  _close(fd);
}

TEST_F(CrtIo, SizeChange) {
  Write("f", "0123456789");
  const int rw = Open("f", _O_RDWR);
  ASSERT_GE(rw, 0);
  ASSERT_EQ(_lseeki64(rw, 8, SEEK_SET), 8);
  // Cutting the file to 3 bytes leaves the position at 8, now past the end.
  EXPECT_EQ(_chsize_s(rw, 3), 0);
  EXPECT_EQ(_telli64(rw), 8);
  EXPECT_EQ(_chsize_s(rw, 5), 0);
  // Growing from 3 to 5 fills with zero bytes and does not bring back the old "34". The explicit
  // length 5 keeps the string from ending at its first zero.
  EXPECT_EQ(Read("f"), std::string("012\0\0", 5));
  // _chsize_s returns the error code itself, unlike the neighbouring calls, which return -1 and
  // set errno.
  EXPECT_EQ(_chsize_s(rw, -1), EINVAL);

  const int ro = Open("f", _O_RDONLY);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(_chsize_s(ro, 1), EACCES);
  EXPECT_EQ(_filelengthi64(ro), 5);
  EXPECT_EQ(_chsize_s(-1, 1), EBADF);
  _close(ro);
  _close(rw);
}

TEST_F(CrtIo, ReadAndWrite) {
  const int fd = Open("f", _O_RDWR | _O_CREAT);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "hello", 5), 5);
  ASSERT_EQ(_lseeki64(fd, 1, SEEK_SET), 1);
  // Zeroed, so the 4 bytes read are followed by a terminator and can be compared as a string.
  char got[10] = {};
  // Ten bytes are asked for at offset 1 of a 5-byte file, so 4 arrive. The next read stands at the
  // end and gives 0, which is no error.
  EXPECT_EQ(_read(fd, got, 10), 4);
  EXPECT_EQ(std::string(got), "ello");
  EXPECT_EQ(_read(fd, got, 10), 0);
  EXPECT_EQ(_read(-1, got, 1), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(_commit(fd), 0);
  _close(fd);

  const int ro = Open("f", _O_RDONLY);
  EXPECT_EQ(_write(ro, "x", 1), -1);
  EXPECT_EQ(errno, EBADF);
  _close(ro);
}

// One descriptor serves all cases. Each hook is armed for one call, and the name in the table
// selects the call to make.
TEST_F(CrtIo, FaultHooksFailEachCallWithItsCode) {
  const int fd = Open("f", _O_RDWR | _O_CREAT);
  ASSERT_GE(fd, 0);
  struct Case {
    const char* call;
    DWORD code;
    int err;
  };
  const Case cases[] = {
      {"_write", ERROR_DISK_FULL, ENOSPC},      {"_read", ERROR_ACCESS_DENIED, EACCES},
      {"_lseeki64", ERROR_INVALID_HANDLE, EBADF}, {"_telli64", ERROR_INVALID_HANDLE, EBADF},
      {"_filelengthi64", ERROR_INVALID_HANDLE, EBADF}, {"_chsize_s", ERROR_DISK_FULL, ENOSPC},
      {"_commit", ERROR_DISK_FULL, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    pm::FailCall(c.call, 1, c.code);
    char byte = 'x';
    const std::string call = c.call;
    // Starts at 0, so a table name without a matching line below fails the check for -1.
    long long result = 0;
    if (call == "_write") result = _write(fd, &byte, 1);
    if (call == "_read") result = _read(fd, &byte, 1);
    if (call == "_lseeki64") result = _lseeki64(fd, 0, SEEK_SET);
    if (call == "_telli64") result = _telli64(fd);
    if (call == "_filelengthi64") result = _filelengthi64(fd);
    // Brings the returned error code to the -1 that the common check expects.
    if (call == "_chsize_s") result = _chsize_s(fd, 10) == 0 ? 0 : -1;
    if (call == "_commit") result = _commit(fd);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, c.err);
    EXPECT_EQ(GetLastError(), c.code);
  }
  EXPECT_EQ(_filelengthi64(fd), 0);  // nothing reached the file
  _close(fd);

  pm::FailCall("_wsopen_s", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("f", _O_RDONLY), -1);
  EXPECT_EQ(errno_, EACCES);
}

// Byte i of the batch file holds i * 7 mod 251, so every read tells where it came from.
std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // 251 is prime, so 251 neighbouring bytes all differ and the pattern repeats only after that.
  // Offset 36 holds 252 mod 251 = 1. Data from a wrong offset goes unnoticed only if the offset is
  // out by a multiple of 251.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// Runs the batch on a thread of its own: the ring of a thread is made at its first batch,
// and a failed making leaves that thread reading one request after the other.
struct BatchResult {
  bool whole = false;
  int err = 0;  // errno on the reading thread afterwards, 0 before
};

BatchResult BatchOnNewThread(int fd, std::vector<pm::ReadAtRequest>& requests, bool ringRefused) {
  BatchResult result;
  // errno belongs to the thread, so it is cleared and copied inside the lambda. The join must come
  // before the return, because the lambda writes to result and requests by reference.
  std::thread reader([&] {
    if (ringRefused) pm::FailCall("io_uring_queue_init", 1, ERROR_NOT_SUPPORTED);
    errno = 0;
    result.whole = pm::ReadBatchAt(fd, requests);
    result.err = errno;
  });
  reader.join();
  return result;
}

TEST_F(CrtIo, BatchReadsTakeEachRequestFromItsOffset) {
  const std::string bytes = PatternBytes(300000);
  Write("f", bytes);
  const int fd = Open("f", _O_RDONLY);
  ASSERT_GE(fd, 0);
  // An arbitrary position away from 0, to show later that batch reads do not move it.
  ASSERT_EQ(_lseeki64(fd, 17, SEEK_SET), 17);
  for (bool ringRefused : {false, true}) {
    SCOPED_TRACE(ringRefused ? "one by one" : "ring");
    // More requests than one submission takes, scattered, backwards, overlapping.
    std::vector<std::string> buffers(150, std::string(900, '?'));
    std::vector<pm::ReadAtRequest> requests(buffers.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      // Jumps about the file: request 1 starts at 104729, request 2 at 209458, request 3 at 314187
      // - 299000 = 15187. Counts run from 100 to 249, so every request ends before byte 300000 and
      // must come back whole.
      requests[i].offset = static_cast<long long>((i * 104729) % 299000);
      requests[i].buffer = buffers[i].data();
      requests[i].count = static_cast<unsigned int>(100 + i % 800);
    }
    ASSERT_TRUE(BatchOnNewThread(fd, requests, ringRefused).whole);
    for (std::size_t i = 0; i < requests.size(); ++i) {
      ASSERT_EQ(requests[i].done, requests[i].count) << i;
      EXPECT_EQ(buffers[i].substr(0, requests[i].count),
                bytes.substr(static_cast<std::size_t>(requests[i].offset), requests[i].count))
          << i;
    }
    EXPECT_EQ(_telli64(fd), 17);  // the descriptor's position stays

    // A request that meets the end of the file comes back short, without an error.
    std::string tail(100, '?');
    // The first request has only 300000 - 299950 = 50 bytes left to read. Both use the same
    // buffer, so only the counts are compared, not the bytes.
    std::vector<pm::ReadAtRequest> last = {{299950, tail.data(), 100, 0}, {0, tail.data(), 10, 0}};
    const BatchResult cut = BatchOnNewThread(fd, last, ringRefused);
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(cut.err, 0);
    EXPECT_EQ(last[0].done, 50);
    EXPECT_EQ(last[1].done, 10);
  }

  std::vector<pm::ReadAtRequest> bad = {{0, nullptr, 0, 0}};
  char byte = 0;
  bad[0].buffer = &byte;
  bad[0].count = 1;
  EXPECT_FALSE(pm::ReadBatchAt(-1, bad));
  EXPECT_EQ(bad[0].done, -1);
  EXPECT_EQ(errno, EBADF);

  pm::FailCall("ReadBatchAt", 1, ERROR_NOT_READY);
  // Reset, so the -1 checked below must come from this call and not from the one before.
  bad[0].done = 0;
  EXPECT_FALSE(pm::ReadBatchAt(fd, bad));
  EXPECT_EQ(bad[0].done, -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  _close(fd);
}

// A forked child shares the rings of its parent: it reads one by one, and both find
// their bytes.
TEST_F(CrtIo, BatchReadsAfterAForkKeepToTheirOwnProcess) {
  const std::string bytes = PatternBytes(100000);
  Write("f", bytes);
  const int fd = Open("f", _O_RDONLY);
  ASSERT_GE(fd, 0);
  // Reports by its result rather than by test macros, because a failure recorded in the child
  // would stay in the child's memory. The last request ends at 99 * 997 + 300 = 99003, inside the
  // file.
  auto readAll = [&] {
    std::vector<std::string> buffers(100, std::string(300, '?'));
    std::vector<pm::ReadAtRequest> requests(buffers.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
      requests[i] = {static_cast<long long>(i * 997), buffers[i].data(), 300, 0};
    if (!pm::ReadBatchAt(fd, requests)) return false;
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (buffers[i] != bytes.substr(i * 997, 300)) return false;
    return true;
  };
  ASSERT_TRUE(readAll());  // this thread's ring is made
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reads twice, then leaves by _exit, which skips the exit handlers and stream buffers
  // copied from the parent. Its exit code carries the verdict.
  if (child == 0) ::_exit(readAll() && readAll() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent reads again after the child is done, to show that the child's reads did not disturb
  // the parent's ring.
  EXPECT_TRUE(readAll());
  EXPECT_TRUE(readAll());
  _close(fd);
}

TEST_F(CrtIo, SecureStreamOpeningSharesOnlyReading) {
  Write("f", "abc");
  FILE* r1 = nullptr;
  FILE* r2 = nullptr;
  ASSERT_EQ(_wfopen_s(&r1, W("f").c_str(), L"rb"), 0);
  ASSERT_EQ(_wfopen_s(&r2, W("f").c_str(), L"rb"), 0);
  // Deliberately not null, so the check below proves that a failed opening clears the pointer. It
  // must never be used as a stream.
  FILE* w = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(_wfopen_s(&w, W("f").c_str(), L"ab"), EACCES);
  EXPECT_EQ(w, nullptr);
  // Both readers have to go before the r+b opening below, since they deny writing.
  std::fclose(r1);
  std::fclose(r2);

  ASSERT_EQ(_wfopen_s(&w, W("f").c_str(), L"r+b"), 0);
  // A stream open for writing keeps out even a plain reader.
  EXPECT_EQ(_wfopen_s(&r1, W("f").c_str(), L"rb"), EACCES);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  std::fclose(w);

  EXPECT_EQ(_wfopen_s(&r1, W("missing").c_str(), L"rb"), ENOENT);
  EXPECT_EQ(_wfopen_s(nullptr, W("f").c_str(), L"rb"), EINVAL);
  pm::FailCall("_wfopen_s", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(_wfopen_s(&r1, W("f").c_str(), L"rb"), EACCES);
}

TEST_F(CrtIo, StreamSeekAndTellAre64Bit) {
  FILE* f = nullptr;
  ASSERT_EQ(_wfopen_s(&f, W("f").c_str(), L"w+b"), 0);
  const long long far = 6'000'000'000LL;
  EXPECT_EQ(_fseeki64(f, far, SEEK_SET), 0);
  EXPECT_EQ(_ftelli64(f), far);
  // Would land at -1, as in the descriptor test above. A null stream is answered with -1 too.
  EXPECT_EQ(_fseeki64(f, -far - 1, SEEK_CUR), -1);
  EXPECT_EQ(_fseeki64(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(_ftelli64(nullptr), -1);
  std::fclose(f);
}

}  // namespace
