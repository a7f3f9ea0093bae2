/*
 * Checks how the calibration file, two lines with the calibration and the expiration date, is
 * turned into a message for the user, a state and log lines. A test sets the clock where the date
 * matters, writes the file through the fixture and calls CalibChecker::Check(). An empty message
 * means there is nothing to report, so the state is needed to tell a valid calibration from an
 * absent file. The checker is used through static calls, and its state and dates are read after
 * the check that set them.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/TempDir.h"
#include "core/CalibFixture.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

TEST_F(CalibCheckerTest, ExpiresAtMidnightOfItsDay) {
  // The times are UTC while the day changes at local midnight. 23:00 on 14 January is already the
  // 15th, one hour ahead; 22:00 on 30 June is already 1 July, two hours ahead in summer. The
  // expiration day itself no longer counts as valid: 22:59:59 passes, one second later does not.
  struct Case {
    const char* what;
    std::uint64_t now;  // UTC
    const char* info;
    const wchar_t* expected;
  } cases[] = {
      {"expires today, at local midnight", Utc(2025, 1, 14, 23, 0, 0), "2024-1-15\n2025-1-15\n",
       L"Calibration is out of date"},
      {"expires today, at noon", Utc(2025, 1, 15, 11, 0, 0), "2024-1-15\n2025-1-15\n", L"Calibration is out of date"},
      {"expired yesterday", Utc(2025, 1, 15, 11, 0, 0), "2024-1-15\n2025-1-14\n", L"Calibration is out of date"},
      {"expires tomorrow", Utc(2025, 1, 15, 11, 0, 0), "2024-1-15\n2025-1-16\n", L""},
      {"last second before the day", Utc(2025, 1, 14, 22, 59, 59), "2024-1-15\n2025-1-15\n", L""},
      {"summer midnight", Utc(2024, 6, 30, 22, 0, 0), "2023-07-01\n2024-07-01\n", L"Calibration is out of date"},
      {"summer, an hour before", Utc(2024, 6, 30, 21, 0, 0), "2023-07-01\n2024-07-01\n", L""},
      {"leading zeros, blanks and trailing text", Utc(2025, 1, 15, 11, 0, 0),
       "  2024-03-05 calibrated by lab\r\n 2025 - 01 - 016 until\r\n", L""},
  };
  for (const auto& c : cases) {
    clock_.SetUtcFileTime(c.now);
    WriteInfo(c.info);
    EXPECT_EQ(CalibChecker::Check(), c.expected) << c.what;
    // kCompared says that both dates were read and compared, not how it came out. Valid and
    // expired calibrations share it, and the message makes the difference.
    EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kCompared) << c.what;
  }
  // The dates of the last case.
  EXPECT_EQ(CalibChecker::GetCalibrationDate().year, 2024);
  EXPECT_EQ(CalibChecker::GetCalibrationDate().month, 3);
  EXPECT_EQ(CalibChecker::GetCalibrationDate().day, 5);
  EXPECT_EQ(CalibChecker::GetExpirationDate().year, 2025);
  EXPECT_EQ(CalibChecker::GetExpirationDate().month, 1);
  // "016" is read as decimal 16; taken as octal it would be 14.
  EXPECT_EQ(CalibChecker::GetExpirationDate().day, 16);
}

TEST_F(CalibCheckerTest, LogsEveryStep) {
  clock_.SetUtcFileTime(Utc(2025, 1, 15, 11, 0, 0));
  WriteInfo("2024-3-15\n2026-3-15\n");
  EXPECT_EQ(CalibChecker::Check(), L"");
  const std::string log = Log();
  const std::string path = dir_.File("calibration.txt");
  // Each element is a std::string so that the braced list has a single type. The lines are
  // searched one by one, so their order in the log is not checked.
  for (const std::string& line : {"Calibchecker: path = " + path + "\r\n", std::string("Calibchecker: calibration date = 2024-3-15\r\n"),
                                 std::string("Calibchecker: expiration date = 2026-3-15\r\n"),
                                 std::string("Calibchecker: : calibration is valid\r\n")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
  }
}

TEST_F(CalibCheckerTest, BadContentGivesItsMessage) {
  clock_.SetUtcFileTime(Utc(2025, 1, 15, 11, 0, 0));
  // Two kinds of failure. Three numbers that make no usable date, such as 30 February, month 13 or
  // the year 1600, give "Unvalid date". A missing line or part, a letter, dots as separators or
  // 65536, one more than 16 bits hold, give "bad format".
  struct Case {
    const char* info;
    const wchar_t* expected;
  } cases[] = {
      {"2023-2-28\n2024-2-30\n", L"Error while checkig calibration info:\nUnvalid date"},
      {"2023-2-28\n2024-13-1\n", L"Error while checkig calibration info:\nUnvalid date"},
      {"2023-2-28\n1600-1-1\n", L"Error while checkig calibration info:\nUnvalid date"},
      {"2024-3-15\n", L"Error while checkig calibration info:\nbad format"},
      {"2024-3-15", L"Error while checkig calibration info:\nbad format"},
      {"", L"Error while checkig calibration info:\nbad format"},
      {"2024-3-15\n2025-3\n", L"Error while checkig calibration info:\nbad format"},
      {"2024-3-15\n2025-3-x\n", L"Error while checkig calibration info:\nbad format"},
      {"2024-3-15\n2025-3-65536\n", L"Error while checkig calibration info:\nbad format"},
      {"15.3.2024\n15.3.2025\n", L"Error while checkig calibration info:\nbad format"},
  };
  for (const auto& c : cases) {
    WriteInfo(c.info);
    // An error left over from an earlier call is no reason of a bad file.
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CalibChecker::Check(), c.expected) << c.info;
    // Both kinds end in the same state, so the text alone tells them apart.
    EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kCheckError) << c.info;
  }
  // The log is searched after the loop and holds the lines of the whole series, one sample for
  // each kind.
  EXPECT_NE(Log().find("Calibchecker: failed (bad format)"), std::string::npos);
  EXPECT_NE(Log().find("Calibchecker: unvalid date"), std::string::npos);
}

TEST_F(CalibCheckerTest, AReadFailureGivesTheSystemText) {
  // The content is well formed, so the message can come from nothing but the failing fread. No
  // clock is set because the dates are never compared.
  WriteInfo("2024-3-15\n2025-3-15\n");
  pm::FaultScope faults;
  pm::FailCall("fread", 1, ERROR_NOT_READY);
  const CString expected = CString(L"Error while checkig calibration info:\n") + GetWinErrorMessage(ERROR_NOT_READY);
  EXPECT_EQ(CalibChecker::Check(), expected);
  // Without a system text the expected message would be just its first line, and the comparison
  // above would prove little.
  EXPECT_GT(GetWinErrorMessage(ERROR_NOT_READY).GetLength(), 0);
}

TEST_F(CalibCheckerTest, NoFileIsNoMessage) {
  // Has to be asked before the first Check() of this test, which replaces the state.
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kNotChecked);
  EXPECT_EQ(CalibChecker::Check(), L"");
  // The message is empty, just as for a valid calibration; a caller who must know the difference
  // has to ask for the state. The dates stay zero.
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kNoInfoFile);
  EXPECT_EQ(CalibChecker::GetCalibrationDate().day, 0);
  EXPECT_EQ(CalibChecker::GetExpirationDate().year, 0);
  EXPECT_NE(Log().find("Calibchecker: file doesn't exist"), std::string::npos);
}

TEST_F(CalibCheckerTest, ALockedFileGivesTheOpeningError) {
  WriteInfo("2024-3-15\n2025-3-15\n");
  const std::wstring path = dir_.WFile(L"calibration.txt");
  // Share mode 0 refuses any further opening while the handle is open, so the checker meets
  // ERROR_SHARING_VIOLATION although the file exists and is well formed.
  HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const CString result = CalibChecker::Check();
  // Released before the expectations, as the result is already stored and the lock would otherwise
  // hinder the removal of the temporary directory.
  CloseHandle(lock);
  const CString head = L"Error while opening calibration info:\n";
  EXPECT_EQ(result.Left(head.GetLength()), head);
  EXPECT_EQ(result, head + GetWinErrorMessage(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(CalibChecker::GetState(), CalibChecker::kCheckError);
  // The search stops at the opening bracket, so the details logged behind it are left open.
  EXPECT_NE(Log().find("Calibchecker: error while opening calibration info ("), std::string::npos);
}

}  // namespace
