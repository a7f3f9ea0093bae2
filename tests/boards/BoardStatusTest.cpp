/*
 * Drives a BoardStatus by hand through errors, real-time changes, channel states, cycle states and
 * a reset, then compares its getters and the lines it left in the main log. The tests that read
 * the log create the MainLogCapture before the status, so that everything from Init on is caught.
 * TakeChanged reads the change flag and clears it, so a test calls it once to start clean before
 * it asks whether a later step counts as a change.
 */
#include "boards/BoardStatus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/MainLogCapture.h"

namespace {

using pm::test::MainLogCapture;

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(BoardStatus, FirstErrorStaysUntilOkAndIsLoggedOnce) {
  MainLogCapture log;
  BoardStatus status;
  status.Init(3);
  EXPECT_TRUE(status.TakeChanged());
  status.SetError(5, 0, CString(L"first"));
  EXPECT_TRUE(status.TakeChanged());
  // The first error is still standing, so this one changes neither code nor text and raises no
  // change flag. Only after SetOk does the same call get through, which is why its log line is
  // counted once and not twice.
  status.SetError(7, 1, CString(L"second"));
  EXPECT_FALSE(status.TakeChanged());
  EXPECT_EQ(status.GetError(), 5);
  EXPECT_EQ(status.GetErrorText(), CString(L"first"));
  status.SetOk();
  status.SetError(7, 1, CString(L"second"));
  EXPECT_EQ(status.GetError(), 7);
  EXPECT_EQ(status.GetErrorFlagArgument(), 1);
  const auto lines = log.Lines();
  EXPECT_EQ(Count(lines, "Board_3: error (5)"), 1);
  EXPECT_EQ(Count(lines, "Board_3: error (7)"), 1);
  EXPECT_EQ(Count(lines, "Board_3: ok"), 1);
}

TEST(BoardStatus, RealTimeIsLoggedOnlyOnChange) {
  MainLogCapture log;
  BoardStatus status;
  status.Init(0);
  status.SetRealTime(true);
  status.SetRealTime(true);
  status.SetRealTime(false);
  status.SetRealTime(false);
  const auto lines = log.Lines();
  EXPECT_EQ(Count(lines, "Board_0: error nonRT"), 1);
  EXPECT_EQ(Count(lines, "Board_0: RT"), 1);
}

TEST(BoardStatus, ChannelStatesAreLoggedAndCollected) {
  MainLogCapture log;
  BoardStatus status;
  status.Init(1);
  status.SetIcpError(2, true);
  status.SetAcOverload(3, true);
  status.SetDcOverload(0, true);
  status.SetDcOverload(0, false);
  status.SetIcpError(9, true);  // no such channel
  EXPECT_TRUE(status.AnyIcpError());
  EXPECT_TRUE(status.AnyAcOverload());
  EXPECT_FALSE(status.AnyDcOverload());
  const auto lines = log.Lines();
  EXPECT_EQ(Count(lines, "Board_1: icp err 2"), 1);
  EXPECT_EQ(Count(lines, "Board_1: overload ac 3"), 1);
  EXPECT_EQ(Count(lines, "Board_1: overload dc 0"), 1);
  EXPECT_EQ(Count(lines, "Board_1: overload dc ok 0"), 1);
}

TEST(BoardStatus, CycleStates) {
  BoardStatus status;
  status.Init(0);
  EXPECT_EQ(status.GetProgress().state, BoardStatus::kMeasuring);

  status.BeginCycle();
  EXPECT_EQ(status.GetProgress().state, BoardStatus::kConnecting);
  EXPECT_TRUE(status.IsCycleStarted());

  status.StartWaiting(50);
  status.StartWaiting(80);  // already waiting: the time stays
  // 50 - 20 leaves 30; had the second StartWaiting replaced the time, 60 would remain.
  status.CountDown(20);
  EXPECT_EQ(status.GetProgress().state, BoardStatus::kWaiting);
  EXPECT_EQ(status.GetProgress().remaining, 30);

  status.SetFinishing(1000);
  // The first call fixes the initial value at 1000. A larger value does not raise the current one,
  // a smaller one (300) lowers it.
  status.SetFinishing(1200);
  EXPECT_EQ(status.GetProgress().current, 1000);
  status.SetFinishing(300);
  EXPECT_EQ(status.GetProgress().current, 300);
  EXPECT_EQ(status.GetProgress().initial, 1000);

  status.SetTerminated();
  // Clears the flag raised so far, so that the check below sees only the two calls made after
  // termination; both must leave state and remaining time (30) alone.
  status.TakeChanged();
  status.CountDown(10);
  status.SetMeasuring();
  EXPECT_FALSE(status.TakeChanged());
  EXPECT_EQ(status.GetProgress().state, BoardStatus::kTerminated);
  EXPECT_EQ(status.GetProgress().remaining, 30);
}

TEST(BoardStatus, ModuleFlagsAndResets) {
  BoardStatus status;
  status.Init(2);
  status.SetRetriggerWait(true, 1234);
  status.SetRetriggerWait(false, 99);  // the value is kept only while the flag is set
  EXPECT_EQ(status.GetRetriggerValue(), 1234);
  status.SetFlagBit(true);
  EXPECT_EQ(status.GetFlags(), 1u);
  status.TakeChanged();
  status.SetSavedCount(17);
  EXPECT_FALSE(status.TakeChanged());
  EXPECT_EQ(status.GetSavedCount(), 17);
  status.SetError(4, 0, CString());
  status.SetDataFinished();

  status.ResetDefaults();
  EXPECT_FALSE(status.IsInitialised());
  EXPECT_EQ(status.GetError(), 0);
  EXPECT_FALSE(status.IsDataFinished());
  EXPECT_EQ(status.GetSavedCount(), 0);
  EXPECT_EQ(status.GetFlags(), 0u);
  EXPECT_EQ(status.GetName(), CString(L"Board_2"));
}

}  // namespace
