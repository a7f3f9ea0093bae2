#pragma once
// One open registry key, owned, with a name for its log lines. Every operation logs what
// it did into MainLog with the key's name first; every failed registry call is thrown as
// utils::UtilsErrorWinError with the call's code, except a missing value in ValueExists,
// which is an ordinary false.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Registry.h"
#include "platform/base/WinTypes.h"

class RegKey {
 public:
  RegKey() = default;
  // Takes over a key that is already open.
  RegKey(const CString& name, HKEY key);
  ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Opens the key below the root (closing one held before); throws when it cannot.
  void Open(const CString& name, HKEY root, const CString& subKey, REGSAM access);
  bool ValueExists(const CString& valueName);
  // The raw bytes of the value, whatever its type; an empty value throws (code 0).
  std::vector<BYTE> QueryValue(const CString& valueName);
  // The text's non-empty lines as a REG_MULTI_SZ value.
  void WriteMultiString(const CString& valueName, const CString& text);

 private:
  void CloseKey();

  HKEY hkey_ = nullptr;
  CString name_;
};
