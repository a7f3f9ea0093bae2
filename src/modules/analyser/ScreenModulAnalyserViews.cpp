// The analyser page's trend and record views: the list of stored runs, a stored run or the
// linked set opened as the reference and shown in record mode, the history key, the way
// back to the actual values, and the commands of the item list and the graph window that
// work on the shown set.

#include <vector>

#include "analyser/SetCopier.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/AppPaths.h"
#include "files/ProjectItem.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "platform/base/WinTime.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "texts/DateTexts.h"

namespace {

// The pause that lets the busy notice be seen before a stored run is read.
constexpr DWORD kLoadingPauseMs = 500;

// Enter and Right both count as choosing a row. With another notice, the trend list closes without
// opening a run.
bool IsChosen(int notice) { return notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight; }

}  // namespace

int ScreenModulAnalyser::GetTrendDisplayMode() { return GetRecordBrowse().recordMode ? 1 : 0; }

// Stored runs are enough by themselves; withSubtree matters only when there are none and the
// actual point is asked.
bool ScreenModulAnalyser::HasSetData(bool withSubtree) const {
  return core_.HasStoredRuns() || core_.ActualPointHasData(withSubtree);
}

// A window that already exists is kept as it is, so ShowRecordGraphs still has to reload its
// graphs afterwards.
void ScreenModulAnalyser::EnsureGraphWindow() {
  if (!graphWnd_) graphWnd_ = std::make_unique<CGraphWnd>(this, &StatusBar(), &core_, GetWorkRect());
}

void ScreenModulAnalyser::ShowRecordGraphs() {
  EnsureGraphWindow();
  graphWnd_->ReloadRecordGraphs();
  // The graphs take the place of the list they were chosen from: the page becomes the shown
  // view and their keys stand at once, never the keys of the list that has closed.
  RefreshViews();
  UpdateSoftKeys();
}

// An empty name is passed over silently, while a run that cannot be opened is reported in a box.
// Nothing is returned, so callers go on to ShowRecordGraphs either way.
void ScreenModulAnalyser::OpenReferenceFile(const CString& runName) {
  if (runName.IsEmpty()) return;
  if (!core_.OpenReferenceFromFile(runName.GetString())) ShowMessageLines(g_TextsMessages.Error, {});
}

// Fills the list from the run names the core holds at this moment, so ViewTrend refreshes them
// first. They must stay unchanged until OnSecondListAction has looked up the answer.
void ScreenModulAnalyser::ShowTrendList() {
  if (!HasProject()) return;
  ReplaceList(kTrendList);
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  list->options.title = g_TextsAnalyzer.TrendList;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsButtons.Cancel;
  list->options.moduleMenu = true;
  list->options.moduleMenuText = g_TextsMenu.Trend;
  list->SetCheckOnSelect(true);
  const std::vector<CString>& runs = core_.GetStoredRunNames();
  const bool referenceOpen = core_.GetReferenceSetItems() != nullptr;
  const CString shown = core_.GetShownRunName();
  int preselected = -1;
  UINT row = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    CString label;
    // A name that gives no label gets no row, so from here on rows and run indexes can differ.
    if (!FormatStampRange(label, runs[i])) continue;
    // The id is the index in runs, not the row. With three runs of which the second has no label,
    // rows 0 and 1 carry ids 0 and 2; the answer is looked up by id, but SelectCell needs the row.
    list->AddOption(label, static_cast<UINT>(i));
    if (referenceOpen && preselected < 0 && runs[i] == shown) preselected = static_cast<int>(row);
    ++row;
  }
  if (preselected >= 0) {
    list->SelectCell(static_cast<UINT>(preselected), true);
  } else {
    // Without an open reference, or when its run has no row, the selection falls on the last row.
    list->SelectLast();
  }
  ResetList();
}

// In run-up mode this only offers the list, and the run is opened by the list's answer. Otherwise
// the reference comes from the tree, for the chosen item or for the set already in the graph
// window.
void ScreenModulAnalyser::ViewTrend() {
  if (mode_.IsRunup()) {
    core_.RefreshStoredRuns();
    ShowTrendList();
    return;
  }
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  // Sleep blocks this thread, so pending painting has to be done before it.
  UpdateWindow();
  Sleep(kLoadingPauseMs);
  if (MySelectDlg* items = ShownList(kItemList)) {
    const ProjectItem* node = core_.GetNode();
    // DropGraphWindow comes last in the test: the window is given up only when there is a row and
    // a node to open.
    if (items->GetCellCount() == 0 || node == nullptr || !DropGraphWindow(1, true)) return;
    const UINT id = items->GetCurItemId();
    // The ids and the type are copied before the list closes and another place is opened; nothing
    // below depends on the list or the node pointer.
    const std::uint32_t nodeId = node->id;
    const std::uint8_t type = NodeType();
    if (type == kNodeMachine || type == kNodeMeasPlace) {
      CloseList(false);
      // Under a machine the row's id alone names what to open; under a measuring place the node's
      // id is needed with it.
      const bool opened = type == kNodeMachine ? OpenPlace(id) : OpenPlaceOf(nodeId, id);
      if (opened) core_.OpenReferenceFromTree();
    }
  } else if (graphWnd_) {
    core_.OpenReferenceFromTree();
  }
  busy.Close();
  if (CheckSetLoaded()) ShowRecordGraphs();
}

