/*
 * Looks up present devices through the Windows SetupAPI and restarts one by a property change
 * request. The constructor takes a snapshot of one device class, and the lookups walk it by index
 * until one fits, filling the caller's SP_DEVINFO_DATA. That record belongs to the snapshot, so it
 * has to be used with the same Devcon while it lives. RestartCom chains these steps for a serial
 * port, trying the registry port name before the friendly name, while CheckIrConnected turns the
 * outcome of a lookup into a bool.
 */
#include "shell/Devcon.h"

#include <cwctype>
#include <string>

#include "core/fs/UtilsError.h"
#include "core/io/RegKey.h"
#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"

namespace {

// Registry and property texts are UTF-16 with a terminator.
std::wstring TextOfBytes(const std::vector<BYTE>& bytes) {
  std::wstring text = pm::Utf16LEBytesToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Cutting at the first terminator keeps it, and anything after it, out of the text; of a list of
  // several strings only the first stays.
  const std::size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return text;
}

bool StartsWithComNoCase(const std::wstring& text) {
  return text.size() >= 3 && std::towupper(text[0]) == L'C' && std::towupper(text[1]) == L'O' &&
         std::towupper(text[2]) == L'M';
}

// The decimal number after "COM", as far as the digits go (none: -1).
long long NumberAfterCom(const std::wstring& text) {
  // -1 means that no digit was seen yet, which keeps "COM" (-1) apart from "COM0" (0). "COM12"
  // runs -1, 1, 12, and "COM3x" stops at 3. The loop ends once the number reaches 1000000000, so
  // one more digit can't overflow the long long.
  long long number = -1;
  for (std::size_t i = 3; i < text.size() && std::iswdigit(text[i]) && number < 1000000000; ++i) {
    number = (number < 0 ? 0 : number * 10) + (text[i] - L'0');
  }
  return number;
}

CString Formatted(const wchar_t* format, int value) {
  CString text;
  text.Format(format, value);
  return text;
}

}  // namespace

Devcon::Devcon(const GUID* deviceClass) {
  set_ = SetupDiGetClassDevsW(deviceClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set_ == INVALID_HANDLE_VALUE) {
    throw utils::UtilsErrorWinError::FromLastError(L"Devcon: Error while getting device info list.", CString());
  }
}

Devcon::~Devcon() {
  if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
  set_ = INVALID_HANDLE_VALUE;
}

SP_DEVINFO_DATA* Devcon::GetDeviceByComPort(SP_DEVINFO_DATA* out, int port) {
  // SetupAPI checks cbSize to tell the structure's version, so it must be set before the
  // enumeration call.
  out->cbSize = sizeof(SP_DEVINFO_DATA);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set_, index, out); ++index) {
    const HKEY hkey = SetupDiOpenDevRegKey(set_, out, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE, not as null. One key that
    // can't be opened ends the whole search; RestartCom then goes on to the friendly names.
    if (hkey == static_cast<HKEY>(INVALID_HANDLE_VALUE)) {
      throw utils::UtilsErrorWinError::FromLastError(L"Devcon::GetDeviceByComPort Error: cannot open reg key",
                                                     CString());
    }
    RegKey key(L"Devcon", hkey);
    const std::wstring name = TextOfBytes(key.QueryValue(L"PortName"));
    if (!StartsWithComNoCase(name)) {
      MainLog.WriteLog(0, L"Devcon::GetDeviceByComPort Warning: reg value doesn't contain COM");
      continue;
    }
    if (NumberAfterCom(name) == port) return out;
  }
  throw utils::UtilsErrorWinError::FromLastError(
      Formatted(L"Devcon::GetDeviceByComPort Error: device not found (port = %d)", port), CString());
}

std::vector<BYTE> Devcon::GetDeviceRegistryProperty(SP_DEVINFO_DATA* device, DWORD property, DWORD* dataType) {
  DWORD size = 0;
  // The first call has no buffer and only asks for the size in bytes; the second one fetches the
  // data. A size still 0, or a failing second call, ends in the throw below.
  SetupDiGetDeviceRegistryPropertyW(set_, device, property, dataType, nullptr, 0, &size);
  if (size != 0) {
    std::vector<BYTE> data(size, 0);
    if (SetupDiGetDeviceRegistryPropertyW(set_, device, property, dataType, data.data(), size, nullptr)) return data;
  }
  throw utils::UtilsErrorWinError::FromLastError(
      Formatted(L"Devcon::GetDeviceRegistryProperty Error: error while getting property %d", static_cast<int>(property)),
      CString());
}

