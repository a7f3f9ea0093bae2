/*
 * Runs a page that lists project folders and works on one open project at a time. A non-empty
 * projectName_ marks a project as open: OpenProject sets it once the subclass has opened the
 * files, and CloseProject, Exit and the list commands go by it. The list's menu commands ask for a
 * name or a confirmation, let the ProjectManager do the folder work, then rebuild the list and
 * select a row. The steps for the data volume are taken only while HasFlashDisc holds, which is
 * tested anew after dialogs because the volume can go meanwhile.
 */
#include "shell/ScreenModulProject.h"

#include <algorithm>

#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ProjectManager.h"

// With the dot, slash and backslash among them, a typed name stays one folder component: neither
// ".." nor "a\b" gets through.
const wchar_t ScreenModulProject::kNameExcluded[] = L"./\\|?*<>:\"";

namespace {

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

}  // namespace

bool IsTypedProjectName(const CString& name) {
  const std::wstring text = name.str();
  if (text.empty() || static_cast<int>(text.size()) > ScreenModulProject::kMaxNameLength) return false;
  for (wchar_t c : text) {
    // Catches tabs and line breaks, which kNameExcluded does not list.
    if (c < 0x20) return false;
  }
  return text.find_first_of(ScreenModulProject::kNameExcluded) == std::wstring::npos;
}

ScreenModulProject::ScreenModulProject() = default;

ScreenModulProject::~ScreenModulProject() = default;

int ClearTextCallback(CString& text) {
  text.Empty();
  return 0;
}

// ---- Entry, opening and closing

void ScreenModulProject::Activate() {
  ScreenModul::Activate();
  // Comes before the import and the listing, so that both have a root folder to work on.
  if (manager_ != nullptr && !PathExists(manager_->rootFolder.c_str())) CreateDirTree(manager_->rootFolder);
  if (HasFlashDisc() && manager_ != nullptr) {
    Log(L"importing from flash...");
    manager_->ImportFromDisc();
    Log(L"imported");
  }
  SetFocus();
  OnEnterProjects();
  // An empty start name skips the opening, and a failed opening falls back to the list in the same
  // way.
  const bool opened = !startProject_.IsEmpty() && OpenProject(startProject_);
  // A module may ask for settings while its project opens, and the page be left meanwhile.
  if (GetSafeHwnd() == nullptr) return;
  if (opened) {
    OnProjectOpened();
  } else {
    Log(L"creating project list...");
    FillProjectList();
    Log(L"created");
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// OpenList must come first, since GetListWindow then returns the window whose options and rows are
// set here. The busy notice stays up until the method returns.
void ScreenModulProject::FillProjectList() {
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  OpenList(kProjectList);
  MySelectDlg* list = GetListWindow();
  if (list != nullptr && manager_ != nullptr) {
    list->options.title = manager_->listTitle;
    list->options.titleInSecondBar = true;
    list->options.enterAllowed = true;
    list->options.escAllowed = true;
    list->options.okText = g_TextsButtons.Ok;
    list->options.cancelText = g_TextsMenu.MainScreen;
    // A manager without a button text gets no module menu on its list.
    list->options.moduleMenu = !manager_->buttonText.IsEmpty();
    list->options.moduleMenuText = manager_->buttonText;
    list->SetCheckOnSelect(true);
    manager_->ListProjects(*list);
  }
  ResetList();
}

bool ScreenModulProject::OpenProject(const CString& name) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" opening...", name);
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  const bool opened = OpenProjectFiles(name);
  // Set only on success, so that after a failed opening CloseProject and Exit still see no open
  // project.
  if (opened) projectName_ = name;
  Log(opened ? L"project opened" : L"project not opened");
  return opened;
}

