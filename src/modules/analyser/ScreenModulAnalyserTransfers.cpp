// The analyser page's transfers: projects to the data volume and between the analyser and
// run-up folders, stored runs of the open project to the data volume, records of a record
// measurement to the records folder or the data volume, and a route as the on-line
// system's measurement script.

#include <algorithm>

#include "analyser/AnalyzerCopier.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ItemNames.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "projects/CopierEx.h"
#include "projects/OrnatScript.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/FlashDiscTransfers.h"

namespace {

constexpr wchar_t kDiscRecorderFolder[] = L"KT9recorder";
// Limits the typed name in ExportRecords, which asks for one when a single record is exported.
constexpr int kMaxRecordNameLength = 49;

// The record folders in a records folder, by name (time stamps: oldest first).
std::vector<std::wstring> ListRecordFolders(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsDirAttribute(entry)) names.emplace_back(entry.cFileName);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The item path with "_" between its parts, each part without what a file name cannot hold.
std::wstring PathNameBase(const CString& pathText) {
  std::wstring base;
  std::wstring part;
  // The added "/" closes the last part, so it needs no handling after the loop. "Hall/Pump//Axis"
  // becomes "Hall_Pump_Axis".
  for (wchar_t c : pathText.str() + L"/") {
    if (c != L'/') {
      part += c;
      continue;
    }
    const std::wstring clean = StripNameForbidden(part);
    part.clear();
    // A part that is empty, or has nothing left after stripping, is skipped together with its
    // separator, so no doubled or leading "_" comes from it.
    if (clean.empty()) continue;
    if (!base.empty()) base += L'_';
    base += clean;
  }
  return base;
}

// The checked rows of the list, else its current row.
std::vector<std::wstring> ChosenTexts(MySelectDlg* list) {
  std::vector<std::wstring> texts;
  int first = -1;
  if (list != nullptr) list->GetCheckedTexts(texts, first);
  return texts;
}

// Rows are searched by id because an id need not equal the row's position. An id that is not found
// leaves the list where it is.
void ScrollIdIntoView(MySelectDlg& list, UINT id) {
  for (UINT i = 0; i < list.GetCellCount(); ++i) {
    if (list.GetItemId(i) == id) {
      list.EnsureVisible(i);
      return;
    }
  }
}

// Copies whole projects between module folders under the jobs' progress dialog; the job
// asks about names taken in the target itself.
void CopyProjectsBetweenModules(const std::vector<std::wstring>& names, const std::wstring& source,
                                const std::wstring& target, const CString& title) {
  if (names.empty()) return;  // no project chosen: no copy dialog over nothing
  AnalyzerCopier job;
  // The job is given the addresses of the caller's names and folders, so these must live until the
  // modal dialog returns. Callers may pass temporaries, which last until this function ends.
  job.SetJob(&names, &source, &target);
  ProcessorsDlg dialog(title, &job);
  MyDialog::DoModal(dialog);
}

// The script of the route's measuring points: one entry per board with every channel on
// and the board's measurement settings, one item per child of the root.
void FillOrnatScript(OrnatScript& script, const std::wstring& name, const std::vector<ProjectItem*>& children) {
  Instrument& instrument = GetInstrument();
  const int boards = instrument.GetBoardRecordCount();
  // The counts are set first, as the points and items below are then filled in by index.
  script.SetCounts(static_cast<std::uint32_t>(boards), static_cast<std::uint32_t>(children.size()));
  script.name = name;
  script.SetFlag(0);
  for (int i = 0; i < boards; ++i) {
    OrnatPoint board;
    std::fill(std::begin(board.masks), std::end(board.masks), std::uint8_t{1});
    // A board without measurement settings still gets its entry, with the default setup.
    if (const MeasPlaceSetup* settings = instrument.GetMeasSettings(i)) board.setup = *settings;
    script.SetPoint(static_cast<std::size_t>(i), board);
  }
  for (std::size_t i = 0; i < children.size(); ++i) script.SetItem(i, *children[i]);
}

}  // namespace

// ---- Projects

void ScreenModulAnalyser::ExportProjectsToDisc() {
  MySelectDlg* list = ShownList(kProjectList);
  if (list == nullptr || list->GetCellCount() == 0 || !HasFlashDisc()) return;
  const std::vector<std::wstring> names = ChosenTexts(list);
  for (const std::wstring& name : names) {
    // The locks are checked in a loop of their own before anything is copied, so one locked
    // project stops the whole export instead of leaving it half done.
    if (IsProjectLocked(mode_.projectFolder, name)) return;
  }
  if (names.empty()) return;
  CopyToFlashDisc(mode_.discFolder, mode_.projectFolder, names);
  for (const std::wstring& name : names) RefreshDiscMark(CString(name));
}

