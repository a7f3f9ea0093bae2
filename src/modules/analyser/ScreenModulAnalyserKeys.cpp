// The analyser page's keys, function buttons, header texts and layout hooks: what each
// view offers, the graph keys and arrows handed to the graph window, and the two status
// lines.

#include "analyser/AnalyzerCore.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "datamodel/units/Unit.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "settings/RunupGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"
#include "texts/DateTexts.h"
#include "texts/NumberTexts.h"

namespace {

// Both shortcut lookups in ShowModuleKeys use this value, but the soft key that shows the label is
// a literal 7 there, so the two have to change together.
constexpr int kModuleSwitchKey = 7;

// Soft keys by position.
enum SoftKey { kEsc = 10, kUp = 11, kDown = 14, kEnter = 15 };

// The left text of the second status line with a graph window.
CString GraphModeText(int trendMode) {
  // Mode 1 is the trend view; every other value gets the text for the actual data.
  if (trendMode != 1) return g_TextsAnalyzer.Actual;
  const RecordBrowse& browse = GetRecordBrowse();
  // A start later than the end marks an empty range. Start 5 with end 4 gives the "no data" text,
  // while 5 and 5 is a range of one moment and its time is shown.
  const CString when = browse.rangeStart > browse.rangeEnd ? g_TextsError.NoData
                                                           : FormatFileTime(RecordBrowse::ToFileTime(browse.rangeStart));
  CString text;
  text.Format(L"%s - %s", g_TextsAnalyzer.TrendHistory, when);
  return text;
}

CString SpeedText(const AnalyzerCore& core) {
  bool fromTrigger = false;
  const double speed = core.GetSpeedSetting(fromTrigger);
  // Written as a negated comparison so that NaN, for which every comparison fails, ends here
  // together with zero and negative speeds.
  if (!(speed > 0.0)) return CString();
  CString text;
  // The core's speed is converted only for display: 25 with a unit coefficient of 60 is shown as
  // 1500.
  text.Format(L"%s: %s %s", g_TextsCommon.Speed, FormatNumber(speed * GetSpeedUnitCoef(), 3, false, false, false, false),
              GetSpeedUnitText());
  if (fromTrigger) text += CString(L" (") + g_TextsMeasDlg.DataTypeKovan + CString(L")");
  return text;
}

}  // namespace

// ---- Soft keys

void ScreenModulAnalyser::ShowModuleKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  // An open menu list does not count here, so key 6 is still set or cleared under it. Under the
  // other two lists key 6 is left as SetListSoftKeys has set it.
  const bool list = GetListWindow() != nullptr || GetSecondList() != nullptr;
  if (IsMeasuring()) {
    if (!list) bar.ClearKey(6);
    for (int key : {7, 8, 9}) bar.ClearKey(key);
    return;
  }
  if (!list) bar.SetKey(6, &g_TextsMenu.Set, graphWnd_ != nullptr, nullptr, &ftModuleMenu);
  // Key 7 gets its label in either case; the result only goes along as its state, like the graph
  // window test for key 8.
  const bool usable = IsShortcutUsable(*this, kModuleSwitchKey);
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), usable, nullptr, &ftButton7);
  // The tools menu works on the graph window, also under a list shown over it.
  bar.SetKey(8, &g_TextsMenu.Meas, graphWnd_ != nullptr, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, true, nullptr, &ftMainMenu);
}

// The first state that applies decides the keys: measurement progress, menu list, other lists,
// graph window, bare page. Each branch returns, so a new state has to be placed according to its
// priority.
void ScreenModulAnalyser::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  // The view modes (zoom, cursor, window) are the graphs'; without them the page is back in
  // its main mode, or their Backspace and Tab keys would stay on a list shown after them.
  if (!graphWnd_) SelectViewMode(0);
  SoftKeyBar& bar = GetSoftKeyBar();
  if (GetMenuList() != nullptr) {
    // The module keys come after the default set, so that they win on the positions both use; the
    // list branch below keeps the same order.
    SetDefaultSoftKeys();
    ShowModuleKeys();
    return;
  }
  if (GetListWindow() != nullptr || GetSecondList() != nullptr) {
    SetListSoftKeys(false);
    ShowModuleKeys();
    return;
  }
  // The history key is offered only over graphs of actual data, and only if the set has data; it
  // is bound before the graph window's own keys are set.
  if (graphWnd_ && GetTrendDisplayMode() == 0 && HasSetData(false)) bar.BindKeyCode('H', true, &ftHistory);
  if (graphWnd_) {
    // The module keys belong to the main layer; the others carry graph keys only.
    if (GetViewMode() == 0) ShowModuleKeys();
    SetGraphWndSoftKeys(this, graphWnd_.get(), GetViewMode());
    return;
  }
  ShowModuleKeys();
  bar.ClearKeys0To5();
  MeasEngine* engine = GetEngine();
  // The null test has to come first, because the bare page may have no engine. Enter works as a
  // trigger here only when the engine waits for a manual one.
  bar.SetKey(kEnter, nullptr, engine != nullptr && engine->UsesManualTrigger(), nullptr, &ftStart);
  // Runs over 11, 12, 13 and 14, so it depends on kUp and kDown enclosing the four arrow positions
  // without a gap.
  for (int key = kUp; key <= kDown; ++key) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
}

