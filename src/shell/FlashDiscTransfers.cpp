#include "shell/FlashDiscTransfers.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/dialogs/MyDialog.h"
#include "core/log/Logger.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "platform/base/LastError.h"
#include "platform/base/WinFile.h"
#include "projects/Copier.h"
#include "projects/Deleter.h"
#include "projects/Importer.h"
#include "projects/ImporterFiles.h"
#include "core/fs/PathText.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ExportAllCopier.h"

namespace {

constexpr wchar_t kImportMarker[] = L"script.hwb";

// The box of a file step that failed: the code's text as heading, then what it failed on
// and the system's own reason for it.
void ShowPathFailure(int code, const std::wstring& what, const std::wstring& path, DWORD systemCode) {
  CString text(what);
  const CString reason = PathFailureReason(path, systemCode);
  if (!reason.IsEmpty()) text += L"\n" + reason;
  ShowMessage(GetRetText(code), text);
}

// Makes the folder when missing; a failure shows its box when told to.
bool MakeTargetFolder(const std::wstring& folder, bool tell = true) {
  if (PathExists(folder.c_str())) return true;
  const m7100::Ret code = CreateDirTree(folder);
  if (code == m7100::NoError) return true;
  const DWORD systemCode = ::GetLastError();
  if (tell) ShowPathFailure(m7100::DirNotCreated, folder, folder, systemCode);
  return false;
}

// Runs the job, set up by `prepare` when given, under the progress dialog; true when it
// ended without a failure.
template <class Job, class... Args>
bool RunPrepared(const CString& title, const std::function<void(Job&)>& prepare, Args&&... args) {
  GuiLongProcessDlg dialog;
  Job job(std::forward<Args>(args)..., &dialog);
  if (prepare) prepare(job);
  dialog.SetProcess(title, &job);
  MyDialog::DoModal(dialog);
  return !dialog.GetError();
}

template <class Job, class... Args>
bool RunWithProgress(const CString& title, Args&&... args) {
  return RunPrepared<Job>(title, {}, std::forward<Args>(args)...);
}

}  // namespace

bool CreateDirectoryOrTell(const std::wstring& path) {
  if (PathExists(path.c_str())) return true;
  if (CreateDirTree(path) == m7100::NoError) return true;
  ShowPathFailure(m7100::DirNotCreated, path, path, ::GetLastError());
  return false;
}

bool CreateFlashDiscFolder(const std::wstring& name) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  return CreateDirectoryOrTell(JoinPath(root, name));
}

void CreateFlashDiscFolders(const std::wstring& sub, const std::wstring& project) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return;
  const std::wstring subFolder = JoinPath(root, sub);
  CreateDirTree(subFolder);
  if (!PathExists(subFolder.c_str())) return;
  const std::wstring projectFolder = JoinPath(subFolder, project);
  CreateDirTree(projectFolder);
  if (!PathExists(projectFolder.c_str())) return;
  if (!FileExistsIn(projectFolder, kExportMarkerName)) CreateFileIn(projectFolder, kExportMarkerName);
}

bool FlashDiscProjectUsable(const std::wstring& project, const std::wstring& sub) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  const std::wstring folder = JoinPath3(root, sub, project);
  if (!PathExists(folder.c_str())) return true;
  return FileExistsIn(folder, kExportMarkerName);
}

bool RenameOnFlashDisc(const std::wstring& sub, const std::wstring& oldName, const std::wstring& newName, bool tell) {
  if (AppPaths::Get().FlashDiscDir.empty()) return true;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  const std::wstring subFolder = JoinPath(root, sub);
  if (!MakeTargetFolder(subFolder, tell)) return false;
  const std::wstring from = JoinPath(subFolder, oldName);
  if (!PathExists(from.c_str())) return true;
  const std::wstring to = JoinPath(subFolder, newName);
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) {
    // On the disc before the caller takes the move for done; the move stands either way.
    m7100::sync_parent(nullptr, to);
    return true;
  }
  const DWORD systemCode = ::GetLastError();
  if (tell) ShowPathFailure(m7100::Write, from + L"\n" + to, from, systemCode);
  return false;
}