// The views are closed even when no project is open. The name is emptied last, because the log,
// the folder on the volume and the question still need it. ProjectNeedsExport is asked after
// CloseProjectFiles, so the subclass must still be able to answer once its files are closed.
void ScreenModulProject::CloseProject(bool force) {
  CloseViews();
  if (projectName_.IsEmpty()) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" closing...", projectName_);
  CloseProjectFiles(force);
  if (HasFlashDisc() && manager_ != nullptr && ProjectNeedsExport()) {
    // A forced close asks nothing: even with exportQuestion on, it only prepares the folder on the
    // volume.
    if (!GetInstrumentGlobals().exportQuestion || force) {
      manager_->PrepareDiscFolder(projectName_.str());
    } else {
      AskExportOnClose(projectName_);
    }
  }
  Log(L"project closed");
  projectName_.Empty();
}

// There are three outcomes. Yes with a manager that offers no disc data copies the whole project
// and ends there. Yes with one that does exports the data and then prepares the folder. Any other
// answer only prepares the folder, so that the project can still be exported later.
void ScreenModulProject::AskExportOnClose(const CString& name) {
  if (!HasFlashDisc() || manager_ == nullptr) return;
  CString question;
  question.Format(ReplaceKT9WithPX6(g_TextsMessages.LoadToHwbQuestion).GetString(), name);
  const int answer = ShowYesNoMessage(question, CString());
  if (!HasFlashDisc()) return;  // the volume went while the question was up
  if (answer == CMsgDlg::kYes && !manager_->OffersDiscData()) {
    manager_->CopyToDisc({name.str()});
    return;
  }
  if (answer == CMsgDlg::kYes) manager_->ExportData({name.str()});
  manager_->PrepareDiscFolder(name.str());
}

void ScreenModulProject::Close(bool force) { CloseProject(force); }

// With a project open, going back leads to the project list and the page stays; only from the list
// does the base class handle the exit.
bool ScreenModulProject::Exit() {
  if (projectName_.IsEmpty()) return Screen::Exit();
  CloseToProjectList();
  return true;
}

// The copy is needed: RebuildAndSelectName takes a reference and closes the project first, which
// empties projectName_. Passed directly, the name would be empty by the time the row is selected.
void ScreenModulProject::CloseToProjectList() { RebuildAndSelectName(CString(projectName_)); }

void ScreenModulProject::OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) {
  if (listKind != kProjectList) {
    ScreenModul::OnUpdateCommand(notice, listKind, id, row, text);
    return;
  }
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    // The list is closed only after a successful opening, so a failure leaves it up for another
    // choice. The window is tested because the page can be left while the project opens.
    if (OpenProject(text) && GetSafeHwnd() != nullptr) {
      CloseList(false);
      OnProjectOpened();
    }
  } else if (notice == MyCellBox::kNoticeCancel) {
    ExitToParent();
  }
}

// ---- The project list's menu

MySelectDlg* ScreenModulProject::ProjectList() const {
  MySelectDlg* list = GetListWindow();
  // A second list on top also gives null, so the menu commands do nothing while one is open.
  return list != nullptr && GetSecondList() == nullptr && list->GetDlgCtrlID() == kProjectList ? list : nullptr;
}

std::vector<std::wstring> ScreenModulProject::ChosenProjects(int& first) const {
  std::vector<std::wstring> names;
  // Stays -1, with no names, when the project list is not the open list; RebuildAndSelectIndex
  // turns a negative index into row 0.
  first = -1;
  if (MySelectDlg* list = ProjectList()) list->GetCheckedTexts(names, first);
  return names;
}

