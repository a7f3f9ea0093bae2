#pragma once
// A data folder with a calibration info file, a log and a manual clock, for the tests of
// the calibration check and of its date texts.

#include <gtest/gtest.h>

#include <string>

#include "common/TempDir.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Logger.h"
#include "platform/base/Clock.h"
#include "platform/base/WinTime.h"

namespace {

// A UTC instant as the clock counts it. The tests run in Europe/Berlin: local time is
// UTC + 1 hour in winter and UTC + 2 hours in summer.
std::uint64_t Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME st;
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  FILETIME t;
  EXPECT_TRUE(SystemTimeToFileTime(&st, &t));
  return pm::FileTimeValue(t);
}

class CalibCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLog.Open(CString(dir_.WFile(L"calib.log").c_str()), 100000, 2);
    CalibChecker::SetDataFolder(dir_.wpath());
  }
  void TearDown() override {
    MainLog.Open(CString(), 1, 1);
    CalibChecker::SetDataFolder(std::wstring());
  }

  void WriteInfo(const std::string& text) { pm::test::WriteFileBytes(dir_.File("calibration.txt"), text); }
  std::string Log() const { return pm::test::ReadFileBytes(dir_.File("calib_(1).log")); }

  pm::test::TempDir dir_;
  pm::ManualClock clock_;
  pm::ClockScope clockScope_{clock_};
};

}  // namespace