bool CopyToFlashDisc(const std::wstring& sub, const std::wstring& sourceFolder, const std::vector<std::wstring>& names,
                     const std::vector<std::wstring>& only) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  const std::wstring target = JoinPath(root, sub);
  if (!MakeTargetFolder(target)) return false;
  // The start puts right what a cut copy left on the volume only when the volume is there
  // then; a copy onto it puts its folder right first in any case.
  RecoverFolderCopiesIn(target);
  return RunPrepared<m7100::Copier>(
      ReplaceKT9WithPX6(g_TextsMessages.SavingToHWb), [&only](m7100::Copier& job) { job.CopyOnly(only); },
      sourceFolder, target, names, 1);
}

void ImportFromFlashDisc(const std::wstring& sub, const std::wstring& targetFolder) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) {
    MainLog.WriteLog(0, L"flash path empty");
    return;
  }
  const std::wstring source = JoinPath(root, sub);
  CreateDirTree(source);
  std::vector<WIN32_FIND_DATAW> candidates;
  ListFolderDropBroken(candidates, source, kImportMarker, L"*");
  if (candidates.empty()) return;
  for (const WIN32_FIND_DATAW& entry : candidates) MainLog.WriteLog(0, L"To import: %s", entry.cFileName);
  const std::wstring marker = kImportMarker;
  RunWithProgress<m7100::Importer>(ReplaceKT9WithPX6(g_TextsMessages.LoadingFromHwb), source, targetFolder, &marker,
                                   candidates);
}

// ---- Marked files (the balancer's jobs)

void ImportMarkedFromFlashDisc(const std::wstring& sub, const std::wstring& targetFolder,
                               const std::function<bool(const std::wstring& name)>& wanted) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) {
    MainLog.WriteLog(0, L"flash path empty");
    return;
  }
  const std::wstring source = JoinPath(root, sub);
  CreateDirTree(source);
  std::vector<WIN32_FIND_DATAW> marks;
  ListFolder(marks, source, std::wstring(L"*") + m7100::kImportSuffix);
  const std::wstring suffix = m7100::kImportSuffix;
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& mark : marks) {
    const std::wstring file = mark.cFileName;
    if (file.size() < suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::wstring name = file.substr(0, file.size() - suffix.size());
    // The volume is written by other machines: a name that would leave either folder or
    // name the folder itself is never copied.
    if (!IsPlainName(name)) {
      MainLog.WriteLog(0, L"import skipped, no file name: \"%s\"", file.c_str());
      continue;
    }
    // Copied over a local file of that name, a companion of a job (its backup, a part of
    // a save) would replace the job's own; a name the list cannot show could never be used.
    if (!wanted(name)) {
      MainLog.WriteLog(0, L"import skipped, no name of the list: \"%s\"", file.c_str());
      continue;
    }
    MainLog.WriteLog(0, L"To import: %s", name.c_str());
    names.push_back(name);
  }
  if (names.empty()) return;
  RunWithProgress<m7100::ImporterFiles>(ReplaceKT9WithPX6(g_TextsMessages.LoadingFromHwb), source, targetFolder, names);
}

void DeleteWithProgress(const std::wstring* sub, const std::wstring& localFolder,
                        const std::vector<std::wstring>& names) {
  std::wstring volumeFolder;
  if (sub != nullptr && HasFlashDisc()) {
    const std::wstring root = WaitForFlashDisc();
    if (root.empty()) return;
    const std::wstring folder = JoinPath(root, *sub);
    if (PathExists(folder.c_str())) volumeFolder = folder;
  }
  RunWithProgress<m7100::Deleter>(g_TextsMessages.Deleting, &volumeFolder, &localFolder, names);
}

// ---- Single items on the volume and "Export All" ----

