// What the program asks of the login manager, checked against the fake one: the sleep
// inhibitor behind SetThreadExecutionState, the session end and power-off behind
// ExitWindowsEx, and what the failures leave in the log.

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/LastError.h"
#include "platform/system/ExecutionState.h"
#include "platform/system/FakeLoginManager.h"
#include "platform/system/SystemPower.h"
#include "common/PlatformLogCapture.h"

namespace {

class LoginManagerUsers : public ::testing::Test {
 protected:
  void TearDown() override { pm::ResetExecutionState(); }

  std::shared_ptr<pm::FakeLoginManager> fake_ = std::make_shared<pm::FakeLoginManager>();
  pm::LoginManagerScope scope_{fake_};
};

TEST_F(LoginManagerUsers, ExecutionStateHoldsOneSleepInhibitorUntilReleased) {
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED), ES_CONTINUOUS);
  ASSERT_EQ(fake_->Inhibits().size(), 1u);
  EXPECT_EQ(fake_->Inhibits()[0].what, "sleep:idle");
  EXPECT_EQ(fake_->HeldInhibitors("block"), 1);

  // Asking again keeps the one lock; a call without ES_CONTINUOUS changes nothing.
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED),
            ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED);
  EXPECT_EQ(SetThreadExecutionState(ES_DISPLAY_REQUIRED), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  EXPECT_EQ(fake_->Inhibits().size(), 1u);
  EXPECT_EQ(fake_->HeldInhibitors("block"), 1);

  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  EXPECT_EQ(fake_->HeldInhibitors("block"), 0);
}

TEST_F(LoginManagerUsers, ExecutionStateFailsAndLogsWithoutTheManager) {
  pm::test::PlatformLogCapture log;
  fake_->SetFailing(true);
  SetLastError(0);
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED), 0u);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_TRUE(log.Holds(L"SetThreadExecutionState"));
  // The failed call kept the old state: once the manager answers, the lock is taken.
  fake_->SetFailing(false);
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS);
  EXPECT_EQ(fake_->HeldInhibitors("block"), 1);
}

TEST_F(LoginManagerUsers, ExitWindowsReachesTheMatchingLogindCall) {
  struct Case {
    UINT flags;
    int terminate, powerOff, reboot;
  } cases[] = {
      {EWX_LOGOFF | EWX_FORCE, 1, 0, 0},
      {EWX_SHUTDOWN, 0, 1, 0},
      {EWX_POWEROFF | EWX_FORCE, 0, 1, 0},
      {EWX_REBOOT, 0, 0, 1},
  };
  for (const Case& c : cases) {
    auto fake = std::make_shared<pm::FakeLoginManager>();
    pm::LoginManagerScope scope(fake);
    EXPECT_TRUE(ExitWindowsEx(c.flags, 0)) << c.flags;
    EXPECT_EQ(fake->TerminateCalls(), c.terminate) << c.flags;
    EXPECT_EQ(fake->PowerOffCalls(), c.powerOff) << c.flags;
    EXPECT_EQ(fake->RebootCalls(), c.reboot) << c.flags;
  }
  EXPECT_TRUE(pm::RequestSystemPowerOff(true));
  EXPECT_TRUE(pm::RequestSystemPowerOff(false));
  EXPECT_EQ(fake_->RebootCalls(), 1);
  EXPECT_EQ(fake_->PowerOffCalls(), 1);

  fake_->SetFailing(true);
  SetLastError(0);
  EXPECT_FALSE(ExitWindowsEx(EWX_POWEROFF, 0));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_FALSE(pm::RequestSystemPowerOff(true));
}

}  // namespace
