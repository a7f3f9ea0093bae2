/*
 * Deletes the subfolders marked by an entry named tmp; the listing is complete before the first
 * deletion, so removing folders does not disturb the walk.
 */
#include "core/fs/TmpFolders.h"

#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"

void DeleteTmpFolders(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  if (ListFolder(entries, folder, L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : entries) {
    const std::wstring path = JoinPath(folder, entry.cFileName);
    // A plain file has nothing beneath it, so this test passes it over.
    if (!FileExists(JoinPath(path, L"tmp"))) continue;
    MainLog.WriteLog(0, L"Deleting tmp directory %s...", path);
    if (DeleteDir(path) == m7100::NoError) {
      MainLog.WriteLog(0, L"Deleting tmp directory %s...OK", path);
    } else {
      MainLog.WriteLog(0, L"Deleting tmp directory %s...ERROR (%s)", path, GetLastErrorText());
    }
  }
}