namespace {

// A name that stays one entry of the folder it is joined to.
bool IsPlainEntryName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](wchar_t c) { return c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f; });
}

template <class Delete>
bool DeleteOnFlashDisc(const std::wstring& sub, const std::wstring& name, Delete remove) {
  if (AppPaths::Get().FlashDiscDir.empty()) return true;
  if (!IsPlainEntryName(sub) || !IsPlainEntryName(name)) return false;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  const std::wstring folder = JoinPath(root, sub);
  if (!MakeTargetFolder(folder)) return false;
  const std::wstring path = JoinPath(folder, name);
  const m7100::Ret code = remove(path);
  if (code == m7100::NoError) return true;
  ShowPathFailure(code, path, path, ::GetLastError());
  return false;
}

// The closing box of Export All: how many of the projects were copied, and which were left
// out. Those left out count among the projects, so that the numbers add up.
void ShowExportAllSummary(int copied, std::size_t planned, bool cancelled, const std::vector<std::wstring>& skipped) {
  CString text;
  if (cancelled) {
    text.Format(L"Cancelled: %d of %d projects copied.", copied, static_cast<int>(planned));
  } else {
    text.Format(L"%d of %d projects copied.", copied, static_cast<int>(planned));
  }
  if (!skipped.empty()) {
    text += L"\nNot replaced (not the instrument's):";
    for (const std::wstring& name : skipped) text += CString(L"\n") + name.c_str();
  }
  MainLog.WriteLog(0, L"Export All: %d of %d copied, %d skipped%s", copied, static_cast<int>(planned),
                   static_cast<int>(skipped.size()), cancelled ? L", cancelled" : L"");
  ShowMessage(g_TextsMenuGlobals.ExportAll, text);
}

}  // namespace

std::wstring GetFlashDiscItemPath(const std::wstring& name) {
  if (!IsPlainEntryName(name)) return {};
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return {};
  return JoinPath(root, name);
}

bool DeleteFolderOnFlashDisc(const std::wstring& sub, const std::wstring& name) {
  return DeleteOnFlashDisc(sub, name, [](const std::wstring& path) { return DeleteDirSafe(path); });
}

bool DeleteFileOnFlashDisc(const std::wstring& sub, const std::wstring& name) {
  return DeleteOnFlashDisc(sub, name, [](const std::wstring& path) { return DeleteFileSafe(path); });
}

bool CopyDataFoldersWithProgress() {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return false;
  ExportAllCopier::Plan plan;
  try {
    plan = ExportAllCopier::MakePlan(AppPaths::Get().DataDir, root);
  } catch (const utils::UtilsError& error) {
    error.Show();
    return false;
  }
  GuiLongProcessDlg dialog;
  ExportAllCopier job(plan.pairs, &dialog);
  dialog.SetProcess(ReplaceKT9WithPX6(g_TextsMessages.SavingToHWb), &job);
  MyDialog::DoModal(dialog);
  ShowExportAllSummary(job.Copied(), plan.Projects(), dialog.WasCancelled(), plan.skipped);
  return !dialog.GetError();
}

std::wstring GetFlashDiscSubfolder(const std::wstring& name) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return std::wstring();
  const std::wstring folder = JoinPath(root, name);
  // A file of that name is no folder to write into: told as a folder that cannot be made.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::path(folder), error) &&
      !std::filesystem::is_directory(std::filesystem::path(folder), error)) {
    CString text;
    text.Format(L"%s\n%s", folder, GetRetText(m7100::ItemExists));
    ShowMessage(GetRetText(m7100::DirNotCreated), text);
    return std::wstring();
  }
  return CreateDirectoryOrTell(folder) ? folder : std::wstring();
}

std::wstring GetReportFolder(const std::wstring& name, const std::wstring& local) {
  if (!HasFlashDisc()) return local;
  const std::wstring root = WaitForFlashDisc();
  return root.empty() ? std::wstring() : JoinPath(root, name);
}
