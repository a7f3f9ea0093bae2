/*
 * Turns a folder's file listing into bare names and finds a name's position among them.
 */
#include "dialogs/FolderNames.h"

#include "core/fs/FileOps.h"
#include "platform/base/WinFile.h"
#include "settings/CatalogueTextHelpers.h"

void ListFolderNames(std::vector<CString>& names, const std::wstring& folder, bool skipUnderscore) {
  names.clear();
  std::vector<WIN32_FIND_DATAW> listing;
  if (ListFolder(listing, folder, L"*") != m7100::NoError) return;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString name(entry.cFileName);
    // Cutting comes before the underscore test, so only the part before the dot counts: "a.b_c"
    // stays as "a". Files differing only after the dot give duplicates.
    CutAtFirstDot(name);
    if (skipUnderscore && name.Find(L'_') >= 0) continue;
    names.push_back(name);
  }
}

int FindName(const std::vector<CString>& names, const CString& text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<int>(i);
  }
  return -1;
}