// ---- Function buttons

void ScreenModulAnalyser::SetupButtons() {
  // The function buttons and the soft keys are alternatives; in soft key mode SetupSoftKeys alone
  // decides what the page offers.
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  if (IsMeasuring()) {
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Trigger,
                    GetEngine()->UsesManualTrigger() ? 1 : 0, 0);
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Stop, 1, 0);
    // Without a graph window, the list below, buttons 2 and 12 above and the loop from 5 to 9
    // together cover buttons 0 to 14, so none keeps a state from before the measurement.
    if (graphWnd_) {
      graphWnd_->RefreshMode();
    } else {
      ShowButtonLabels(false);
      for (int button : {0, 1, 3, 4, 10, 11, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
    }
    for (int button = 5; button <= 9; ++button) panel.SetButtonEnabled(button, 0, 0);
    return;
  }
  // When both lists exist, the second one decides; UpdateHeader chooses in the same way.
  MySelectDlg* list = GetSecondList() != nullptr ? GetSecondList() : GetListWindow();
  if (list != nullptr) {
    // The list brings its own text and state for this button, so a new kind of list needs no
    // change here.
    panel.SetButtonWithText(5, nullptr, list->options.moduleMenuText, list->options.moduleMenu ? 1 : 0, 0);
  } else if (graphWnd_) {
    panel.SetButton(5, nullptr, &g_TextsMenu.Set, 1, 0);
  } else {
    panel.SetButtonEnabled(5, 0, 0);
  }
  // Unlike soft key 8, which keeps the same menu under a list, this button is disabled as soon as
  // a list is shown.
  panel.SetButton(7, nullptr, &g_TextsMenu.Meas, graphWnd_ && list == nullptr ? 1 : 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, 1, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, 1, 0);
  panel.SetButton(9, nullptr, HasProject() ? &g_TextsMenu.CloseProject : &g_TextsMenu.MainScreen, 1, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
  } else if (list != nullptr) {
    SetListButtons();
  } else if (graphWnd_) {
    const bool trend = GetTrendDisplayMode() == 1;
    // A start needs a selected graph and is not offered in the trend view, where button 2 leads
    // back to the actual data instead.
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start,
                    graphWnd_->HasSelectedGraph() && !trend ? 1 : 0, 0);
    // The trend view is tested first, so it wins over the node type. Outside it, only a
    // measurement place node closes the project; other nodes go back one step.
    const CString* back = trend                          ? &g_TextsButtons.ViewActual
                          : NodeType() != kNodeMeasPlace ? &g_TextsButtons.Back
                                                         : &g_TextsMenu.CloseProject;
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), back, 1, 0);
    graphWnd_->RefreshMode();
  } else {
    ShowButtonLabels(false);
    // Leaves out 5 to 9, which were set above for every state outside a measurement.
    for (int button : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
  }
}

// ---- Header

void ScreenModulAnalyser::UpdateHeader() {
  // The status lines stay untouched while measuring. OnRestart therefore calls this before it
  // creates the engine, and OnMeasFinished calls it again after the engine is deleted.
  if (IsMeasuring()) return;
  // The framework tells which line it wrote: 0 the first, 1 the second.
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  const int trendMode = GetTrendDisplayMode();
  if (written != 0) {
    CString left;
    // Without a project the text stays empty, which clears whatever the pane showed before.
    if (HasProject()) left = NodeType() != kNodeMeasPlace ? core_.GetItemPathText() : core_.GetProjectName();
    bar.SetPaneTextAndPaint(left, 0, CMyStatusBar::kMainText);
  }
  if (written != 1) bar.SetPaneText(graphWnd_ ? GraphModeText(trendMode) : CString(), 1, CMyStatusBar::kMainText);
  // A list of file times keeps the framework's time of its current row there.
  MySelectDlg* list = GetSecondList() != nullptr ? GetSecondList() : GetListWindow();
  if (list != nullptr && list->options.fileTimes) return;
  // In the trend view the place is the graph window's: the time of the record shown (the left
  // text keeps the start of the trend range).
  if (graphWnd_ && trendMode == 1 && ShownList(kItemList) == nullptr) {
    graphWnd_->UpdateRecordTimeText();
    return;
  }
  // Outside these two cases an empty text is written, so that a speed from the previous view does
  // not stay in the pane.
  const bool speedShown = (graphWnd_ && trendMode == 0) || ShownList(kItemList) != nullptr;
  bar.SetPaneText(speedShown ? SpeedText(core_) : CString(), 1, CMyStatusBar::kRightText);
}

