#pragma once
// The serial port of one user of a COM port: its number (-1: none, the user is off) and
// baud rate, read from a section of the settings file.

#include <cstdint>

#include "platform/base/CString.h"

class SettingsStore;

struct SerialComSettings {
  std::int32_t port = -1;
  std::int32_t baud = 115200;

  // Keys "port" and "baud" of the section; a key that is missing or no number keeps the
  // current value.
  void Load(const SettingsStore& store, const CString& section);
  void Save(SettingsStore& store, const CString& section) const;
  // "port=%d, baud=%d"
  CString ToString() const;
};
