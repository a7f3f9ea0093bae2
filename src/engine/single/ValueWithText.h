#pragma once
// A value as the measuring pages show it: the value, the scale that turns it into the unit, the unit's
// text and the block's overload and ICP-fault flags.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct ValueWithText {
  double value = 0.0;
  double scale = 1.0;
  CString text = CString(L"-");
  BYTE overload = 0;
  BYTE icpError = 0;

  void Reset() { *this = ValueWithText(); }
};
