/*
 * Lists the entries of the data volume's root that match a pattern, sorts them and takes them one
 * after the other through two questions: run it, and delete it. The answers are independent, so a
 * command that was declined or that failed can still be deleted. The calling thread waits without
 * a time limit for each command to end.
 */
#include "shell/FlashDiscCommands.h"

#include <string>
#include <vector>

#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "files/ItemNames.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace {

CString Filled(const wchar_t* format, const CString& name) {
  CString text;
  text.Format(format, name);
  return text;
}

// Runs the command file through the shell, each folder one argument whatever it holds,
// and waits for it: its exit code, -1 when it did not start or did not end normally.
int RunCommandFile(const std::wstring& path, const std::wstring& root) {
  const AppPaths& paths = AppPaths::Get();
  HANDLE process = pm::StartProcess({"/bin/sh", pm::WideToUtf8(path), pm::WideToUtf8(root),
                                     pm::WideToUtf8(paths.DataDir), pm::WideToUtf8(paths.RootDir)},
                                    true);
  if (process == nullptr) return -1;
  DWORD code = 0;
  // The exit code is read only after the wait has succeeded, and the handle is closed after both,
  // since each of them needs it.
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return ended ? static_cast<int>(code) : -1;
}

void OfferCommandFile(const std::wstring& root, const CString& name) {
  const std::wstring path = JoinPath(root, name.GetString());
  if (!FileExists(path)) return;  // gone since the listing
  MainLog.WriteLog(0, L"\"%s\" found", name);
  // The answer 8 is taken as yes, here and below; any other result leaves the file alone.
  if (ShowYesNoMessage(Filled(L"Execute \"%s\"?", name), CString()) == 8) {
    const int result = RunCommandFile(path, root);
    CString line;
    line.Format(L"\"%s\" returned %d", name, result);
    MainLog.WriteLog(0, L"%s", line);
    ShowMessage(line, CString());
  } else {
    MainLog.WriteLog(0, L"\"%s\" not executed", name);
  }
  if (ShowYesNoMessage(Filled(L"Delete \"%s\"?", name), CString()) != 8) return;
  MainLog.WriteLog(0, L"Deleting \"%s\"", name);
  if (DeleteFileW(path.c_str())) {
    MainLog.WriteLog(0, L"Successfully deleted");
    return;
  }
  // Read at once, before formatting or logging can overwrite the thread's error code.
  const DWORD code = GetLastError();
  const CString text = GetWinErrorMessage(code);
  MainLog.WriteLog(0, L"Error while deleting (%d: %s)", static_cast<int>(code), text);
  ShowMessage(L"Error while deleting", text);
}

}  // namespace

void RunFlashDiscCommands(const CString& pattern) {
  const std::wstring root = GetFlashDiscPath();
  if (root.empty()) {
    MainLog.WriteLog(0, L"Execute cmd flash no found");
    return;
  }
  std::vector<WIN32_FIND_DATAW> entries;
  ListFolder(entries, root, pattern.GetString());
  // The order of the names is the order of running: by characters, "OnStartup10.bat" comes before
  // "OnStartup2.bat".
  SortFindDataByName(entries);
  // The listing is taken once: a file that a command adds is not offered in this pass, and one
  // that it removes is dropped by the existence check.
  for (const WIN32_FIND_DATAW& entry : entries) OfferCommandFile(root, CString(entry.cFileName));
}
