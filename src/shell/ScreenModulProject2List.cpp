// The project list of a project module page and its commands: New, Copy, Rename, Delete,
// Clear Data and Export.

#include <cstdint>
#include <vector>

#include "controls/dialogs/BusyNotifier.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextHelpers.h"
#include "core/values/FileTimes.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/Project2Wnd.h"
#include "shell/ScreenModulProject.h"
#include "shell/ScreenModulProject2.h"

namespace {

// Joins the two halves of a file time into one number: high 1 and low 5 give 4294967301. The cast
// has to come before the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t TagOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

bool ScreenModulProject2::MeasuredDataOf(const std::wstring& name) {
  // A module's reader that breaks its promise still leaves the menu usable.
  try {
    return HasMeasuredData(CString(name.c_str()));
  } catch (...) {
    // The project counts as having no data, so Clear Data is not offered on its account, while the
    // other checked projects are still asked.
    MainLog.WriteLog(Logger::kDefaultLevel, L"the data of project \"%s\" could not be read", name);
    return false;
  }
}

// Returns the list only when it is the project list and no second list lies over it. The commands
// below call this first and give up on null, so they cannot act on the rows of some other list.
MySelectDlg* ScreenModulProject2::GetProjectList() const {
  MySelectDlg* list = GetListWindow();
  return list != nullptr && GetSecondList() == nullptr && list->GetDlgCtrlID() == kProjectList ? list : nullptr;
}

// Rebuilds the list from the module folder each time, so any list pointer, row number or selection
// taken before the call is out of date. Callers fetch the list again through GetProjectList.
void ScreenModulProject2::ShowProjectList() {
  Close(false);
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  // The list may fail to open or be gone again afterwards, so both the result and the pointer are
  // checked before the options are set.
  if (!OpenList(kProjectList)) return;
  MySelectDlg* list = GetListWindow();
  if (list == nullptr) return;
  MySelectDlg::Options& options = list->options;
  options.title = g_TextsMenuProject.ProjectList;
  options.titleInSecondBar = true;
  options.paging = true;
  options.find = true;
  options.enterAllowed = true;
  options.escAllowed = true;
  options.moduleMenu = true;
  options.moduleMenuText = g_TextsMenu.Project;
  options.okText = g_TextsButtons.Ok;
  options.cancelText = g_TextsMenu.MainScreen;
  list->SetCheckOnSelect(true);
  const std::wstring folder = GetModuleFolder();
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolderDropBroken(listing, folder, std::wstring(), L"*");
  std::vector<CString> names;
  for (const WIN32_FIND_DATAW& entry : listing) names.emplace_back(entry.cFileName);
  // Sorted before the ids are given out, so the ids 0, 1, 2 and so on follow the order in which
  // the rows are added.
  SortTexts(names);
  UINT id = 0;
  for (const CString& name : names) {
    // The tag carries the modification time of the project's folder entry next to its name.
    const std::uint64_t tag = TagOf(GetFileModifiedFileTime(JoinPath(folder, name.str()).c_str()));
    list->AddOptionWithTag(name, &tag, id++);
  }
  ResetList();
}

// Used after New, Copy and Rename: the row of the new name is known only by its text, as sorting
// may have put it anywhere.
void ScreenModulProject2::ShowListSelecting(const CString& name) {
  ShowProjectList();
  if (MySelectDlg* list = GetProjectList()) list->SelectByText(name);
}

// Runs the operation inside the name dialog's check. A failure is shown and kAskNameAgain keeps
// the dialog going, so the user can try another name without starting over. The operation may
// therefore run several times and should record its result only after its work has succeeded.
bool ScreenModulProject2::AskProjectName(const CString& proposal, const CString& failureText, const wchar_t* logText,
                                         const std::function<void(const CString&)>& operation) {
  return AskNameUntilTaken(g_TextsMessages.EnterNewName, proposal, ScreenModulProject::kMaxNameLength,
                           [&](const CString& name) {
                             utils::UtilsError failure;
                             const bool done = TryProjectOperation(failureText, logText, [&] {
                               if (!IsTypedProjectName(name)) {
                                 // Thrown rather than returned, so a bad name takes the same path
                                 // as a failed operation: TryProjectOperation reports it and the
                                 // message box shows it under the same failure text.
                                 throw utils::UtilsError(GetRetText(m7100::InvalidName), CString());
                               }
                               operation(name);
                             }, failure);
                             if (done) return static_cast<int>(m7100::NoError);
                             ShowFailure(failure);
                             return kAskNameAgain;
                           });
}

void ScreenModulProject2::CreateNewProject() {
  const std::wstring folder = GetModuleFolder();
  // The module folder has to exist before a free numbered name is looked for in it and before a
  // project can be created there.
  if (!CreateDirectoryOrTell(folder)) return;
  CString created;
  const bool done = AskProjectName(MakeNumberedName(CString(folder), GetDefaultProjectName()),
                                   g_TextsMessages.ErrCreatingProject, L"Error while creating project",
                                   [&](const CString& name) {
                                     CreateProject(name);
                                     // Set only once CreateProject has returned, so a name that
                                     // failed on an earlier try is never the one selected in the
                                     // list.
                                     created = name;
                                   });
  if (done) ShowListSelecting(created);
}

void ScreenModulProject2::CopySelectedProject() {
  MySelectDlg* list = GetProjectList();
  // Copy works on the current row alone. With rows checked it would be unclear which one is meant,
  // so it does nothing; FillModuleMenu disables the item by the same rule.
  if (list == nullptr || !list->HasCurrent() || list->HasChecked()) return;
  const CString source = list->GetCurText();
  const CString prefix(AddCopySuffix(source.str()));
  CString copied;
  const bool done = AskProjectName(MakeNumberedName(CString(GetModuleFolder()), prefix),
                                   g_TextsMessages.ErrCopyingProject, L"Error while copying project",
                                   [&](const CString& target) {
                                     // Only the project itself is copied, not its measured data,
                                     // so the copy starts out empty.
                                     CopyProjectWithoutData(source, target);
                                     copied = target;
                                   });
  if (done) ShowListSelecting(copied);
}

void ScreenModulProject2::RenameSelectedProject() {
  MySelectDlg* list = GetProjectList();
  if (list == nullptr || !list->HasCurrent() || list->HasChecked()) return;
  const CString oldName = list->GetCurText();
  bool renamed = false;
  CString newName;
  const bool done = AskProjectName(oldName, g_TextsMessages.ErrRenamingProject, L"Error while renaming project",
                                   [&](const CString& name) {
                                     // Confirming the old name is no error: the dialog ends
                                     // normally, but renamed stays false and the list is neither
                                     // rebuilt nor reselected.
                                     if (name.str() == oldName.str()) return;
                                     RenameProject(oldName, name);
                                     renamed = true;
                                     newName = name;
                                   });
  if (done && renamed) ShowListSelecting(newName);
}

void ScreenModulProject2::DeleteCheckedProjects() {
  MySelectDlg* list = GetProjectList();
  if (list == nullptr || list->GetCellCount() == 0) return;
  // Receives the row of the first name, which is used after the rebuild to put the selection near
  // where it was; it stays -1 when no row is reported.
  int first = -1;
  std::vector<std::wstring> names;
  list->GetCheckedTexts(names, first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Delete, g_TextsMessages.DeleteItems, names)) return;
  const std::wstring sub = GetProjectFolderName();
  DeleteWithProgress(&sub, GetModuleFolder(), names);
  ShowProjectList();
  if (MySelectDlg* shown = GetProjectList(); shown != nullptr && shown->GetCellCount() > 0) {
    // Rows have gone, so the old row number may lie past the end. With five rows and rows 3 and 4
    // deleted, first is 3 while only rows 0 to 2 remain, hence the clamped call; a negative first
    // becomes 0.
    shown->SelectCellClamped(static_cast<UINT>(first < 0 ? 0 : first));
  }
}

