#pragma once
// The ZEP module's project operations over its project root: projects are the folders
// of the root. Create, copy and clear work through zep::Project; the export and import
// jobs are made ready for the page's progress dialog. Results are m7100::Ret codes.

#include <memory>
#include <string>
#include <vector>

namespace zep {

class Exporter;
class Importer;

class Manager {
 public:
  Manager(const std::wstring& root, const std::wstring& discFolderName);

  const std::wstring& GetRoot() const { return root_; }
  std::wstring GetProjectPath(const std::wstring& name) const;

  // 9 when the folder exists; else a project with default files.
  int CreateProject(const std::wstring& name);
  // 9 when the target exists; else the source's settings, channels and items in a new
  // project, then its "mesh" copied (the copy's code); no data.
  int CopyProject(const std::wstring& source, const std::wstring& target);
  // Deletes the recorded data; settings, items and model stay.
  int ClearProject(const std::wstring& name);
  bool HasContent(const std::wstring& name) const;
  bool CanExportData(const std::wstring& name) const { return HasContent(name); }

  // The ready job for the disc root, or null when it has nothing to copy.
  std::unique_ptr<Exporter> MakeDataExport(const std::vector<std::wstring>& names, const std::wstring& discRoot) const;
  std::unique_ptr<Importer> MakeModelImport(const std::wstring& discRoot) const;
  // The models on the disc that the import leaves there for their names.
  std::vector<std::wstring> ModelsNotImported(const std::wstring& discRoot) const;

 private:
  template <class Work>
  static int RunProjectWork(Work work);

  std::wstring root_;
  std::wstring discFolderName_;
};

}  // namespace zep
