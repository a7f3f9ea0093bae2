// The analyser page's module and tools menus: the page gathers what it shows and holds, the
// rows follow from that, and the commands this page runs itself are dispatched here.

#include <algorithm>

#include "boards/Instrument.h"
#include "controls/lists/MySelectDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/Paths.h"
#include "files/ProjectItem.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserExporters.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "projects/RouteProjectFiles.h"
#include "shell/SpeedDetectionSetup.h"

// Derives both menus from a snapshot of the page: the shown list, its chosen rows, the open graph
// window and the instrument's abilities go into a local AnalyserMenuState that lives for one fill.
// The two command methods work from a row id and test the page themselves instead of relying on
// that snapshot. A module command passes through the item handler, the speed commands and the
// project commands before the view in front decides what is left. A tools command needs just the
// item handler's refusal and an open graph window.
void ScreenModulAnalyser::GatherMenuState(AnalyserMenuState& s) {
  using View = AnalyserMenuState::View;
  s.mode = mode_.kind;
  s.levels = GetInstrument().HasAnalyserLevels();
  s.routeEditing = GetInstrument().AllowsRouteEditing();
  s.brandAllowsLock = GetInstrument().IsBrandAllowed();
  s.hasDisc = HasFlashDisc();
  s.nodeType = NodeType();
  s.enteredSpeed = core_.GetEnteredSpeed();
  // When both lists exist, the row count and check marks are those of the second list. With
  // neither, the two fields keep their defaults.
  MySelectDlg* list = GetSecondList() != nullptr ? GetSecondList() : GetListWindow();
  if (list != nullptr) {
    s.rows = static_cast<int>(list->GetCellCount());
    s.anyChecked = list->HasChecked();
  }
  // The first match wins, so the graph view is set just when none of the three lists is shown. A
  // list standing over the graphs therefore gives a list view here and still sets s.graphs further
  // down.
  if (ShownList(kTrendList) != nullptr) {
    s.view = View::kTrendList;
  } else if (MySelectDlg* projects = ShownList(kProjectList)) {
    s.view = View::kProjectList;
    std::vector<std::wstring> chosen;
    int first = -1;
    projects->GetCheckedTexts(chosen, first);
    for (const std::wstring& name : chosen) {
      // One locked project among the chosen ones is enough to set the flag, and the short circuit
      // spares the lookup for the remaining names once it is true.
      s.anyChosenLocked = s.anyChosenLocked || IsProjectLocked(mode_.projectFolder, name);
      s.anyChosenHasData = s.anyChosenHasData || ProjectHasMeasuredData(mode_.projectFolder, name);
    }
  } else if (MySelectDlg* items = ShownList(kItemList)) {
    s.view = View::kItemList;
    std::vector<UINT> chosen;
    int first = -1;
    items->GetCheckedIds(chosen, first);
    for (UINT id : chosen) s.chosenSubtreeHasData = s.chosenSubtreeHasData || core_.SubtreeHasData(id, true);
    if (items->HasCurrent()) s.currentItemHasData = core_.SubtreeHasData(items->GetCurItemId(), false);
  } else if (graphWnd_) {
    s.view = View::kGraphs;
  }
  // The tools menu acts on the graph window also while a list (the trend list) stands over it.
  if (graphWnd_) {
    s.graphs = true;
    s.trendMode = GetTrendDisplayMode();
    s.singleSet = core_.IsSingleMeasurementSet();
    s.setDataWithSubtree = HasSetData(true);
    s.setData = HasSetData(false);
    s.setModified = core_.ActualSetModified();
    s.selected = graphWnd_->HasSelectedGraph();
    s.selectedHasStatistics = graphWnd_->SelectedSupportsStatistics();
    const MeasDef* def = graphWnd_->GetSelectedMeasDef();
    s.recordMeasurement = def != nullptr && def->type == kMeasRecord;
    // The type test comes first, so the folder is neither looked up nor read when no definition is
    // selected or the measurement is of another type.
    s.recordsFolderNotEmpty = s.recordMeasurement && !IsDirEmptyPath(GetRecordsFolder());
    GatherExportState(s);
  }
}

