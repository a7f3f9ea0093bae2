// The single-instance lock in a test's own runtime folder: one holder at a time, released
// with the holder, never passed on to a started program, and the restart after release.

#include "platform/system/InstanceLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/TempDir.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { pm::SetInstanceLockFolder(dir_.path()); }
  void TearDown() override { pm::SetInstanceLockFolder(""); }
  pm::test::TempDir dir_;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
  EXPECT_EQ(pm::InstanceLock::PathFor("M7100_RUNNING"), dir_.File("pm-M7100_RUNNING.lock"));
  pm::InstanceLock first;
  ASSERT_TRUE(first.Acquire());
  {
    pm::InstanceLock second;
    SetLastError(0);
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(second.IsHeld());
    // Another name is another lock.
    EXPECT_TRUE(second.Acquire("OTHER"));
  }
  first.Release();
  pm::InstanceLock third;
  EXPECT_TRUE(third.Acquire());
}

TEST_F(InstanceLockTest, APlantedLinkIsNotFollowed) {
  const std::string target = dir_.File("elsewhere");
  ASSERT_EQ(::symlink(target.c_str(), pm::InstanceLock::PathFor("M7100_RUNNING").c_str()), 0);
  pm::InstanceLock lock;
  EXPECT_FALSE(lock.Acquire());
  EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(InstanceLockTest, AProgramStartedMeanwhileDoesNotKeepTheLock) {
  pm::InstanceLock lock;
  ASSERT_TRUE(lock.Acquire());
  HANDLE sleeper = pm::StartProcess({"sleep", "5"}, true);
  ASSERT_NE(sleeper, nullptr);
  lock.Release();
  pm::InstanceLock next;
  EXPECT_TRUE(next.Acquire());  // the sleeper, still running, holds nothing
  TerminateProcess(sleeper, 1);
  WaitForSingleObject(sleeper, INFINITE);
  CloseHandle(sleeper);
}

TEST_F(InstanceLockTest, TheRestartStartsOnlyOnceTheLockIsFree) {
  pm::InstanceLock lock;
  ASSERT_TRUE(lock.Acquire());
  // The started program records whether it could take the lock itself, like a new instance.
  const std::string out = dir_.File("started");
  // Written aside and renamed, so the wait below never reads a file the shell has only opened.
  const std::string script =
      "flock -n '" + pm::InstanceLock::PathFor("M7100_RUNNING") + "' -c 'pwd > " + out + ".part && mv " + out + ".part " + out + "'";
  ASSERT_TRUE(pm::StartAfterRelease(lock, {"/bin/sh", "-c", script}));
  EXPECT_FALSE(lock.IsHeld());
  for (int i = 0; i < 6000 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(pm::test::ReadFileBytes(out), "/\n");  // in the root folder, with the lock
}

}  // namespace
