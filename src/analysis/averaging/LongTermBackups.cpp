/*
 * Builds the backup file paths of long-term averages and clears out stale backups. Both sides pass
 * the measurement name through MakeFileNamePart, so the prefix test of the clean-up matches the
 * names that the path builder produces. The variants without a folder argument supply the
 * averaging path and forward.
 */
#include "analysis/averaging/LongTermBackups.h"

#include <mutex>

#include "core/fs/AppPaths.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/PathText.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "platform/base/WinFile.h"

namespace {

// Several averaging processors may build their paths at once.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

// The entry's last-modified time as local time; false when it cannot be read.
bool ModifiedLocalTime(const std::wstring& path, FILETIME& local) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
         FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
}

}  // namespace

std::wstring GetLongTermBackupPathIn(const std::wstring& folder, const CString& name, std::uint32_t outputId,
                                     std::uint32_t sourceId) {
  {
    // Held just while the folder is made; the path below is formatted from the caller's own
    // arguments and needs no lock.
    std::lock_guard<std::mutex> guard(FolderLock());
    CreateDirTree(folder);  // an existing folder or a failure: the save reports it
  }
  CString file;
  file.Format(L"%s_%d_%d.bck", MakeFileNamePart(name), outputId, sourceId);
  return m7100::join_path(folder, file.str());
}

std::wstring GetLongTermBackupPath(const CString& name, std::uint32_t outputId, std::uint32_t sourceId) {
  return GetLongTermBackupPathIn(AppPaths::Get().GetAveragingPath(), name, outputId, sourceId);
}

void DeleteOldLongTermBackupsIn(const std::wstring& folder, const CString& kept) {
  const std::wstring prefix = MakeFileNamePart(kept).str();
  // Local time, as ModifiedLocalTime gives, because the two are subtracted; UTC here would shift
  // each age by the zone offset.
  const FILETIME now = GetLocalFileTime();
  // Paths are collected first and deleted once the iterator is gone, so the folder does not change
  // while it is being listed.
  std::vector<std::wstring> old;
  {
    m7100::DirIterator entries(folder);
    while (entries.Next()) {
      // Just the beginning is compared: a kept "A1" also keeps "A10_3_4.bck", and an empty prefix
      // would keep everything.
      if (entries.GetName().compare(0, prefix.size(), prefix) == 0) continue;
      FILETIME modified;
      // An entry of unknown age is kept.
      if (!ModifiedLocalTime(entries.GetPath(), modified)) continue;
      if (FileTimeDiff(now, modified) > kLongTermBackupKeepSpan) old.push_back(entries.GetPath());
    }
  }
  for (const std::wstring& path : old) {
    // The try sits inside the loop so that one file that cannot be deleted does not stop the rest.
    try {
      DeletePathThrowing(CString(path));
    } catch (const std::exception& e) {
      MainLog.WriteLog(0, L"LongTermAveraging: old backup %s not deleted: %hs", path, e.what());
    }
  }
  // RemoveDirectoryW refuses a folder that is not empty, so a backup written after the check is
  // not lost.
  if (m7100::is_dir(folder) && m7100::is_dir_empty(folder)) RemoveDirectoryW(folder.c_str());
}

void DeleteOldLongTermBackups(const CString& kept) {
  DeleteOldLongTermBackupsIn(AppPaths::Get().GetAveragingPath(), kept);
}
