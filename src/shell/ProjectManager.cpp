/*
 * Writes a project's list row: its name, with id 0.
 */
#include "shell/ProjectManager.h"

#include "controls/lists/MySelectDlg.h"

void ProjectManager::AddProjectOption(MySelectDlg& list, const std::wstring& name) {
  list.AddOption(CString(name.c_str()), 0, CString(), CString());
}