// Clears the projects one after another; a failure in one is reported and does not keep the rest
// from being cleared.
void ScreenModulProject2::ClearSelectedProject() {
  MySelectDlg* list = GetProjectList();
  if (list == nullptr || list->GetCellCount() == 0) return;
  int first = -1;
  std::vector<std::wstring> names;
  list->GetCheckedTexts(names, first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Clear, g_TextsMessages.ClearItems, names)) return;
  {
    // The block ends the notice before ShowProjectList puts up its own.
    BusyNotifier busy(g_TextsMessages.Clearing, false, false);
    for (const std::wstring& name : names) {
      utils::UtilsError failure;
      if (!TryProjectOperation(g_TextsMessages.ErrClearingProject, L"Error while clearing project",
                               [&] { ClearProjectData(CString(name.c_str())); }, failure)) {
        // Told as it happens, then the next project: the notice steps aside while the box is up.
        busy.Close();
        ShowFailure(failure);
        busy.Open(g_TextsMessages.Clearing, false, false);
      }
    }
  }
  ShowProjectList();
  // Clearing removes no project, so the same row normally still holds the same one. The range is
  // checked all the same, because the folder has been read afresh and may have changed.
  if (MySelectDlg* shown = GetProjectList(); shown != nullptr && first >= 0 &&
                                              static_cast<UINT>(first) < shown->GetCellCount()) {
    shown->SelectCell(static_cast<UINT>(first), true);
  }
}

