/*
 * Carries out the project operations as folder operations, with the project name as folder name.
 * Each path is the root folder joined with the name, so most methods test the name first and build
 * the path only after that. The file helpers do the disc work and their result codes go back to
 * the caller unchanged.
 */
#include "shell/ProjectManagerForDirectories.h"

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/text/TextHelpers.h"
#include "files/Project.h"
#include "shell/FlashDiscTransfers.h"

namespace {

// A name that stays inside the root folder as one folder of it.
bool IsProjectName(const std::wstring& name) { return IsValidFileName(name); }

}  // namespace

std::wstring ProjectManagerForDirectories::GetProjectPath(const std::wstring& name) const {
  return JoinPath(rootFolder, name);
}

void ProjectManagerForDirectories::ListProjects(MySelectDlg& list) {
  std::vector<WIN32_FIND_DATAW> listing;
  // A failed listing adds no rows; the caller gets no code for it.
  if (ListFolderDropBroken(listing, rootFolder, std::wstring(), L"*") != m7100::NoError) return;
  std::vector<CString> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsDirAttribute(entry)) names.emplace_back(entry.cFileName);
  }
  SortTexts(names);
  // Goes through the virtual AddProjectOption, so a derived manager can change the rows without
  // repeating the listing.
  for (const CString& name : names) AddProjectOption(list, name.str());
}

m7100::Ret ProjectManagerForDirectories::CreateProject(const std::wstring& name) {
  if (!IsProjectName(name)) return m7100::InvalidName;
  const std::wstring path = GetProjectPath(name);
  if (FileExists(path)) return m7100::ItemExists;
  return CreateDirTree(path);
}

m7100::Ret ProjectManagerForDirectories::CopyProject(const std::wstring& source, const std::wstring& target) {
  if (!IsProjectName(source) || !IsProjectName(target)) return m7100::InvalidName;
  const std::wstring from = GetProjectPath(source);
  // The copy step gets the folder to fill from MakeFolderWhole, not the target path, because the
  // tree is built elsewhere until it is complete.
  return MakeFolderWhole(GetProjectPath(target), [&from](const std::wstring& folder) { return CopyDir(from, folder); });
}

m7100::Ret ProjectManagerForDirectories::RenameProject(const std::wstring& oldName, const std::wstring& newName) {
  // The helper takes the new name before the old one, the reverse of this method's order.
  return RenameProjectFolder(rootFolder, newName, oldName);
}

m7100::Ret ProjectManagerForDirectories::DeleteProject(const std::wstring& name) {
  if (!IsProjectName(name)) return m7100::InvalidName;
  return DeleteDirSafe(GetProjectPath(name));
}

m7100::Ret ProjectManagerForDirectories::ClearProject(const std::wstring& name) {
  if (!IsProjectName(name)) return m7100::InvalidName;
  return ClearDir(GetProjectPath(name), std::wstring());
}

bool ProjectManagerForDirectories::HasContent(const std::wstring& name) {
  // A refused name counts as having no content, and its path is never looked at.
  return IsProjectName(name) && !IsDirEmptyPath(GetProjectPath(name));
}

int ProjectManagerForDirectories::ImportFromDisc() {
  ImportFromFlashDisc(discFolderName, rootFolder);
  return m7100::NoError;
}

int ProjectManagerForDirectories::CopyToDisc(const std::vector<std::wstring>& names) {
  if (names.empty()) return m7100::NoError;
  // All names are checked before the copy starts, so one refused name among several means that
  // none is copied.
  for (const std::wstring& name : names) {
    if (!IsProjectName(name)) return m7100::InvalidName;
  }
  return CopyToFlashDisc(discFolderName, rootFolder, names) ? m7100::NoError : m7100::Write;
}

void ProjectManagerForDirectories::PrepareDiscFolder(const std::wstring& name) {
  if (IsProjectName(name)) CreateFlashDiscFolders(discFolderName, name);
}