void ScreenModulAnalyser::ExportProjectToDisc(const CString& name) {
  if (!HasFlashDisc()) return;
  CopyToFlashDisc(mode_.discFolder, mode_.projectFolder, {name.str()});
  RefreshDiscMark(name);
}

void ScreenModulAnalyser::ExportProjectsToAnalyser() {
  // Without a project list ChosenTexts returns no names, and the copy helper then returns without
  // opening a dialog. The run-up export relies on the same.
  CopyProjectsBetweenModules(ChosenTexts(ShownList(kProjectList)), mode_.projectFolder, AppPaths::Get().AnalyserDir,
                             g_TextsMenuAnalyzer.ExportToAnalyzer);
}

void ScreenModulAnalyser::ExportProjectsToRunup() {
  CopyProjectsBetweenModules(ChosenTexts(ShownList(kProjectList)), mode_.projectFolder, AppPaths::Get().RunupDir,
                             g_TextsMenuAnalyzer.ExportToRunup);
}

// Takes the current row and ignores check marks, since one script describes one route. Once the
// project is open, every failure is collected as text instead of returned, so all paths reach
// Close and one message at the end.
void ScreenModulAnalyser::ExportOrnatScript() {
  MySelectDlg* list = ShownList(kProjectList);
  if (list == nullptr || !list->HasCurrent()) return;
  const std::wstring name = list->GetCurText().str();
  m7100::ProjectAnalyser project;
  const m7100::Ret opened = project.Open(mode_.projectFolder, name, false);
  if (opened != m7100::NoError) {
    ShowMessage(g_TextsMessages.CannotOpen, GetRetText(opened));
    return;
  }
  const ProjectItem* root = project.GetRoot();
  std::vector<ProjectItem*> children;
  if (root != nullptr && root->node.nodeType == kNodeMeasPlace) children = project.GetChildren(root->id);
  CString failure;
  // The null root is tested first because the next branch reads its node type. Children were
  // fetched just for a measuring place, so an empty vector means an empty project only after the
  // level has been ruled out.
  if (root == nullptr) {
    failure = g_TextsMessages.EmptyProject;
  } else if (root->node.nodeType != kNodeMeasPlace) {
    failure = g_TextsMessages.WrongLevel;
  } else if (children.empty()) {
    failure = g_TextsMessages.EmptyProject;
  } else {
    OrnatScript script;
    FillOrnatScript(script, name, children);
    const int written = script.SaveVerified(JoinPath(AppPaths::Get().DataDir, kOrnatScriptFileName));
    if (written != m7100::NoError) failure = GetRetText(written);
  }
  // Closed after the script is written, because the children are pointers to items obtained from
  // the open project.
  project.Close();
  if (!failure.IsEmpty()) ShowMessage(g_TextsMessages.ErrReadingProject, failure);
}

// ---- Stored runs of the open project

void ScreenModulAnalyser::ExportTrendsToDisc() {
  MySelectDlg* list = ShownList(kTrendList);
  if (list == nullptr || list->GetCellCount() == 0 || !HasProject()) return;
  if (!CreateFlashDiscFolder(mode_.discFolder)) return;
  std::vector<UINT> ids;
  int first = -1;
  list->GetCheckedIds(ids, first);
  // Runs go into a folder named after the project inside the module's disc folder.
  const std::wstring target = JoinPath(mode_.discFolder, core_.GetProjectName().str());
  const std::wstring source = core_.GetProjectFolder().str();
  for (UINT id : ids) {
    const CString run = core_.GetStoredRunName(id);
    // An id without a stored run name is skipped, while the first failed copy ends the whole
    // export. Runs copied before it stay on the disc.
    if (!run.IsEmpty() && !CopyToFlashDisc(target, source, {run.str()})) return;
    // Scrolling after each run keeps the list in step with the progress of the copying.
    ScrollIdIntoView(*list, id);
  }
}

// ---- Records of a record measurement

std::wstring ScreenModulAnalyser::GetRecordsFolder() const {
  const m7100::DataBuffer* buffer = graphWnd_ ? graphWnd_->GetSelectedBuffer() : nullptr;
  if (buffer == nullptr || !core_.GetActualTree()) return std::wstring();
  const std::wstring project = core_.GetProjectFolder().str();
  if (project.empty()) return std::wstring();
  return MakeItemRecordsPath(project, buffer->GetItem().id);
}

