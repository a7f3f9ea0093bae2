// The analyser page's project commands on the project list: new, copy without data, rename,
// delete, clear data and checks, notes, lock and unlock. Every command keeps the project's
// folder on the data volume in step (a placeholder for a changed project, the disc copy
// renamed or deleted with it).

#include <algorithm>
#include <string>
#include <vector>

#include "boards/Instrument.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "core/text/FileTexts.h"
#include "files/Project.h"
#include "files/ProjectItem.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "projects/RouteProjectFiles.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ScreenModulProject.h"

namespace {

constexpr int kMaxNewProjectName = 100;
constexpr int kLockCodeLength = 3;

// The name prompt of a project whose root is of the node type; false for a type without one.
bool NamePrompt(std::uint32_t nodeType, bool route, CString& prompt) {
  CString typeWord;
  return ScreenModulAnalyser::GetNewItemTexts(static_cast<int>(nodeType), route, typeWord, prompt);
}

// A new project's root: an item of the node type; a measuring place measures as board 0 is
// set up now.
ProjectItem MakeProjectRoot(std::uint32_t nodeType, const CString& name) {
  ProjectItem root;
  if (nodeType == kNodeMeasPlace) {
    root.MakeMeasPlace();
    if (const MeasPlaceSetup* board = GetInstrument().GetMeasSettings(0)) root.node.measPlace.Assign(*board);
  }
  root.node.nodeType = nodeType;
  std::string stored;
  WideToMultiByte(name.GetString(), 0, stored);
  root.SetName(stored.c_str(), 0);
  return root;
}

// The proposed name of a copy: "_copy" goes before the last dot and the first free number
// after it ("Plant.A" proposes "Plant_copy.A01"). A long source name loses the end of its
// part before the dot so that the proposal stays within the length a name may have.
CString CopyProposal(const std::wstring& folder, const std::wstring& source, int maxLength) {
  std::wstring base = source;
  for (;;) {
    const CString proposal = MakeNumberedName(CString(folder), CString(InsertBeforeExtension(base, L"_copy")));
    const int excess = proposal.GetLength() - maxLength;
    if (excess <= 0 || base.empty()) return proposal.Left(maxLength);
    const std::size_t dot = base.rfind(L'.');
    const std::size_t stem = dot == std::wstring::npos || dot == 0 ? base.size() : dot;
    const std::size_t cut = std::min(stem, static_cast<std::size_t>(excess));
    base.erase(stem - cut, cut == 0 ? base.size() : cut);
  }
}

// A copied or renamed project's name is at most the length a name may have (a proposal made
// of a longer name, or a pasted text, may be longer); a longer one is refused here, and told,
// and the name is asked again. The project layer judges the rest.
int CheckNameLength(const CString& name) { return CheckTypedNameLength(name, ScreenModulProject::kMaxNameLength); }

}  // namespace

// ---- The chosen projects

MySelectDlg* ScreenModulAnalyser::ProjectList() const {
  MySelectDlg* list = GetListWindow();
  return list != nullptr && GetSecondList() == nullptr && list->GetDlgCtrlID() == kProjectList ? list : nullptr;
}

std::vector<std::wstring> ScreenModulAnalyser::ChosenProjects(int& first) const {
  std::vector<std::wstring> names;
  first = -1;
  if (MySelectDlg* list = ProjectList()) list->GetCheckedTexts(names, first);
  return names;
}

// One project: rows, nothing checked, a current row; its name, else empty.
CString ScreenModulAnalyser::SingleProject() const {
  MySelectDlg* list = ProjectList();
  if (list == nullptr || list->GetCellCount() == 0 || list->HasChecked() || !list->HasCurrent()) return CString();
  return list->GetCurText();
}

void ScreenModulAnalyser::RebuildProjectList(int index) {
  FillProjectList();
  MySelectDlg* list = ProjectList();
  if (list == nullptr || list->GetCellCount() == 0) return;
  list->SelectCellClamped(static_cast<UINT>(index < 0 ? 0 : index));
}

void ScreenModulAnalyser::RebuildProjectList(const CString& name) {
  FillProjectList();
  if (MySelectDlg* list = ProjectList()) list->SelectByText(name);
}

// ---- Commands

bool ScreenModulAnalyser::RunProjectCommand(int id) {
  if (ProjectList() == nullptr) return false;
  switch (id) {
    case kCmdNew: NewProject(mode_.IsRoute() ? kNodeRoot : kNodeMeasPlace); break;
    case kCmdNewSet: NewProject(kNodeMeasPlace); break;
    case kCmdNewLevel1: NewProject(kNodeMachine); break;
    case kCmdNewLevel2: NewProject(kNodeRoot); break;
    case kCmdCopyProject: CopyProjectWithoutData(); break;
    case kCmdRenameProject: RenameProject(); break;
    case kCmdDeleteProjects: DeleteProjects(); break;
    case kCmdClearProjects: ClearProjects(); break;
    case kCmdClearChecks: ClearProjectChecks(); break;
    case kCmdProjectNotices: EditProjectNotices(); break;
    case kCmdLock: LockProjectCommand(); break;
    case kCmdUnlock: UnlockProjectCommand(); break;
    default: return false;
  }
  return true;
}

void ScreenModulAnalyser::NewProject(std::uint32_t nodeType) {
  CString prompt;
  if (ProjectList() == nullptr || !NamePrompt(nodeType, mode_.IsRoute(), prompt) || mode_.moduleName == nullptr) return;
  const CString proposal = MakeNumberedName(CString(mode_.projectFolder), *mode_.moduleName);
  AskNameUntilTaken(prompt, proposal, kMaxNewProjectName, [&](const CString& name) {
    const int code = CreateRouteProject(mode_.projectFolder, name.str(), MakeProjectRoot(nodeType, name));
    if (code != m7100::NoError) return code;
    PrepareDiscProject(name);
    RebuildProjectList(name);
    return code;
  });
}