void ScreenModulProject::FillModuleMenu(MyListBox* menu) {
  if (menu == nullptr || manager_ == nullptr) return;
  MySelectDlg* list = ProjectList();
  const bool rows = list != nullptr && list->GetCellCount() > 0;
  // Copy and Rename work on the current row alone, so they are meant for a list without check
  // marks; the other commands take all the checked rows.
  const bool single = rows && !list->HasChecked();
  int first = -1;
  const std::vector<std::wstring> chosen = ChosenProjects(first);
  // One fitting project among the chosen is enough: with three checked and one holding content,
  // the test for Clear Data is true.
  const auto any = [&chosen](auto test) {
    for (const std::wstring& name : chosen)
      if (test(name)) return true;
    return false;
  };
  menu->AddCommandItem(g_TextsMenuProject.Copy, kCopy, single);
  menu->AddCommandItem(g_TextsMenuProject.Rename, kRename, single);
  menu->AddCommandItem(g_TextsMenuProject.Delete, kDelete, rows);
  menu->AddCommandItem(g_TextsMenuProject.ClearData, kClearData,
                       any([this](const std::wstring& n) { return manager_->HasContent(n); }));
  if (!HasFlashDisc()) return;
  const bool data = manager_->OffersDiscData();
  if (data) {
    menu->AddCommandItem(g_TextsMenuProject.ExportData, kExportData,
                         any([this](const std::wstring& n) { return manager_->CanExportData(n); }));
  }
  if (manager_->OffersDiscExport()) {
    // Beside a row for exporting data, this one is named as the project export to tell the two
    // apart; alone it is plain Export.
    menu->AddCommandItem(data ? g_TextsMenuProject.ExportProject : g_TextsMenuProject.Export, kExport,
                         any([this](const std::wstring& n) { return manager_->CanCopyToDisc(n); }));
  }
}

void ScreenModulProject::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  // The copy, rename, delete and clear methods use manager_ without testing it, so this test is
  // their guard; another caller must make sure a manager is set.
  if (ProjectList() == nullptr || manager_ == nullptr) return;
  int first = -1;
  switch (id) {
    case kCopy: CopyProject(); break;
    case kRename: RenameProject(); break;
    case kDelete: DeleteProjects(); break;
    case kClearData: ClearProjects(); break;
    case kExportData:
      // Tested again here, as the volume can be removed while the menu is open.
      if (HasFlashDisc()) manager_->ExportData(ChosenProjects(first));
      break;
    case kExportAll:
    case kExport:
      if (HasFlashDisc()) manager_->CopyToDisc(ChosenProjects(first));
      break;
    default: break;
  }
}

// ---- List commands

template <class Action>
bool ScreenModulProject::AskName(const CString& proposal, Action action) {
  return AskNameUntilTaken(g_TextsMessages.EnterNewName, proposal, kMaxNameLength, [&](const CString& name) {
    // The length goes first because it has its own message. InvalidName is then left for an empty
    // name or a character that is not allowed.
    if (CheckTypedNameLength(name, kMaxNameLength) != m7100::NoError) return kAskNameAgain;
    return IsTypedProjectName(name) ? action(name) : m7100::InvalidName;
  });
}

// Each pass cuts the source by the excess and builds the proposal again, since a shorter name may
// get a different number. With a limit of 49 and a proposal of 56 characters, 7 are cut from the
// end of the source. The source shrinks on each pass, so the loop ends when the proposal fits or
// nothing is left to cut.
CString MakeCopyProposal(const std::wstring& folder, const std::wstring& source, int maxLength) {
  std::wstring base = source;
  for (;;) {
    const CString proposal = MakeNumberedName(CString(folder), CString(AddCopySuffix(base)));
    const int excess = proposal.GetLength() - maxLength;
    if (excess <= 0 || base.empty()) return proposal.Left(maxLength);
    // The excess can be larger than what is left: 5 characters with an excess of 8 are erased from
    // position 0, not from a wrapped-around one.
    base.erase(base.size() - std::min(base.size(), static_cast<std::size_t>(excess)));
  }
}

int CheckTypedNameLength(const CString& name, int maxLength) {
  if (name.GetLength() <= maxLength) return m7100::NoError;
  CString limit;
  limit.Format(g_TextsMessages.TextLimitReached.GetString(), maxLength);
  ShowMessage(g_TextsMessages.InvalidName, limit);
  return kAskNameAgain;
}

