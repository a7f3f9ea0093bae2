/*
 * Wraps the registry calls around one owned handle, which is held from Open or the constructor
 * until CloseKey; the destructor and a further Open both run that. Failed calls end in Throw,
 * which puts the key's name and the system's code into the exception. Querying and writing need a
 * key opened with matching access rights.
 */
#include "core/io/RegKey.h"

#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/text/TextHelpers.h"

namespace {

// Being noreturn lets ValueExists and QueryValue end in a call to it without returning a value.
[[noreturn]] void Throw(DWORD code, const wchar_t* format, const CString& a, const CString& b = CString(),
                        const CString& c = CString()) {
  CString text;
  text.Format(format, a, b, c);
  throw utils::UtilsErrorWinError::FromCode(text, code);
}

}  // namespace

RegKey::RegKey(const CString& name, HKEY key) : hkey_(key), name_(name) {}

RegKey::~RegKey() { CloseKey(); }

void RegKey::CloseKey() {
  if (hkey_ != nullptr) RegCloseKey(hkey_);
  // Cleared so that a second close, such as the destructor's after a failed Open, does nothing.
  hkey_ = nullptr;
}

void RegKey::Open(const CString& name, HKEY root, const CString& subKey, REGSAM access) {
  CloseKey();
  name_ = name;
  const LSTATUS code = RegOpenKeyExW(root, subKey.GetString(), 0, access, &hkey_);
  if (code != ERROR_SUCCESS) {
    // No key is held after a failure. name_ already carries the new name, so the message tells
    // which key could not be opened.
    hkey_ = nullptr;
    Throw(static_cast<DWORD>(code), L"RegKey %s: error while opening", name_);
  }
  MainLog.WriteLog(0, L"RegKey %s: opened", name_);
}

bool RegKey::ValueExists(const CString& valueName) {
  const LSTATUS code = RegQueryValueExW(hkey_, valueName.GetString(), nullptr, nullptr, nullptr, nullptr);
  if (code == ERROR_SUCCESS) {
    MainLog.WriteLog(0, L"RegKey %s: %s value exists", name_, valueName);
    return true;
  }
  if (code == ERROR_FILE_NOT_FOUND) {
    MainLog.WriteLog(0, L"RegKey %s: %s value doesn't exist", name_, valueName);
    return false;
  }
  Throw(static_cast<DWORD>(code), L"RegKey %s: error while checking value %s exists", name_, valueName);
}

std::vector<BYTE> RegKey::QueryValue(const CString& valueName) {
  DWORD size = 0;
  // Without a buffer the call only reports the size in bytes, which the second call needs.
  LSTATUS code = RegQueryValueExW(hkey_, valueName.GetString(), nullptr, nullptr, nullptr, &size);
  if (code == ERROR_SUCCESS && size != 0) {
    std::vector<BYTE> data(size, 0);
    code = RegQueryValueExW(hkey_, valueName.GetString(), nullptr, nullptr, data.data(), &size);
    if (code == ERROR_SUCCESS) {
      // The second call updates size to the bytes really copied, so a value that shrank in between
      // leaves no zero padding. One that grew makes that call fail and ends in the throw below.
      data.resize(size);
      return data;
    }
  }
  Throw(static_cast<DWORD>(code), L"RegKey %s: error while queyring value %s", name_, valueName);
}

void RegKey::WriteMultiString(const CString& valueName, const CString& text) {
  const std::vector<BYTE> data = MakeMultiStringBlock(text);
  const LSTATUS code = RegSetValueExW(hkey_, valueName.GetString(), 0, REG_MULTI_SZ, data.data(),
                                      static_cast<DWORD>(data.size()));
  if (code != ERROR_SUCCESS)
    Throw(static_cast<DWORD>(code), L"RegKey %s: error while writing multistring value %s to %s", name_, text,
          valueName);
  MainLog.WriteLog(0, L"RegKey %s: written multistring value %s to %s", name_, text, valueName);
}
