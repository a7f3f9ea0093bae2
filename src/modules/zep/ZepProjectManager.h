#pragma once
// The ZEP page's keeper of its projects: the folders under "KT9zep" of the data folder. Create,
// copy, clear and the content questions go through the ZEP project files (zep::Manager); the
// export of the data files and the import of machine models run in a progress box. Renaming,
// deleting, listing and the copies of whole folders are the plain folder operations.

#include <string>
#include <vector>

#include "shell/ProjectManagerForDirectories.h"
#include "zep/Manager.h"

class ZepProjectManager : public ProjectManagerForDirectories {
 public:
  static constexpr wchar_t kFolderName[] = L"KT9zep";

  // Root under the data folder, disc folder and list texts of the page.
  ZepProjectManager();
  // A manager over another root (tests and tools).
  explicit ZepProjectManager(const std::wstring& root);

  bool OffersDiscExport() const override { return true; }
  bool OffersDiscData() const override { return true; }
  m7100::Ret CreateProject(const std::wstring& name) override;
  m7100::Ret CopyProject(const std::wstring& source, const std::wstring& target) override;
  m7100::Ret ClearProject(const std::wstring& name) override;
  bool HasContent(const std::wstring& name) override;
  bool CanExportData(const std::wstring& name) override { return HasContent(name); }
  // The data files of the projects to the disc as "<name>.qvr".
  void ExportData(const std::vector<std::wstring>& names) override;
  // Whole project folders, then the models ("*.zep") of the disc folder.
  int ImportFromDisc() override;

 private:
  zep::Manager Files() const { return zep::Manager(rootFolder, discFolderName); }
};