// Uses graphWnd_ without a test, so it may be called only while the graph window exists, as
// GatherMenuState does.
void ScreenModulAnalyser::GatherExportState(AnalyserMenuState& s) {
  const AnalyserExporters* exporters = GetAnalyserExporters();
  s.exportsInstalled = exporters != nullptr;
  m7100::DataBuffer* buffer = graphWnd_->GetSelectedBuffer();
  // exportsInstalled is already set at this point, so a missing exporter can be told from a
  // missing buffer. The other export flags keep their defaults in both cases.
  if (exporters == nullptr || buffer == nullptr) return;
  const bool currentView = !IsTrendView();
  s.canUff = exporters->canUff(buffer);
  s.canWav = exporters->canWav(buffer);
  s.canCsv = exporters->canCsv(buffer, currentView);
  std::vector<CGraph*> marked;
  graphWnd_->CollectMarkedGraphs(marked);
  // One exportable graph is enough: with three marked, two of them without a buffer and the third
  // exportable, the result is true. With none marked it is false.
  s.canCsvAll = std::any_of(marked.begin(), marked.end(), [&](CGraph* graph) {
    return graph->GetBuffer() != nullptr && exporters->canCsv(graph->GetBuffer(), currentView);
  });
}

void ScreenModulAnalyser::FillModuleMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  AnalyserMenuState state;
  GatherMenuState(state);
  FillAnalyserModuleMenu(*menu, state);
}

void ScreenModulAnalyser::FillToolsMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  AnalyserMenuState state;
  GatherMenuState(state);
  FillAnalyserToolsMenu(*menu, state);
}

void ScreenModulAnalyser::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  if (OnItemModuleCommand(id)) return;
  if (id == kCmdEnterSpeed) {
    EnterSpeed();
    return;
  }
  if (id == kCmdCancelSpeed) {
    core_.SetEnteredSpeed(0.0);
    UpdateHeader();
    return;
  }
  // Returns false when the project list is not in front or the id is not one of its own, which is
  // how the export commands reach the project list branch below.
  if (RunProjectCommand(id)) return;
  if (ShownList(kTrendList) != nullptr) {
    if (id == kCmdExportRuns) ExportTrendsToDisc();
    return;
  }
  if (ShownList(kProjectList) != nullptr) {
    switch (id) {
      case kCmdExportProjects: ExportProjectsToDisc(); break;
      case kCmdExportToAnalyser: ExportProjectsToAnalyser(); break;
      case kCmdExportProjectsToRunup: ExportProjectsToRunup(); break;
      case kCmdOrnatScript: ExportOrnatScript(); break;
      default: break;
    }
    return;
  }
  if (ShownList(kItemList) != nullptr) {
    switch (id) {
      case kCmdExportSetsToRunup: ExportSetsToRunup(); break;
      case kCmdViewTrend: ViewTrend(); break;
      case kCmdViewActual: ViewActualFromList(); break;
      default: break;
    }
    return;
  }
  // The list branches above return even for an id they do not know, and this test stops at any
  // other list, so the graph commands run just when the graph window stands alone.
  if (!graphWnd_ || GetListWindow() != nullptr || GetSecondList() != nullptr) return;
  const bool trend = GetTrendDisplayMode() == 1;
  bool refused = false;
  switch (id) {
    case kCmdViewTrend: ViewTrend(); break;
    case kCmdViewActual: ShowSetGraphs(refused); break;
    case kCmdSaveData:
      // Saving belongs to the normal view and clearing to the trend view. The mode is tested again
      // here, so an id that does not fit the present mode does nothing.
      if (!trend) SaveResults();
      break;
    case kCmdClearLastData:
      if (trend) ClearLastData();
      break;
    default: break;
  }
}

// The speed typed here is the last choice of the measurement's speed setting.
void ScreenModulAnalyser::EnterSpeed() {
  if (!HasProject()) return;
  DetectedValue speed;
  speed.value = core_.GetEnteredSpeed();
  // A false answer leaves the stored speed as it was; the header is refreshed either way.
  if (EnterDetectedValue(true, speed, false)) core_.SetEnteredSpeed(speed.value);
  UpdateHeader();
}

void ScreenModulAnalyser::OnToolsMenu(int /*row*/, int id, CString& /*text*/) {
  if (OnItemToolsCommand(id)) return;
  if (!graphWnd_) return;
  switch (id) {
    case kToolDelete: DeleteSelectedMeasurement(); break;
    case kToolUff: ExportUff(); break;
    case kToolWav: ExportWav(); break;
    case kToolCsv: ExportCsvCurrent(); break;
    case kToolCsvAll: ExportCsv(); break;
    // Both record commands open the same kind of list. The list id carries the target along until
    // the answer is handled, so no separate field has to remember it.
    case kToolToRecords: ShowRecordList(kRecordListToRecords); break;
    case kToolToDisc: ShowRecordList(kRecordListToDisc); break;
    default: break;
  }
}
