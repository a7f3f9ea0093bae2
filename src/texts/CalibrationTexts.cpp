/*
 * Turns the calibration and expiration dates of CalibChecker into display texts; both public
 * functions hand their getter to one helper, which runs the check on demand.
 */
#include "texts/CalibrationTexts.h"

#include "core/instrument/CalibChecker.h"
#include "platform/base/WinTime.h"
#include "texts/DateTexts.h"

namespace {

CString DateTextOf(CalibChecker::Date (*getDate)()) {
  if (CalibChecker::GetState() == CalibChecker::kNotChecked) CalibChecker::Check();
  // The state is read again because Check may just have changed it.
  if (CalibChecker::GetState() == CalibChecker::kNoInfoFile) return CString();
  const CalibChecker::Date date = getDate();
  if (date.day == 0) return L"???";
  SYSTEMTIME st;
  st.wYear = date.year;
  st.wMonth = date.month;
  st.wDay = date.day;
  return FormatDateOf(st);
}

}  // namespace

CString GetCalibrationDateText() { return DateTextOf(&CalibChecker::GetCalibrationDate); }

CString GetCalibrationExpiryText() { return DateTextOf(&CalibChecker::GetExpirationDate); }