// The list id names the target as well as the list: OnRecordListAction compares it to choose
// between the disc and the records folder.
void ScreenModulAnalyser::ShowRecordList(int listId) {
  const std::wstring folder = GetRecordsFolder();
  if (folder.empty()) return;
  const std::vector<std::wstring> records = ListRecordFolders(folder);
  // With a single record there is nothing to choose, so it is exported at once and no list opens.
  if (records.size() == 1) {
    ExportRecords(listId == kRecordListToDisc, records);
    return;
  }
  ReplaceList(listId);
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  list->options.title = g_TextsAnalyzer.RecordList;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsButtons.Cancel;
  list->SetCheckOnSelect(true);
  UINT id = 0;
  for (const std::wstring& name : records) list->AddOption(CString(name), id++);
  // The names are sorted with the oldest time stamp first, so the last row is the newest record.
  list->SelectLast();
  ResetList();
}

bool ScreenModulAnalyser::OnRecordListAction(int notice, int listKind) {
  if (listKind != kRecordListToRecords && listKind != kRecordListToDisc) return false;
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    // The export must run before CloseSubList, because it reads the checked rows from the second
    // list.
    ExportCheckedRecords(listKind == kRecordListToDisc);
  }
  CloseSubList(true);
  return true;
}

void ScreenModulAnalyser::ExportCheckedRecords(bool toDisc) {
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  std::vector<std::wstring> records;
  int first = -1;
  list->GetCheckedTexts(records, first);
  ExportRecords(toDisc, records);
}

// Copies the record folders under names built from the item path, the board letter where needed
// and the record's own name. Both the direct path for one record and the checked list end here.
void ScreenModulAnalyser::ExportRecords(bool toDisc, const std::vector<std::wstring>& records) {
  const std::wstring source = GetRecordsFolder();
  if (source.empty() || records.empty()) return;
  std::wstring target = AppPaths::Get().RecorderDir;
  // The records folder is the default target. For the disc it is replaced by a folder below the
  // disc's root, and an empty root ends the export without copying.
  if (toDisc) {
    const std::wstring root = WaitForFlashDisc();
    if (root.empty()) return;
    target = JoinPath(root, kDiscRecorderFolder);
  }
  if (!CreateDirectoryOrTell(target)) return;
  // Item names may come from the desktop database: nothing of them may lead out of the target.
  std::wstring base = PathNameBase(core_.GetItemPathText());
  const MeasDef* def = graphWnd_ ? graphWnd_->GetSelectedMeasDef() : nullptr;
  // The letter tells apart records of different boards, so it is added just when the instrument
  // has several. Board 0 gives "A" and board 2 gives "C", turning "Hall_Pump" into "Hall_Pump_C".
  if (GetInstrument().GetBoardRecordCount() > 1 && def != nullptr && def->type == kMeasRecord &&
      def->GetRecordBoard() >= 0) {
    base += L'_';
    base += static_cast<wchar_t>(L'A' + def->GetRecordBoard());
  }
  std::vector<std::wstring> names;
  // names stays parallel to records: entry i is the target name of record i, which the pairing
  // further down depends on.
  for (const std::wstring& record : records) names.push_back(base + L"_" + StripNameForbidden(record));
  // One record can be renamed by the user; several take their built names without a prompt.
  if (names.size() == 1) {
    CTextEditDlg entry(g_TextsMessages.EnterName, CString(names.front()), kMaxRecordNameLength, kFileNameExcluded,
                       false);
    for (;;) {
      if (MyDialog::DoModal(entry) != MyDialog::kOk) return;
      const std::wstring typed = entry.GetText().str();
      // The validity test comes first, so a name that is not a valid base name is never looked up
      // in the target folder. A refused name is told and asked again until it passes or the dialog
      // is cancelled.
      const int code = !IsValidBaseName(typed)           ? m7100::InvalidName
                       : FileExistsIn(target, typed) ? m7100::ItemExists
                                                         : m7100::NoError;
      if (code == m7100::NoError) {
        // Just the target name changes; the source is still found through records.
        names.front() = typed;
        break;
      }
      ShowMessage(GetRetText(code), CString());
    }
  }
  GuiLongProcessDlg dialog;
  // The copier and the dialog hold on to each other, so both must live until DoModal returns. The
  // dialog is declared first and is therefore destroyed last.
  m7100::CopierEx copier(&dialog);
  for (std::size_t i = 0; i < records.size(); ++i) {
    copier.AddPair(JoinPath(source, records[i]), JoinPath(target, names[i]));
  }
  // FAT32 cannot hold a file of 4 GiB or more, a limit that concerns the disc target and not the
  // local records folder.
  copier.SetCheckFat32(toDisc);
  dialog.SetProcess(toDisc ? ReplaceKT9WithPX6(g_TextsMenuMeas.ExportToKT9_DISC) : g_TextsMenuMeas.ExportToRecords,
                    &copier);
  MyDialog::DoModal(dialog);
}
