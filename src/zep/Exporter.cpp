#include "zep/Exporter.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "zep/Project.h"

namespace zep {

namespace {

constexpr wchar_t kExportExtension[] = L".qvr";

std::vector<fstask::Copy::Item> ExportList(const std::wstring& root, const std::wstring& target,
                                           const std::vector<std::wstring>& names) {
  std::vector<fstask::Copy::Item> items;
  for (const std::wstring& name : names) {
    const std::wstring data = JoinData(JoinPath(root, name));
    // Files only: nothing of the project's data folder is deleted by an export.
    std::vector<WIN32_FIND_DATAW> listing;
    ListFolder(listing, data, L"*");
    // By name, not in the folder's own order: the data file comes before the copies named
    // after it (a damaged end set aside, a cut rewrite) and so keeps the project's name.
    std::sort(listing.begin(), listing.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
      return std::wcscmp(a.cFileName, b.cFileName) < 0;
    });
    int j = 0;
    for (const WIN32_FIND_DATAW& entry : listing) {
      // A name ending in ".err" is a whole older copy that a copy or delete set aside: it
      // stays for the repair and is no export of its own.
      if (IsDirAttribute(entry) || std::wstring_view(entry.cFileName).ends_with(kDeletingSuffix)) continue;
      std::wstring targetName = name;
      if (j != 0) targetName += L"_" + std::to_wstring(j);
      targetName += kExportExtension;
      items.emplace_back(JoinPath(data, entry.cFileName), JoinPath(target, targetName));
      ++j;
    }
  }
  return items;
}

}  // namespace

Exporter::Exporter(const std::wstring& root, const std::wstring& target, const std::vector<std::wstring>& names)
    : fstask::Copy(true, false, true, ExportList(root, target, names)) {}

}  // namespace zep
