#pragma once
// What a project-based module page needs of the keeper of its projects: project folders
// under a root folder, a folder of the same kind on the data volume, and the operations the
// project list offers. The concrete manager belongs to the page that derives from
// ScreenModulProject; the page does not own it.

#include <string>
#include <vector>

#include "core/log/Ret.h"
#include "platform/base/CString.h"

class MySelectDlg;

class ProjectManager {
 public:
  virtual ~ProjectManager() = default;

  // The projects can be copied to the data volume ("Export").
  virtual bool OffersDiscExport() const = 0;
  // The projects hold data that can be exported on their own ("Export Data").
  virtual bool OffersDiscData() const = 0;
  // One row per project, its name as the row text.
  virtual void ListProjects(MySelectDlg& list) = 0;
  virtual m7100::Ret CreateProject(const std::wstring& name) = 0;
  virtual m7100::Ret CopyProject(const std::wstring& source, const std::wstring& target) = 0;
  virtual m7100::Ret RenameProject(const std::wstring& oldName, const std::wstring& newName) = 0;
  virtual m7100::Ret DeleteProject(const std::wstring& name) = 0;
  virtual m7100::Ret ClearProject(const std::wstring& name) = 0;
  virtual bool HasContent(const std::wstring& name) = 0;
  // A result code (0 when nothing failed).
  virtual int ImportFromDisc() = 0;
  virtual bool CanExportData(const std::wstring& name) = 0;
  virtual void ExportData(const std::vector<std::wstring>& names) = 0;
  virtual bool CanCopyToDisc(const std::wstring& name) = 0;
  // A result code (0 when nothing failed).
  virtual int CopyToDisc(const std::vector<std::wstring>& names) = 0;
  // The project's folder on the volume, marked as replaceable by a later export.
  virtual void PrepareDiscFolder(const std::wstring& name) = 0;
  // The row of one project in the list: the name, id 0.
  virtual void AddProjectOption(MySelectDlg& list, const std::wstring& name);

  std::wstring rootFolder;
  std::wstring discFolderName;  // the sub-folder on the data volume
  CString listTitle;
  CString buttonText;
};
