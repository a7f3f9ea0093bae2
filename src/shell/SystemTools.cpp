/*
 * Starts an external device tool with its output captured in a log file, and looks for a name
 * among the normal user accounts of the local machine. The two functions share no state and report
 * their progress and failures to the main log. RunDevcon returns nothing, so its caller cannot
 * tell a failed run from a good one.
 */
#include "shell/SystemTools.h"

#include <string>

#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/system/UserAccounts.h"

void RunDevcon(const CString& folder, const CString& name, const wchar_t* toolPath) {
  if (toolPath == nullptr) {
    MainLog.WriteLog(0, L"Devcon: devcon is NULL");
    return;
  }
  if (!FileExists(toolPath)) {
    MainLog.WriteLog(0, L"Devcon: devcon path not exists");
    return;
  }
  CString logPath;
  logPath.Format(L"%s/%s_(usb).log", folder, name);
  // A new file only: an earlier run's log is never appended to.
  HANDLE log = CreateFileW(logPath.GetString(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    LogLastError(L"Devcon: Error while creating file");
    return;
  }
  // The tool's output is opened by path, not through the handle held here; FILE_SHARE_WRITE above
  // lets that second opening for writing succeed while log stays open.
  HANDLE process = pm::StartProcessWithOutput({pm::WideToUtf8(toolPath), "driverfiles", "*usb*"},
                                              pm::WideToUtf8(logPath.GetString()));
  if (process == nullptr) {
    LogLastError(L"Devcon: Error while creating process");
  } else {
    // No timeout: the calling thread stays blocked until the tool exits.
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code)) {
      MainLog.WriteLog(0, L"Devcon: exit code = %d", static_cast<int>(code));
    } else {
      LogLastError(L"Devcon: Error while getting exit code");
    }
    CloseHandle(process);
  }
  CloseHandle(log);
}

bool ListUserAccounts(const CString& name) {
  bool found = false;
  DWORD resume = 0;
  NET_API_STATUS result = NERR_Success;
  do {
    MainLog.WriteLog(0, L"Enumerating user accounts");
    BYTE* buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    result = NetUserEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    // ERROR_MORE_DATA also delivers a valid part of the list; resume keeps the position for the
    // next pass. Other errors end the loop.
    if (result != NERR_Success && result != static_cast<NET_API_STATUS>(ERROR_MORE_DATA)) {
      MainLog.WriteLog(0, L"Error while enumerating user accounts: %d %s", static_cast<int>(result),
                       GetWinErrorMessage(result));
    } else {
      const auto* accounts = reinterpret_cast<const USER_INFO_0*>(buffer);
      for (DWORD i = 0; i < read && !found; ++i) {
        MainLog.WriteLog(0, L"User Account: %s", accounts[i].usri0_name);
        found = name == accounts[i].usri0_name;
      }
    }
    // Each pass gets its own buffer from NetUserEnum, so it is released here, also after a match.
    if (buffer != nullptr) NetApiBufferFree(buffer);
  } while (result == static_cast<NET_API_STATUS>(ERROR_MORE_DATA) && !found);
  return found;
}
