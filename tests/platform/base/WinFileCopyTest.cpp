/*
 * Runs CopyFileExW and CopyFileW on real files in a test folder and checks the result, the
 * last-error code and what is left on disc. A test builds source and target through the fixture,
 * makes the call and then looks at the target. Progress is watched through a routine that gets its
 * state back through the data pointer; Recorder logs what it is told and can answer with cancel,
 * stop or quiet at a chosen call. Later tests cancel from a second thread or arm failure hooks,
 * which are reset before they are armed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "FileFixture.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFileCopy.h"

namespace {

class WinFileCopy : public pm::test::FileFixture {};

// 4 MiB, 4194304 bytes. It has to match the step at which the copy reports progress, because the
// expected call counts and the size of a stopped copy are worked out from it.
constexpr std::uint64_t kChunk = std::uint64_t{4} << 20;

struct Call {
  std::int64_t total;
  std::int64_t done;
  DWORD reason;
};

// Records every call and answers with a scripted reply at one call; can set the
// cancel flag at one call, as another thread would.
struct Recorder {
  std::vector<Call> calls;
  // SIZE_MAX is never reached as an index, so by default no call gets the scripted reply or sets
  // the flag.
  std::size_t replyAt = SIZE_MAX;
  DWORD reply = PROGRESS_CONTINUE;
  std::size_t cancelAt = SIZE_MAX;
  // Not owned, and Routine writes through it unchecked, so it must be set whenever cancelAt is.
  BOOL* cancel = nullptr;

  // Static so that it can be passed as a plain function pointer; the Recorder comes back through
  // data. The stream figures must equal the file totals because one stream, number 1, is copied.
  static DWORD Routine(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER streamSize, LARGE_INTEGER streamDone,
                       DWORD stream, DWORD reason, HANDLE, HANDLE, void* data) {
    auto* r = static_cast<Recorder*>(data);
    EXPECT_EQ(streamSize.QuadPart, total.QuadPart);
    EXPECT_EQ(streamDone.QuadPart, done.QuadPart);
    EXPECT_EQ(stream, 1u);
    r->calls.push_back({total.QuadPart, done.QuadPart, reason});
    // Taken after the push, so indexes start at 0: 0 is the report at the start and 1 the first
    // finished chunk.
    const std::size_t index = r->calls.size() - 1;
    if (index == r->cancelAt) *r->cancel = TRUE;
    return index == r->replyAt ? r->reply : PROGRESS_CONTINUE;
  }
};

// Each byte is 221 or 222 above the one before it, modulo 256 (0, 221, 187, ...), so a dropped or
// doubled byte shows in the comparison.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
  return s;
}

TEST_F(WinFileCopy, CopiesDataTimesAndReadOnlyStateWithProgressPerChunk) {
  // 8388731 bytes: two full chunks and a short one, so the reports after the first stand at
  // 4194304, 8388608 and 8388731.
  const std::size_t size = 2 * kChunk + 123;
  const std::string content = Pattern(size);
  Write("src", content);
  // Set after the content is written, since writing moves the modification time on.
  const timespec times[2] = {{1588766400, 0}, {1588766400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, P("src").c_str(), times, 0), 0);
  MakeReadOnly("src");

  Recorder r;
  ASSERT_TRUE(CopyFileExW(W("src").c_str(), W("dst").c_str(), Recorder::Routine, &r, nullptr, 0));
  EXPECT_EQ(Read("dst"), content);
  struct stat st;
  ASSERT_EQ(::stat(P("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1588766400);
  EXPECT_EQ(GetFileAttributesW(W("dst").c_str()), FILE_ATTRIBUTE_READONLY);

  const std::int64_t total = static_cast<std::int64_t>(size);
  const std::int64_t chunk = static_cast<std::int64_t>(kChunk);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].reason, CALLBACK_STREAM_SWITCH);
  EXPECT_EQ(r.calls[0].done, 0);
  const std::int64_t expectedDone[] = {chunk, 2 * chunk, total};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.calls[i + 1].reason, CALLBACK_CHUNK_FINISHED);
    EXPECT_EQ(r.calls[i + 1].done, expectedDone[i]);
  }
  for (const Call& c : r.calls) EXPECT_EQ(c.total, total);
}

TEST_F(WinFileCopy, EmptyFileGetsOneReport) {
  Write("src", "");
  Recorder r;
  ASSERT_TRUE(CopyFileExW(W("src").c_str(), W("dst").c_str(), Recorder::Routine, &r, nullptr, 0));
  EXPECT_TRUE(Exists("dst"));
  EXPECT_EQ(Read("dst"), "");
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].reason, CALLBACK_STREAM_SWITCH);
  EXPECT_EQ(r.calls[0].total, 0);
}

TEST_F(WinFileCopy, ExistingTargetRefusedOrOverwritten) {
  Write("src", "new content");
  Write("dst", "old");
  EXPECT_FALSE(CopyFileExW(W("src").c_str(), W("dst").c_str(), nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read("dst"), "old");
  EXPECT_FALSE(CopyFileW(W("src").c_str(), W("dst").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(CopyFileW(W("src").c_str(), W("dst").c_str(), FALSE));
  EXPECT_EQ(Read("dst"), "new content");
}

TEST_F(WinFileCopy, FailuresGiveTheWindowsCodesAndLeaveNoTarget) {
  Write("src", "x");
  Write("ro", "keep");
  MakeReadOnly("ro");
  MakeDir("dir");
  struct Case {
    std::string from;
    std::string to;
    DWORD error;
  };
  // A missing folder on either side gives the path code, a missing source file the file code. In
  // the last row, truncating the target would empty the source, which the check of src after the
  // loop would show.
  const Case cases[] = {
      {"missing", "out1", ERROR_FILE_NOT_FOUND},
      {"nofolder/x", "out2", ERROR_PATH_NOT_FOUND},
      {"src", "nofolder/out3", ERROR_PATH_NOT_FOUND},
      {"dir", "out4", ERROR_ACCESS_DENIED},
      {"src", "dir", ERROR_ACCESS_DENIED},
      {"src", "ro", ERROR_ACCESS_DENIED},
      {"src", "src", ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CopyFileExW(W(c.from).c_str(), W(c.to).c_str(), nullptr, nullptr, nullptr, 0)) << c.from;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  for (const char* out : {"out1", "out2", "out4"}) EXPECT_FALSE(Exists(out));
  EXPECT_EQ(Read("src"), "x");
  EXPECT_EQ(Read("ro"), "keep");
}

struct StopCase {
  const char* label;
  DWORD reply;         // the routine's answer at its second call (after the first chunk)
  bool viaCancelFlag;  // set the cancel flag at that call instead
  bool succeeds;
  bool targetKept;
  std::size_t calls;
};

// The source is three chunks, so an undisturbed copy makes 1 + 3 = 4 calls. A reply at index 1
// ends the calls at 2, but with PROGRESS_QUIET the copy itself still runs to its end.
TEST_F(WinFileCopy, CancelStopAndQuietAnswers) {
  const std::string content = Pattern(3 * kChunk);
  Write("src", content);
  const StopCase cases[] = {
      {"cancel", PROGRESS_CANCEL, false, false, false, 2},
      {"cancel flag", PROGRESS_CONTINUE, true, false, false, 2},
      {"stop", PROGRESS_STOP, false, false, true, 2},
      {"quiet", PROGRESS_QUIET, false, true, true, 2},
      {"continue", PROGRESS_CONTINUE, false, true, true, 4},
  };
  for (const StopCase& c : cases) {
    ::unlink(P("dst").c_str());
    BOOL cancel = FALSE;
    Recorder r;
    if (c.viaCancelFlag) {
      r.cancelAt = 1;
      r.cancel = &cancel;
    } else {
      r.replyAt = 1;
      r.reply = c.reply;
    }
    // Clears the code of the row before, which could otherwise pass for this row's.
    SetLastError(0);
    EXPECT_EQ(CopyFileExW(W("src").c_str(), W("dst").c_str(), Recorder::Routine, &r, &cancel, 0) != FALSE,
              c.succeeds)
        << c.label;
    EXPECT_EQ(Exists("dst"), c.targetKept) << c.label;
    EXPECT_EQ(r.calls.size(), c.calls) << c.label;
    if (c.succeeds) {
      EXPECT_EQ(Read("dst"), content) << c.label;
    } else {
      EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED) << c.label;
      // Cancel removes the target, while stop leaves what was written, here the one chunk reported
      // before the reply.
      if (c.targetKept) {
        EXPECT_EQ(Read("dst").size(), kChunk) << c.label;  // the partial copy
      }
    }
  }
}

TEST_F(WinFileCopy, CancelFlagSetBeforeTheCopyRemovesAnOverwrittenTarget) {
  Write("src", "new");
  Write("dst", "old");
  BOOL cancel = TRUE;
  // Unlike a refused copy, a cancelled one does not keep the old target: its content is lost.
  EXPECT_FALSE(CopyFileExW(W("src").c_str(), W("dst").c_str(), nullptr, nullptr, &cancel, 0));
  EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
  EXPECT_FALSE(Exists("dst"));
}

TEST_F(WinFileCopy, CancelFromAnotherThreadEndsALongCopy) {
  // Large enough for many chunks; the copy must end early, with no target left.
  const std::size_t size = 64 * kChunk;
  Write("src", "");
  ASSERT_EQ(::truncate(P("src").c_str(), static_cast<off_t>(size)), 0);
  BOOL cancel = FALSE;
  std::atomic<int> chunks{0};
  struct Shared {
    std::atomic<int>* chunks;
  } shared{&chunks};
  // Captures nothing, so it converts to a function pointer; the counter therefore travels in
  // Shared.
  auto routine = [](LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD reason, HANDLE, HANDLE,
                    void* data) -> DWORD {
    auto* s = static_cast<Shared*>(data);
    if (reason == CALLBACK_CHUNK_FINISHED) {
      ++*s->chunks;
      // Give the cancelling thread time to act, as a slow medium would.
      while (s->chunks->load() == 1) std::this_thread::yield();
    }
    return PROGRESS_CONTINUE;
  };
  // Handshake: the routine raises chunks from 0 to 1 and waits there, this thread sets the flag,
  // then stores 2. The flag is set before the release, so the copy can find it as soon as it
  // resumes.
  std::thread canceller([&] {
    while (chunks.load() == 0) std::this_thread::yield();
    std::atomic_ref<BOOL>(cancel).store(TRUE);
    chunks.store(2);  // release the copy
  });
  const BOOL ok = CopyFileExW(W("src").c_str(), W("dst").c_str(), routine, &shared, &cancel, 0);
  canceller.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), ERROR_REQUEST_ABORTED);
  EXPECT_FALSE(Exists("dst"));
  EXPECT_LT(chunks.load(), 64);
}

TEST_F(WinFileCopy, HooksFailTheCopyBeforeAnythingIsWritten) {
  Write("src", "x");
  for (const char* call : {"CopyFileExW", "CopyFileW"}) {
    pm::ResetFaults();
    pm::FailCall(call, 1, ERROR_DISK_FULL);
    const bool ok = std::string(call) == "CopyFileW"
                        ? CopyFileW(W("src").c_str(), W("dst").c_str(), FALSE) != FALSE
                        : CopyFileExW(W("src").c_str(), W("dst").c_str(), nullptr, nullptr, nullptr, 0) != FALSE;
    EXPECT_FALSE(ok) << call;
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << call;
    EXPECT_FALSE(Exists("dst")) << call;
  }
}

// The instant a crash in the middle of a copy leaves: the target is made, its data not
// yet in. A copy failed there leaves no target behind.
TEST_F(WinFileCopy, TheDataStepHasAHookOfItsOwn) {
  Write("src", "x");
  pm::ResetFaults();
  pm::FailCall("CopyFileData", 1, ERROR_DISK_FULL);
  EXPECT_FALSE(CopyFileW(W("src").c_str(), W("dst").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_FALSE(Exists("dst"));
  EXPECT_EQ(pm::CountedCalls("CopyFileW"), 1u);
  // The fault was for the first data step only, so the retry works; with TRUE it would also fail
  // if the first try had left a target.
  EXPECT_TRUE(CopyFileW(W("src").c_str(), W("dst").c_str(), TRUE));
  EXPECT_EQ(Read("dst"), "x");
}

TEST_F(WinFileCopy, TargetHeldOpenByUsIsASharingViolation) {
  Write("src", "new");
  Write("dst", "old");
  // Shares reading only, so the copy must be refused before it truncates dst.
  pm::test::FileHandle reader(pm::test::Open(W("dst"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_FALSE(CopyFileW(W("src").c_str(), W("dst").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Read("dst"), "old");
}

}  // namespace
