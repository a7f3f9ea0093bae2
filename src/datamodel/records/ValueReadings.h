#pragma once
// One channel's reading as the level meter and the stethoscope engine pass it on: the
// value, the factor that turns it into volts, its text and the channel's two alarms.

#include <vector>

#include "platform/base/CString.h"

struct ValueWithText {
  double value = 0.0;
  double scale = 1.0;
  CString text = L"-";
  bool icpError = false;
  bool overload = false;

  void Reset() { *this = ValueWithText(); }
};

// What the ultrasound engine measures on one input: the level (in the unit of the
// reference), its shock factor, the input's two alarms, the decibel reference of the
// level, and four value series the screen keeps for its own use.
struct UltrasoundReading {
  double level = 0.0;
  double shockFactor = 0.0;
  bool overload = false;
  bool icpError = false;
  double reference = 0.001;
  std::vector<double> values[4];

  void Reset() { *this = UltrasoundReading(); }
};