void ScreenModulAnalyser::OnHistory() {
  if (!mode_.IsRunup()) {
    ViewTrend();
    return;
  }
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  core_.RefreshStoredRuns();
  UpdateWindow();
  Sleep(kLoadingPauseMs);
  // The last run's name is valid only after the refresh above; this key opens it directly, without
  // the list.
  OpenReferenceFile(core_.GetLastStoredRunName());
  busy.Close();
  ShowRecordGraphs();
}

void ScreenModulAnalyser::OnSoundCardCommand(int notice, int listKind, int id, int row, CString& text) {
  OnSecondListAction(notice, listKind, id, row, text);
}

void ScreenModulAnalyser::OnSecondListAction(int notice, int listKind, int id, int row, CString& text) {
  if (OnTemplateListAnswer(notice, listKind, id)) return;
  if (listKind == kTrendList) {
    CloseSubList(true);
    if (IsChosen(notice)) {
      BusyNotifier busy(g_TextsMessages.Loading, false, false);
      UpdateWindow();
      Sleep(kLoadingPauseMs);
      OpenReferenceFile(core_.GetStoredRunName(static_cast<std::size_t>(id)));
      busy.Close();
      ShowRecordGraphs();
    }
    // Cleared only after the chosen name has been used, and also when the list was left without a
    // choice.
    core_.ClearStoredRuns();
    return;
  }
  if (OnRecordListAction(notice, listKind)) return;
  // The base class must be named: an unqualified call would come back through OnSoundCardCommand
  // here and recurse without end.
  ScreenModul::OnSoundCardCommand(notice, listKind, id, row, text);
}

void ScreenModulAnalyser::ViewActualFromList() {
  MySelectDlg* items = ShownList(kItemList);
  if (items == nullptr || items->GetCellCount() == 0 || !HasProject()) return;
  // Asked before the graph window is destroyed, so a refusal leaves window and list untouched.
  if (!AskSave(1)) return;
  graphWnd_.reset();
  const UINT id = items->GetCurItemId();
  const ProjectItem* node = core_.GetNode();
  const std::uint8_t type = NodeType();
  if (type == kNodeMachine) {
    CloseList(false);
    OpenPlace(id);
  } else if (type == kNodeMeasPlace && node != nullptr) {
    CloseList(false);
    OpenPlaceOf(node->id, id);
  }
  bool refused = false;
  ShowSetGraphs(refused);
}

void ScreenModulAnalyser::ClearLastData() {
  if (!graphWnd_) return;
  if (ShowYesNoMessage(g_TextsMenuProject.ClearLastDataQuestion, CString()) != CMsgDlg::kYes) return;
  BusyNotifier busy(g_TextsMessages.Clearing, false, false);
  graphWnd_->ClearLastData();
}

void ScreenModulAnalyser::ExportSetsToRunup() {
  MySelectDlg* items = ShownList(kItemList);
  if (items == nullptr || core_.GetActualTree() == nullptr) return;
  std::vector<UINT> checked;
  int first = -1;
  items->GetCheckedIds(checked, first);
  const std::vector<std::uint32_t> ids(checked.begin(), checked.end());
  const std::wstring target = AppPaths::Get().RunupDir;
  SetCopier job;
  // The job receives the addresses of ids and target, so both must live until DoModal returns.
  job.SetJob(&ids, core_.GetActualTree(), &target);
  ProcessorsDlg dialog(g_TextsMenuAnalyzer.ExportToRunup, &job);
  dialog.DoModal();
}

void ScreenModulAnalyser::DeleteSelectedMeasurement() {
  if (!graphWnd_) return;
  const ProjectItem* info = graphWnd_->GetSelectedMeasInfo();
  if (info == nullptr) return;
  // Items made in the desktop database carry its two link ids.
  if (info->reserved1 != 0 || info->onlineId != 0) {
    ShowMessage(g_TextsMessages.CannotDeleteItem, g_TextsMessages.CannotDeleteHwbItems);
    return;
  }
  if (ShowYesNoMessage(g_TextsMessages.DeleteMeas, CString()) != CMsgDlg::kYes) return;
  graphWnd_->DeleteSelectedMeasurement();
}
