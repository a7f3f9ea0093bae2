#pragma once
// The project keeper in which a project is simply a folder under the root folder, with a
// folder of the same name in the data volume's sub-folder for the copies there.
//
// Every operation refuses, with 12 and without touching the disc, a name that could leave
// the root folder or that no folder may carry (empty, "." or "..", a path separator, a
// control character or another refused character). A copy is made whole or not at all, and
// a delete that is interrupted leaves a marked folder that the next listing removes, never a
// half project under its name. The manager shows no messages: the page shows the code's
// text.

#include <string>
#include <vector>

#include "shell/ProjectManager.h"

class ProjectManagerForDirectories : public ProjectManager {
 public:
  bool OffersDiscExport() const override { return true; }
  bool OffersDiscData() const override { return false; }
  // The project folders, those of interrupted operations deleted first, sorted by name
  // without regard to case; one AddProjectOption per name.
  void ListProjects(MySelectDlg& list) override;
  // 9 when the project exists; else the folder made with its parents.
  m7100::Ret CreateProject(const std::wstring& name) override;
  // 9 when the target exists; else the whole tree of the source, made under the target's
  // name + ".tmp" and renamed when complete. A failure leaves no target.
  m7100::Ret CopyProject(const std::wstring& source, const std::wstring& target) override;
  // 9 when the new name exists; 24 when the move fails.
  m7100::Ret RenameProject(const std::wstring& oldName, const std::wstring& newName) override;
  m7100::Ret DeleteProject(const std::wstring& name) override;
  // Everything inside the folder goes; the empty folder stays.
  m7100::Ret ClearProject(const std::wstring& name) override;
  bool HasContent(const std::wstring& name) override;
  int ImportFromDisc() override;
  bool CanExportData(const std::wstring& /*name*/) override { return false; }
  void ExportData(const std::vector<std::wstring>& /*names*/) override {}
  bool CanCopyToDisc(const std::wstring& /*name*/) override { return true; }
  // 0 for no names; 24 when the copy to the volume did not end without a failure.
  int CopyToDisc(const std::vector<std::wstring>& names) override;
  void PrepareDiscFolder(const std::wstring& name) override;

  std::wstring GetProjectPath(const std::wstring& name) const;
};