bool AskNameUntilTaken(const CString& prompt, const CString& proposal, int maxLength,
                       const std::function<int(const CString&)>& action) {
  CTextEditDlg entry = CTextEditDlg::NameEntry(prompt, proposal, maxLength, ScreenModulProject::kNameExcluded);
  while (MyDialog::DoModal(entry) == MyDialog::kOk) {
    const int code = action(entry.GetText());
    if (code == m7100::NoError) return true;
    if (code != kAskNameAgain) ShowMessage(GetRetText(code), CString());
  }
  return false;
}

void ScreenModulProject::CopyProject() {
  MySelectDlg* list = ProjectList();
  if (list == nullptr || !list->HasCurrent()) return;
  // Taken as a copy before the entry opens, because the action rebuilds the list after the
  // copying.
  const CString source = list->GetCurText();
  const CString proposal = MakeCopyProposal(manager_->rootFolder, source.str(), kMaxNameLength);
  AskName(proposal, [&](const CString& target) {
    const int code = manager_->CopyProject(source.str(), target.str());
    if (code != m7100::NoError) return code;
    if (HasFlashDisc()) manager_->PrepareDiscFolder(target.str());
    RebuildAndSelectName(target);
    return code;
  });
}

void ScreenModulProject::RenameProject() {
  MySelectDlg* list = ProjectList();
  if (list == nullptr || !list->HasCurrent()) return;
  const CString oldName = list->GetCurText();
  AskName(oldName, [&](const CString& newName) {
    const int code = manager_->RenameProject(oldName.str(), newName.str());
    if (code != m7100::NoError) return code;
    // Follows only a successful local rename, so a refused name leaves the folder on the volume as
    // it was.
    if (HasFlashDisc()) RenameOnFlashDisc(manager_->discFolderName, oldName.str(), newName.str());
    RebuildAndSelectName(newName);
    return code;
  });
}

bool ConfirmForProjects(const CString& verb, const CString& countFormat, const std::vector<std::wstring>& names) {
  CString question;
  // Callers have already turned away an empty selection, so the other branch means two or more.
  if (names.size() == 1) {
    question.Format(L"%s %s?", verb, names.front());
  } else {
    question.Format(countFormat.GetString(), static_cast<int>(names.size()));
  }
  return ShowYesNoMessage(question, CString()) == CMsgDlg::kYes;
}

void ScreenModulProject::DeleteProjects() {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Delete, g_TextsMessages.DeleteItems, names)) return;
  DeleteWithProgress(&manager_->discFolderName, manager_->rootFolder, names);
  // The index dates from before the deletion and may now lie past the end: with rows 3 and 4 of
  // five deleted, first is 3 while only rows 0 to 2 remain. Hence the clamped selection.
  RebuildAndSelectIndex(first);
}

// Projects are cleared one by one, and the first failure ends the run: those before it stay
// cleared, those after it are untouched. The list is rebuilt in either case.
void ScreenModulProject::ClearProjects() {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Clear, g_TextsMessages.ClearItems, names)) return;
  {
    BusyNotifier busy(g_TextsMessages.Clearing, false, false);
    for (const std::wstring& name : names) {
      const int code = manager_->ClearProject(name);
      if (code != m7100::NoError) {
        // The busy notice is taken down before the message box comes up.
        busy.Close();
        ShowMessageLines(g_TextsMessages.CannotClearItem, {GetRetText(code)});
        break;
      }
      if (HasFlashDisc()) manager_->PrepareDiscFolder(name);
    }
  }
  RebuildAndSelectIndex(first);
}

void ScreenModulProject::RebuildAndSelectIndex(int index) {
  FillProjectList();
  MySelectDlg* list = ProjectList();
  if (list == nullptr || list->GetCellCount() == 0) return;
  list->SelectCellClamped(static_cast<UINT>(index < 0 ? 0 : index));
}

void ScreenModulProject::RebuildAndSelectName(const CString& name) {
  // After a copy or rename in the list no project is open, so this closes just the views; coming
  // from an open project it may ask about the export.
  CloseProject(false);
  FillProjectList();
  if (MySelectDlg* list = ProjectList()) list->SelectByText(name);
}
