#pragma once
// A stamp of the tick count for waiting indicators: 0 to 3 dots, one more every
// kPeriodMs since the stamp, starting again after 3.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class TickStamp {
 public:
  static constexpr DWORD kPeriodMs = 500;

  TickStamp() { Restamp(); }
  void Restamp();
  CString Dots() const;

 private:
  DWORD tick_ = 0;
};
