/*
 * Builds the error values for a balancing report that cannot be written and creates the folder it
 * goes into. Make reports a failed creation through WhyFailed; both builders add the path after
 * the code's text and format a log line with the numeric cause.
 */
#include "balancing/ReportFolder.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "platform/base/LastError.h"
#include "settings/CatalogueTextHelpers.h"

namespace ReportFolder {

utils::UtilsError Why(m7100::Ret code, const std::wstring& path, m7100::Ret cause) {
  CString log;
  log.Format(L"Balancing report not written: %s %s: %d", GetRetText(code), path, static_cast<int>(cause));
  utils::UtilsError why(GetRetText(code), log);
  why.AppendMessage(CString(path.c_str()));
  if (cause != m7100::NoError) why.AppendMessage(GetRetText(cause));
  return why;
}

utils::UtilsError WhyFailed(m7100::Ret code, const std::wstring& path, DWORD systemCode, bool writesFile) {
  const CString reason = PathFailureReason(path, systemCode, writesFile);
  CString log;
  log.Format(L"Balancing report not written: %s %s: %u %s", GetRetText(code), path, systemCode, reason);
  utils::UtilsError why(GetRetText(code), log);
  why.AppendMessage(CString(path.c_str()));
  why.AppendMessage(reason);
  return why;
}

m7100::Ret Make(const std::wstring& folder, utils::UtilsError* why) {
  const m7100::Ret made = CreateDirTree(folder);
  // Read before IsFile runs, because later system calls may overwrite the thread's last error.
  const DWORD systemCode = ::GetLastError();
  // ItemExists alone does not prove a folder: a file of that name falls through to the failure.
  if ((made == m7100::NoError || made == m7100::ItemExists) && !IsFile(folder)) return m7100::NoError;
  if (why) {
    // A file under the folder's name is told as the file in the way.
    *why = WhyFailed(m7100::DirNotCreated, folder, IsFile(folder) ? DWORD{ERROR_PATH_NOT_FOUND} : systemCode, false);
  }
  return m7100::DirNotCreated;
}

}  // namespace ReportFolder