// ---- Keys

bool ScreenModulAnalyser::OnGraphKey1() {
  // True is returned without a graph window too, and OnGraphKey2 does the same; OnGraphKey4
  // instead passes the key to the base class then.
  if (graphWnd_) graphWnd_->OnNextMode();
  return true;
}

bool ScreenModulAnalyser::OnGraphKey2() {
  if (graphWnd_) graphWnd_->ToggleSingleGraph();
  return true;
}

bool ScreenModulAnalyser::OnGraphKey3() { return graphWnd_ ? graphWnd_->OpenGraphProperties() : true; }

bool ScreenModulAnalyser::OnGraphKey4() { return graphWnd_ ? graphWnd_->OnNextSubMode() : Screen::OnGraphKey4(); }

bool ScreenModulAnalyser::OnListAction() {
  // With the template list on top the action inserts a template; for other lists the base class
  // decides.
  if (ShownList(kTemplateList) != nullptr) {
    InsertTemplate();
    return true;
  }
  return Screen::OnListAction();
}

bool ScreenModulAnalyser::OnArrowKey(int vk) {
  // The base class comes first, so the graph moves only when nothing there took the arrow.
  if (Screen::OnArrowKey(vk)) return true;
  if (!graphWnd_) return false;
  const int steps = GetArrowStepCount();
  switch (vk) {
    case VK_LEFT: graphWnd_->OnArrowLeft(steps); break;
    case VK_UP: graphWnd_->OnArrowUp(steps); break;
    case VK_RIGHT: graphWnd_->OnArrowRight(steps); break;
    case VK_DOWN: graphWnd_->OnArrowDown(steps); break;
    default: break;
  }
  // With a graph window the result is true even for a key code that the switch does not know.
  return true;
}

// The three outputs are written even when the result is false. For a measurement place node 12
// with graph id 40 selected they are 12, 40 and true; for another node 12 whose set point has id
// 15 they are 12, 15 and false. Without a node the parent is 0.
bool ScreenModulAnalyser::GetCurrentPlaceIds(std::uint32_t& parentId, std::uint32_t& placeId, bool& twoLevel) const {
  const ProjectItem* node = core_.GetNode();
  parentId = node != nullptr ? node->id : 0;
  placeId = 0;
  twoLevel = node != nullptr && node->node.nodeType == kNodeMeasPlace;
  if (twoLevel) {
    if (!graphWnd_) return false;
    placeId = graphWnd_->GetSelectedId();
    return true;
  }
  const ProjectItem* point = core_.GetSetPointItem();
  if (point == nullptr) return false;
  placeId = point->id;
  return true;
}

// ---- Layout

void ScreenModulAnalyser::ResizeGraph() {
  // Computed anew on every call, since the axis setting may have changed; true only for a run-up
  // mode with axis 0.
  mode_.runupGraphs = mode_.IsRunup() && GetRunupGlobals().trendAxis == 0;
  if (graphWnd_) {
    graphWnd_->RebuildAll(false);
    if (CGraph* graph = graphWnd_->PeekSelectedGraph()) graph->SyncOverlayCursors();
    graphWnd_->Invalidate();
  }
  MySelectDlg* trend = ShownList(kTrendList);
  if (trend == nullptr || trend->GetCellCount() == 0) return;
  // The row is read before CloseSubList, because the old list pointer must not be used afterwards.
  // The list is then looked up again, and the clamped selection covers a rebuilt list with fewer
  // rows, such as row 7 of a list that now has five.
  const UINT row = trend->GetCurIndex();
  CloseSubList(false);
  ShowTrendList();
  if (MySelectDlg* again = ShownList(kTrendList)) again->SelectCellClamped(row);
}

void ScreenModulAnalyser::OnLayout1() {
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

void ScreenModulAnalyser::OnLayout3() {
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

void ScreenModulAnalyser::ResizeGraph2() {
  // Only lays the window out again, without the RebuildAll of the other hooks; OnMeasFinished uses
  // it between two records of a playlist.
  if (graphWnd_) graphWnd_->Relayout();
}
