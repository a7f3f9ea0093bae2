#pragma once
// The output settings of an on-line output board.

#include <string>

#include "platform/base/CString.h"

struct OnlineBoardIo {
  int wdt = 10000;                   // watchdog value sent as "WDT:%X;"
  bool keepVals = false;             // no "INIT;" at connection, "WDT:0;" at the end
  bool turnOffWhenICPError = true;   // an ICP error of a measurement board drops the system relay

  // "wdt=%d, keepVals=%d, turnOffWhenICPError=%d"
  CString ToString() const;
  // Keys "wdt", "keep vals" and "turn off when icp error"; a missing or unreadable key
  // keeps the current value.
  void Load(const std::wstring& section, const std::wstring& file);
  bool Save(const std::wstring& section, const std::wstring& file) const;
};