SP_DEVINFO_DATA* Devcon::GetDeviceBySubstring(SP_DEVINFO_DATA* out, const wchar_t* substring, DWORD property) {
  out->cbSize = sizeof(SP_DEVINFO_DATA);
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set_, index, out); ++index) {
    DWORD type = 0;
    if (TextOfBytes(GetDeviceRegistryProperty(out, property, &type)).find(substring) != std::wstring::npos) return out;
  }
  CString text;
  text.Format(L"Devcon::GetDeviceBySubstring: device not found (substring = %s)", substring);
  throw utils::UtilsErrorWinError::FromLastError(text, CString());
}

void Devcon::RestartDevice(SP_DEVINFO_DATA* device) {
  SP_PROPCHANGE_PARAMS change{};
  // cbSize covers the header alone, while the size passed to SetupDiSetClassInstallParamsW is that
  // of the whole structure.
  change.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  change.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  change.StateChange = DICS_PROPCHANGE;
  // Limits the change to one hardware profile; HwProfile 0 stands for the current one.
  change.Scope = DICS_FLAG_CONFIGSPECIFIC;
  change.HwProfile = 0;
  if (!SetupDiSetClassInstallParamsW(set_, device, &change.ClassInstallHeader, sizeof change)) {
    throw utils::UtilsErrorWinError::FromLastError(L"Devcon::RestartDevice Error: SetupDiSetClassInstallParams",
                                                   CString());
  }
  // The installer reads the parameters stored with the device just before, so this call must come
  // second.
  if (!SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set_, device)) {
    throw utils::UtilsErrorWinError::FromLastError(L"Devcon::RestartDevice Error: SetupDiCallClassInstaller",
                                                   CString());
  }
  // The installer reports a pending reboot through these flags and not through its return value,
  // so they are read only after it has run.
  SP_DEVINSTALL_PARAMS_W install{};
  install.cbSize = sizeof install;
  if (!SetupDiGetDeviceInstallParamsW(set_, device, &install)) {
    throw utils::UtilsErrorWinError::FromLastError(L"Devcon::RestartDevice Error: SetupDiGetDeviceInstallParams",
                                                   CString());
  }
  if ((install.Flags & (DI_NEEDREBOOT | DI_NEEDRESTART)) != 0) {
    throw utils::UtilsError(L"Devcon::RestartDevice Error: Device needs restart", CString());
  }
}

void Devcon::RestartCom(int port) {
  try {
    Devcon devcon(&GUID_DEVCLASS_PORTS);
    SP_DEVINFO_DATA device{};
    // A port that isn't found arrives here as an exception, as does an unreadable key, and both
    // lead to the second lookup. That one enumerates again from index 0 and overwrites whatever
    // the first left in the record.
    try {
      devcon.GetDeviceByComPort(&device, port);
    } catch (...) {
      CString substring;
      // The closing bracket ends the number: for port 1 the text "COM1)" is found in "(COM1)" but
      // not in "(COM12)".
      substring.Format(L"COM%d)", port);
      devcon.GetDeviceBySubstring(&device, substring.GetString(), SPDRP_FRIENDLYNAME);
    }
    devcon.RestartDevice(&device);
  } catch (const utils::UtilsError& e) {
    const CString text = Formatted(L"Devcon::RestartCom Error: port = %d", port);
    throw utils::UtilsError::Wrap(text, text, e);
  }
}

bool Devcon::CheckIrConnected() {
  MainLog.WriteLog(0, L"Checking IR connected...");
  try {
    Devcon devcon(&GUID_DEVCLASS_USB);
    SP_DEVINFO_DATA device{};
    devcon.GetDeviceBySubstring(&device, L"i3system", SPDRP_DEVICEDESC);
    MainLog.WriteLog(0, L"IR connected");
    // Reached only when the lookup didn't throw; any exception, not just a missing device, counts
    // as not connected.
    return true;
  } catch (...) {
    MainLog.WriteLog(0, L"IR not connected");
    return false;
  }
}