void ScreenModulProject2::CopyCheckedToDisc() {
  MySelectDlg* list = GetProjectList();
  // The disc is tested again here although the menu item depends on it, since it can be pulled out
  // between opening the menu and choosing the item.
  if (list == nullptr || list->GetCellCount() == 0 || !HasFlashDisc()) return;
  int first = -1;
  std::vector<std::wstring> names;
  list->GetCheckedTexts(names, first);
  if (!names.empty()) CopyToFlashDisc(GetProjectFolderName(), GetModuleFolder(), names);
}

// ---- The list's module menu and events

void ScreenModulProject2::FillModuleMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  // An open project owns the menu. OnModuleMenu tests in the same order, which it must, because
  // the ids chosen there belong to whoever filled the menu here.
  if (projectWnd_) {
    projectWnd_->FillModuleMenu(*menu);
    return;
  }
  MySelectDlg* list = GetProjectList();
  if (list == nullptr) return;
  const bool rows = list->GetCellCount() > 0;
  // True when there are rows and none is checked, so that the current row is the only one meant.
  const bool single = rows && !list->HasChecked();
  bool measured = false;
  if (rows) {
    int first = -1;
    std::vector<std::wstring> names;
    list->GetCheckedTexts(names, first);
    // One project with data is enough to enable Clear Data, so the search stops at the first and
    // spares reading the others.
    for (const std::wstring& name : names) {
      if (MeasuredDataOf(name)) {
        measured = true;
        break;
      }
    }
  }
  menu->AddCommandItem(g_TextsMenuProject.New, kNew, true);
  menu->AddCommandItem(g_TextsMenuProject.Copy, kCopy, single);
  menu->AddCommandItem(g_TextsMenuProject.Rename, kRename, single);
  menu->AddCommandItem(g_TextsMenuProject.Delete, kDelete, rows);
  menu->AddCommandItem(g_TextsMenuProject.ClearData, kClearData, measured);
  // Without a disc the item is left out altogether, not just disabled.
  if (HasFlashDisc()) menu->AddCommandItem(g_TextsMenuProject.Export, kExport, rows);
}

void ScreenModulProject2::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  if (projectWnd_) {
    projectWnd_->OnModuleMenuCommand(id);
    return;
  }
  if (GetProjectList() == nullptr) return;
  switch (id) {
    case kNew: CreateNewProject(); break;
    case kCopy: CopySelectedProject(); break;
    case kRename: RenameSelectedProject(); break;
    case kDelete: DeleteCheckedProjects(); break;
    case kClearData: ClearSelectedProject(); break;
    case kExport: CopyCheckedToDisc(); break;
    default: break;
  }
}

// Handles the project list's notices; those of other lists go to the base class. Enter and the
// right key both open the chosen project, and cancel leaves the page.
void ScreenModulProject2::OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) {
  if (listKind != kProjectList) {
    ScreenModul::OnUpdateCommand(notice, listKind, id, row, text);
    return;
  }
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    // The name is copied because text is the caller's string, and windows are closed and opened
    // before the name is last used.
    const CString name = text;
    CloseProjectWindow(false);
    const bool opened = OpenProject(name);
    if (GetSafeHwnd() == nullptr) return;  // left while the project opened
    if (opened) {
      // The list stays up until the project has opened, and only then gives way to its window.
      // After a failure it is built anew, so the user can choose again.
      CloseList(true);
    } else {
      ShowProjectList();
    }
  } else if (notice == MyCellBox::kNoticeCancel) {
    ExitToParent();
  }
}
