#pragma once
// One channel's reading as the level meter and the stethoscope engine pass it on: the
// value, the factor that turns it into volts, its text and the channel's two alarms.

#include "platform/base/CString.h"

struct ValueWithText {
  double value = 0.0;
  double scale = 1.0;
  CString text = L"-";
  bool icpError = false;
  bool overload = false;

  void Reset() { *this = ValueWithText(); }
};
