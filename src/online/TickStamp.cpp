/*
 * Turns the time since the stamp into dots: 1700 ms is 3 periods and three dots, 2000 ms is 4 and
 * none.
 */
#include "online/TickStamp.h"

#include "platform/base/WinTime.h"

void TickStamp::Restamp() { tick_ = GetTickCount(); }

CString TickStamp::Dots() const {
  const DWORD periods = (GetTickCount() - tick_) / kPeriodMs;
  return CString(std::wstring(periods % 4, L'.').c_str());
}
