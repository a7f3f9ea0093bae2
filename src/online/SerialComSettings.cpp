/*
 * Moves the port number and baud rate between the struct and two integer keys of a settings
 * section, and gives both as one line of text.
 */
#include "online/SerialComSettings.h"

#include "settings/SettingsStore.h"

void SerialComSettings::Load(const SettingsStore& store, const CString& section) {
  port = store.GetInt(section, L"port", port);
  baud = store.GetInt(section, L"baud", baud);
}

void SerialComSettings::Save(SettingsStore& store, const CString& section) const {
  store.WriteInt(section, L"port", port);
  store.WriteInt(section, L"baud", baud);
}

CString SerialComSettings::ToString() const {
  CString text;
  text.Format(L"port=%d, baud=%d", port, baud);
  return text;
}
