#include "balancing/ReportFolder.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"

namespace ReportFolder {

utils::UtilsError Why(m7100::Ret code, const std::wstring& path, m7100::Ret cause) {
  CString log;
  log.Format(L"Balancing report not written: %s %s: %d", GetRetText(code), path, static_cast<int>(cause));
  utils::UtilsError why(GetRetText(code), log);
  why.AppendMessage(CString(path.c_str()));
  if (cause != m7100::NoError) why.AppendMessage(GetRetText(cause));
  return why;
}

m7100::Ret Make(const std::wstring& folder, utils::UtilsError* why) {
  const m7100::Ret made = CreateDirTree(folder);
  if ((made == m7100::NoError || made == m7100::ItemExists) && !IsFile(folder)) return m7100::NoError;
  if (why) *why = Why(m7100::DirNotCreated, folder, made == m7100::NoError ? m7100::ItemExists : made);
  return m7100::DirNotCreated;
}

}  // namespace ReportFolder
