// The file handle guard: closing once, reporting a close that failed, closing on scope exit
// and when another handle is attached.

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "core/fs/FileHandle.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/WinFile.h"

namespace {

HANDLE Open(const pm::test::TempDir& dir, const wchar_t* name) {
  return CreateFileW(dir.WFile(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

TEST(FileHandle, ClosesOnceAndReportsFailedCloses) {
  pm::test::TempDir dir;
  pm::FaultScope faults;
  struct Case {
    const char* what;
    bool open;
    bool failClose;
    bool wantFailed;
  };
  const Case cases[] = {
      {"open handle closes", true, false, false},
      {"close refused by the system", true, true, true},
      {"nothing held", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m7100::FileHandle file;
    if (c.open) {
      file.Attach(Open(dir, L"a.bin"));
      ASSERT_TRUE(file.IsValid());
    }
    if (c.failClose) pm::FailCall("CloseHandle", 1, ERROR_ACCESS_DENIED);
    pm::StartCountingCalls();
    EXPECT_EQ(file.CloseFailed(), c.wantFailed);
    EXPECT_EQ(pm::CountedCalls("CloseHandle"), c.open ? 1u : 0u);
    EXPECT_FALSE(file.IsValid());
    // A second close has nothing left to close.
    EXPECT_EQ(file.Close(), FALSE);
    EXPECT_EQ(pm::CountedCalls("CloseHandle"), c.open ? 1u : 0u);
    pm::ResetFaults();
  }
}

TEST(FileHandle, ScopeExitAndAttachCloseTheHeldHandle) {
  pm::test::TempDir dir;
  pm::FaultScope faults;
  pm::StartCountingCalls();
  {
    m7100::FileHandle file(Open(dir, L"a.bin"));
    file.Attach(Open(dir, L"b.bin"));
    EXPECT_EQ(pm::CountedCalls("CloseHandle"), 1u);
  }
  EXPECT_EQ(pm::CountedCalls("CloseHandle"), 2u);
  // A guard of a freshly opened file closes it cleanly.
  HANDLE again = Open(dir, L"a.bin");
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  m7100::FileHandle guard(again);
  EXPECT_FALSE(guard.CloseFailed());
}

}  // namespace
