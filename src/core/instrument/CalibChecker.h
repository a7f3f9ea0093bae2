#pragma once
// The calibration due date of the instrument. The text file "calibration.txt" of the
// data folder holds the calibration date on its first line and the date until which the
// calibration is valid on its second, each as year-month-day (such as 2024-3-15). The
// check compares the second date with the local date and gives the message the user
// sees at start-up; it blocks nothing.
//
// The result of the last check (state and dates) is held once for the process. Check
// belongs to the user-interface thread; the getters may be called from any thread.

#include <cstdint>
#include <string>

#include "core/text/TranslatedTexts.h"
#include "platform/base/CString.h"

class CalibChecker {
 public:
  enum State : int {
    kNotChecked = 0,
    kNoInfoFile = 1,
    kCheckError = 2,  // also while a check runs
    kCompared = 3,    // the expiration date was compared with today
  };

  struct Date {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
  };

  // Sets the folder that holds "calibration.txt" and forgets the last check.
  static void SetDataFolder(const std::wstring& folder);
  // Runs the check, stores state and dates and logs each step into MainLog. The message
  // for the user: empty when the calibration is valid or when there is no info file.
  static CString Check();

  static State GetState();
  static Date GetCalibrationDate();
  static Date GetExpirationDate();
};

// Key and English default text of the out-of-date message; the text catalogue binds it
// in its section "Messages".
inline constexpr wchar_t kCalibrationOutOfDateKey[] = L"CalibrationOutOfDate";
inline constexpr wchar_t kCalibrationOutOfDateText[] = L"Calibration is out of date";
// That one text in the loaded language (linked by the text catalogue).
extern TranslatedTexts TranslatedCalibCheckerTexts;