void ScreenModulAnalyser::CopyProjectWithoutData() {
  const CString source = SingleProject();
  if (source.IsEmpty()) return;
  CString prompt;
  if (!NamePrompt(ReadRootItemType(mode_.projectFolder, source.str()), mode_.IsRoute(), prompt)) return;
  const CString proposal = CopyProposal(mode_.projectFolder, source.str(), ScreenModulProject::kMaxNameLength);
  AskNameUntilTaken(prompt, proposal, ScreenModulProject::kMaxNameLength, [&](const CString& name) {
    int code = CheckNameLength(name);
    if (code != m7100::NoError) return code;
    code = CopyRouteWithoutData(mode_.projectFolder, name.str(), source.str());
    if (code != m7100::NoError) return code;
    PrepareDiscProject(name);
    RebuildProjectList(name);
    return code;
  });
}

void ScreenModulAnalyser::RenameProject() {
  const CString oldName = SingleProject();
  if (oldName.IsEmpty() || IsProjectLocked(mode_.projectFolder, oldName.str())) return;
  CString prompt;
  if (!NamePrompt(ReadRootItemType(mode_.projectFolder, oldName.str()), mode_.IsRoute(), prompt)) return;
  AskNameUntilTaken(prompt, oldName, ScreenModulProject::kMaxNameLength, [&](const CString& newName) {
    if (newName == oldName) return static_cast<int>(m7100::NoError);
    int code = CheckNameLength(newName);
    if (code != m7100::NoError) return code;
    code = RenameProjectFolder(mode_.projectFolder, newName.str(), oldName.str());
    if (code != m7100::NoError) return code;
    if (!RenameOnFlashDisc(mode_.discFolder, oldName.str(), newName.str())) {
      // The disc copy keeps the old name, so the local folder goes back to it. The disc
      // step told its failure already; a failed move back is told here.
      code = RenameProjectFolder(mode_.projectFolder, oldName.str(), newName.str());
      return code != m7100::NoError ? code : kAskNameAgain;
    }
    RebuildProjectList(newName);
    return code;
  });
}

void ScreenModulAnalyser::DeleteProjects() {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Delete, g_TextsMessages.DeleteItems, names)) return;
  DeleteWithProgress(&mode_.discFolder, mode_.projectFolder, names);
  RebuildProjectList(first);
}

void ScreenModulAnalyser::ClearProjects() {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Clear, g_TextsMessages.ClearItems, names)) return;
  BusyNotifier busy(g_TextsMessages.Clearing, false, true, 0, 100);
  for (const std::wstring& name : names) {
    const int code = ClearRouteProjectData(mode_.projectFolder, name);
    if (code != m7100::NoError) {
      busy.Close();
      ShowMessageLines(g_TextsMessages.CannotClearItem, {GetRetText(code)});
      break;
    }
    PrepareDiscProject(CString(name));
  }
  RebuildProjectList(first);
  busy.CloseAndFlush();
}

void ScreenModulAnalyser::ClearProjectChecks() {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty()) return;
  for (const std::wstring& name : names) {
    ResetRouteProjectItems(mode_.projectFolder, name);
    PrepareDiscProject(CString(name));
  }
  RebuildProjectList(first);
}

void ScreenModulAnalyser::EditProjectNotices() {
  const CString name = SingleProject();
  if (name.IsEmpty() || IsProjectLocked(mode_.projectFolder, name.str())) return;
  const std::wstring folder = JoinPath(mode_.projectFolder, name.str());
  ProjectItem root;
  if (!ReadRootItem(folder, root)) return;
  bool changed = false;
  EditFolderNotes(CString(folder), static_cast<int>(root.id), name, changed, CString(), FILETIME{});
  const int index = static_cast<int>(ProjectList() != nullptr ? ProjectList()->GetCurIndex() : 0);
  RebuildProjectList(index);
  if (changed) AskExportOnClose(name);
}

void ScreenModulAnalyser::LockProjectCommand() { RunProjectLockCommand(LockProject); }

void ScreenModulAnalyser::UnlockProjectCommand() { RunProjectLockCommand(UnlockProject); }

void ScreenModulAnalyser::RunProjectLockCommand(ProjectLockOperation operation) {
  int first = -1;
  const std::vector<std::wstring> names = ChosenProjects(first);
  if (names.empty()) return;
  // The code asked is a setting, not a text built into the program; only that text passes.
  const CString code = GetInstrumentGlobals().lockCode;
  CString title;
  title.Format(g_TextsCommon.Enter.GetString(), code);
  CTextEditDlg entry(title, CString(), std::max(kLockCodeLength, code.GetLength()), CString(), true);
  if (MyDialog::DoModal(entry) == MyDialog::kOk) {
    if (entry.GetText() != code) {
      ShowMessage(g_TextsMessages.InvalidValue, CString());
      return;
    }
    int result = operation(mode_.projectFolder, names.front());
    // A second lock leaves the one "lock" file there: the project is locked as asked.
    if (operation == LockProject && result == m7100::ProjectLocked) result = m7100::NoError;
    try {
      utils::ThrowIfError(result);
    } catch (const utils::UtilsError& error) {
      error.Show();
      return;
    }
  }
  RebuildProjectList(first);
}
