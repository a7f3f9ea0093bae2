/*
 * Runs the analyser, route, run-up and octave modules as one page: a project list leads to a tree
 * of items, and from there to the graphs of a measurement set. The core holds the open project,
 * its current node and the loaded set; the graph window is dropped before the core loads another
 * set or moves to another node. Opening, entering and leaving items first asks to save the set,
 * and a cancelled question stops the step. The mode chosen on activation decides the folders, the
 * texts and whether running a row starts a measurement.
 */
#include "modules/analyser/ScreenModulAnalyser.h"

#include <vector>

#include "boards/Instrument.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/TextHelpers.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "core/text/FileTexts.h"
#include "engine/MeasEngine.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/RoutePreviewWnd.h"
#include "projects/RouteProjectFiles.h"
#include "projects/ScriptConverter.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

// The core's questions. Yes, No and Cancel together take the instrument's three-way
// question (Enter Yes, Esc Cancel, F4 No), where No and Cancel do not share a key.
UINT AskWithBox(const CString& caption, UINT buttons) {
  const UINT threeWay = AnalyzerCore::kYes | AnalyzerCore::kNo | AnalyzerCore::kCancel;
  if ((buttons & threeWay) == threeWay) {
    const int answer = ShowQuestionMessage(caption, CString());
    if (answer == CMsgDlg::kYes) return AnalyzerCore::kYes;
    return answer == CMsgDlg::kCancel || answer == 2 ? AnalyzerCore::kCancel : AnalyzerCore::kNo;
  }
  CMsgDlg box(caption, static_cast<int>(buttons), 0, CString());
  // The button mask goes in and the answer comes out unconverted, so the box must use the same
  // codes as the core.
  return static_cast<UINT>(MyDialog::DoModal(box));
}

// The core's closing notice: while a project or a stored run closes the page takes no
// input, and the keys pressed meanwhile are dropped when it goes.
void ShowClosing(bool shown) {
  static std::unique_ptr<BusyNotifier> notice;  // user-interface thread only
  if (shown) {
    notice = std::make_unique<BusyNotifier>(g_TextsMessages.Closing, false, true, 0, 100);
  } else {
    notice.reset();
  }
}

}  // namespace

ScreenModulAnalyser::ScreenModulAnalyser(const CString& projectName)
    : startProject_(projectName), alive_(std::make_shared<ScreenModulAnalyser*>(this)) {
  // The sinks belong to the core class, not to this page's core object. The replaced ones are kept
  // for the destructor to put back, so pages that overlap in time have to go in the reverse order
  // of their making.
  previousAsk_ = AnalyzerCore::SetAskSink(AskWithBox);
  previousBusy_ = AnalyzerCore::SetBusySink(ShowClosing);
  GetInstrument().ClearSensorLinks();
}

ScreenModulAnalyser::~ScreenModulAnalyser() {
  // List handlers hold this token weakly; with it gone first, none of them calls into a page that
  // is half taken apart.
  alive_.reset();
  // The engine writes into the buffers of the core: it stops before they go.
  if (MeasEngine* engine = GetEngine()) engine->Close();
  DeleteEngine();
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  GetInstrument().ClearSensorLinks();
  preview_.reset();
  // The trend display is the page's; the next page starts with the actual values.
  if (graphWnd_) GetRecordBrowse().recordMode = false;
  graphWnd_.reset();
  AnalyzerCore::SetAskSink(previousAsk_);
  AnalyzerCore::SetBusySink(previousBusy_);
}

CString ScreenModulAnalyser::ItemName(const ProjectItem& item) {
  return FormatStoredText(CodedText{item.name, item.codePage});
}

// ---- Entry and leaving

void ScreenModulAnalyser::Activate() {
  ScreenModul::Activate();
  // The mode is needed before the steps below, which take their folders from it.
  mode_ = AnalyserMode::ForModule(GetCurrentModule(), GetInstrument().HasAnalyserLevels(),
                                  GetRunupGlobals().trendAxis);
  if (!mode_.projectFolder.empty() && !PathExists(mode_.projectFolder.c_str())) CreateDirTree(mode_.projectFolder);
  // The import runs before a project is opened or listed, so both already see what it brought.
  if (HasFlashDisc() && !mode_.discFolder.empty()) {
    Log(L"importing from flash...");
    ImportFromFlashDisc(mode_.discFolder, mode_.projectFolder);
    Log(L"imported");
  }
  SetFocus();
  if (startProject_.IsEmpty() || !OpenProject(startProject_)) {
    Log(L"creating project list...");
    FillProjectList();
    Log(L"created");
  } else {
    ReopenCurrentSet();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

bool ScreenModulAnalyser::CanClose() {
  return CloseProject(GetInstrumentGlobals().exportQuestion, 1, false);
}

void ScreenModulAnalyser::Close(bool force) { CloseProject(false, 0, force); }

CString ScreenModulAnalyser::GetTitle() { return HasProject() ? core_.GetProjectName() : CString(); }

bool ScreenModulAnalyser::HasProject() { return core_.GetActualTree() != nullptr; }

// True also when a cancelled save question leaves the project open; only a page without a project
// passes the request on to the base.
bool ScreenModulAnalyser::Exit() {
  if (!HasProject()) return Screen::Exit();
  CloseToProjectList();
  return true;
}

// True means the caller may go on. In run-up mode, and without a mode, that is so without a
// question.
bool ScreenModulAnalyser::AskSave(int askParameter) {
  return !mode_.IsSavingMode() || core_.AskSaveActualSet(askParameter != 0);
}

// ---- Projects

bool ScreenModulAnalyser::OpenProject(const CString& name) {
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  int code = 0;
  AnalyzerCore::MessageList messages;
  if (core_.OpenProjectByPath(mode_.projectFolder.c_str(), name.GetString(), code, messages)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" opened", name);
    if (!messages.empty()) {
      busy.Close();
      ShowMessageLines(g_TextsMessages.LoadingBackup, messages);
    }
    return true;
  }
  busy.Close();
  // An old but convertible project still returns false after the conversion: it is then only
  // listed and selected, and the user opens it from there.
  if (code == m7100::BadVersionConvertable) {
    if (ShowYesNoMessage(CString(), g_TextsMessages.Convert) == CMsgDlg::kYes) ConvertOldProject(name);
    return false;
  }
  // A refusal the project gave no reason for still names its code.
  if (messages.empty()) messages.push_back(GetRetText(code));
  CString caption;
  caption.Format(L"%s (%s)", g_TextsMessages.CannotOpen, name);
  ShowMessageLines(caption, messages);
  return false;
}

void ScreenModulAnalyser::ConvertOldProject(const CString& name) {
  {
    // The dialog is declared before the job that points to it, so the job is destroyed first. The
    // block ends both before the list is filled.
    GuiLongProcessDlg dialog;
    m7100::ScriptConverter job(mode_.projectFolder, name.str(), &dialog);
    dialog.SetProcess(g_TextsMessages.Converting, &job);
    MyDialog::DoModal(dialog);
  }
  FillProjectList();
  if (MySelectDlg* list = ShownList(kProjectList)) list->SelectByText(name);
}

// False means the save question was cancelled: project and views then stay, but the engine and the
// progress bar are already gone. After that the order matters: the preview was given a pointer to
// the project tree, so it has to go before the core closes the project.
bool ScreenModulAnalyser::CloseProject(bool askExport, int askParameter, bool force) {
  DeleteProgressBar();
  DeleteEngine();
  if (!force && !AskSave(askParameter)) return false;
  preview_.reset();
  graphWnd_.reset();
  CloseViews();
  if (!HasProject()) return true;
  // Taken now, because the disc steps below still need the name after the core has closed the
  // project.
  const CString name = core_.GetProjectName();
  MainLog.WriteLog(Logger::kDefaultLevel, L"ScreenModulAnalyser::CloseProject begin (%s)", name);
  // Closing saves the edits of the tree: only then does the core know it changed.
  core_.CloseProject();
  if (HasFlashDisc() && core_.IsProjectChanged()) {
    if (askExport) {
      AskExportOnClose(name);
    } else {
      PrepareDiscProject(name);
    }
  }
  MainLog.WriteLog(Logger::kDefaultLevel, L"ScreenModulAnalyser::CloseProject end (%s)", name);
  return true;
}

void ScreenModulAnalyser::AskExportOnClose(const CString& name) {
  if (!HasFlashDisc()) return;
  CString question;
  question.Format(ReplaceKT9WithPX6(g_TextsMessages.LoadToHwbQuestion).GetString(), name);
  if (ShowYesNoMessage(question, CString()) != CMsgDlg::kYes) {
    PrepareDiscProject(name);
    return;
  }
  ExportProjectToDisc(name);
}

void ScreenModulAnalyser::PrepareDiscProject(const CString& name) {
  if (!HasFlashDisc()) return;
  CreateFlashDiscFolders(mode_.discFolder, name.str());
  RefreshDiscMark(name);
}

void ScreenModulAnalyser::RefreshDiscMark(const CString& name) {
  MySelectDlg* list = ShownList(kProjectList);
  // Without a project list on screen there is nothing to update; FillProjectList works out the
  // same mark itself when it builds the rows.
  if (!GetInstrumentGlobals().IsInstrumentMode() || !mode_.IsRoute() || list == nullptr) return;
  const bool usable = FlashDiscProjectUsable(name.str(), mode_.discFolder);
  list->SetItemSecondText(name, usable ? GetDiscMarkText() : CString());
}

CString ScreenModulAnalyser::GetDiscMarkText() {
  return GetInstrumentGlobals().IsInstrumentMode() ? CString(kDiscMark) : CString();
}

void ScreenModulAnalyser::CloseToProjectList() {
  if (!HasProject()) return;
  const CString name = core_.GetProjectName();
  if (!CloseProject(GetInstrumentGlobals().exportQuestion, 1, false)) return;
  FillProjectList();
  if (MySelectDlg* list = ShownList(kProjectList)) list->SelectByText(name);
}

void ScreenModulAnalyser::FillProjectList() {
  BusyNotifier busy(g_TextsMessages.Loading, false, true, 0, 100);
  preview_.reset();
  graphWnd_.reset();
  OpenList(kProjectList);
  MySelectDlg* list = GetListWindow();
  if (list == nullptr) return;
  list->options.title = mode_.listTitle != nullptr ? *mode_.listTitle : CString();
  list->options.titleInSecondBar = true;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsMenu.MainScreen;
  list->options.moduleMenu = true;
  list->options.moduleMenuText = g_TextsMenu.Set;
  list->options.fileTimes = true;
  list->SetCheckOnSelect(true);
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolderDropBroken(listing, mode_.projectFolder, std::wstring(), L"*");
  std::vector<CString> names;
  names.reserve(listing.size());
  for (const WIN32_FIND_DATAW& entry : listing) {
    DeleteFileProgress(JoinPath3(mode_.projectFolder, entry.cFileName, L"script.hwb"));
    names.emplace_back(entry.cFileName);
  }
  SortTexts(names);
  const bool instrument = GetInstrumentGlobals().IsInstrumentMode();
  // The ids are plain positions in the sorted names, 0 for the first. An id therefore names a
  // project only until the next filling, which is why rows are selected again by their text.
  UINT id = 0;
  for (const CString& name : names) {
    const std::wstring project = name.str();
    ProjectListFacts facts;
    ReadProjectListFacts(mode_.projectFolder, project, mode_.IsRoute(), mode_.IsAnalyser(), facts);
    const CString notices = FormatNoticesMark(facts.hasNotices);
    CString note;
    std::uint32_t status = 0;
    if (mode_.IsRoute()) {
      status = facts.info.summaryFlags;
      if (instrument && FlashDiscProjectUsable(project, mode_.discFolder)) note = GetDiscMarkText();
    } else if (mode_.IsAnalyser()) {
      const std::uint32_t root = facts.rootType;
      if (root == kNodeRoot) note = g_TextsMenuAnalyzer.Level2Shortcut;
      if (root == kNodeMachine) note = g_TextsMenuAnalyzer.Level1Shortcut;
      if (root == kNodeMeasPlace && GetInstrument().HasAnalyserLevels()) note = g_TextsMenuAnalyzer.SetShortcut;
    }
    if (facts.locked) note = JoinWithSeparator(L", ", note, g_TextsMenuAnalyzer.locked);
    // The flag 2 turns either sign into an exclamation mark. Status 1 gives the tick, 4 the quote
    // sign, 3 and 6 the exclamation mark, 0 and 2 nothing; with 5 the first test wins and the tick
    // stays. Outside route mode the status is 0, so no mark appears.
    CString mark;
    if ((status & 1) != 0) mark = (status & 2) != 0 ? CString(L"!") : CString(L"\u2713");
    else if ((status & 4) != 0) mark = (status & 2) != 0 ? CString(L"!") : CString(L"\"");
    const std::uint64_t tag = FileTimeToU64(facts.scriptTime);
    list->AddOptionWithTag(name, &tag, id++, mark, note, notices);
  }
  ResetList();
  busy.CloseAndFlush();
}

// ---- The item tree

std::uint8_t ScreenModulAnalyser::NodeType() const {
  // No node gives 0, the same value as the root. Any other type therefore proves that GetNode() is
  // not null, which callers rely on.
  const ProjectItem* node = core_.GetNode();
  return node != nullptr ? static_cast<std::uint8_t>(node->node.nodeType) : 0;
}

MySelectDlg* ScreenModulAnalyser::ShownList(int id) const {
  // A second list hides the first from this search: while it is open, asking for the first one's
  // id gives null.
  MySelectDlg* list = GetSecondList() != nullptr ? GetSecondList() : GetListWindow();
  return list != nullptr && list->GetDlgCtrlID() == id ? list : nullptr;
}

void ScreenModulAnalyser::ShowItemList() {
  preview_.reset();
  graphWnd_.reset();
  OpenList(kItemList);
  MySelectDlg* list = GetListWindow();
  if (list == nullptr) return;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.moduleMenu = true;
  list->options.moduleMenuText = g_TextsMenu.Set;
  list->SetCheckOnSelect(true);
  SetItemListHeader(*list);
  AddItemRows(*list);
  ResetList();
  if (NodeType() != kNodeRoot && core_.GetActualTree() != nullptr) {
    preview_ = std::make_unique<RoutePreviewWnd>(list, core_.GetActualTree());
    // The list may outlive the page, so its handler reaches the page through the weak token.
    std::weak_ptr<ScreenModulAnalyser*> token = alive_;
    list->AddHandler([token](const MyCellBox&) {
      if (auto self = token.lock()) (*self)->preview_.reset();
    });
  }
}

void ScreenModulAnalyser::ReopenCurrentSet() {
  if (!AskSave(1)) return;
  graphWnd_.reset();
  CloseViews();
  const ProjectItem* node = core_.GetNode();
  if (node == nullptr || node->node.nodeType != kNodeMeasPlace) {
    ShowItemList();
    return;
  }
  if (!OpenPlace(node->id)) return;
  bool refused = false;
  ShowSetGraphs(refused);
}

// The graph window shows the loaded set and must go before the core replaces it. sensorsChecked_
// is cleared as well, since it spoke for the set that leaves. False means a cancelled save
// question or a failed load.
bool ScreenModulAnalyser::OpenPlace(std::uint32_t placeId) {
  if (!AskSave(1)) return false;
  graphWnd_.reset();
  sensorsChecked_ = false;
  return core_.LoadSetById(placeId);
}

bool ScreenModulAnalyser::OpenPlaceOf(std::uint32_t placeId, std::uint32_t measurementId) {
  if (!AskSave(1)) return false;
  graphWnd_.reset();
  sensorsChecked_ = false;
  return core_.LoadMeasurementById(placeId, measurementId);
}

// False only for a cancelled save question; what the core makes of the id is not reported.
bool ScreenModulAnalyser::EnterNode(std::uint32_t id) {
  if (!AskSave(1)) return false;
  graphWnd_.reset();
  core_.EnterItem(id);
  return true;
}

bool ScreenModulAnalyser::LeaveNode() {
  if (!AskSave(1)) return false;
  graphWnd_.reset();
  core_.LeaveNode();
  return true;
}

bool ScreenModulAnalyser::DropGraphWindow(int askParameter, bool ask) {
  if (ask && !AskSave(askParameter)) return false;
  graphWnd_.reset();
  return true;
}

void ScreenModulAnalyser::ShowSetGraphs(bool& sensorsRefused) {
  sensorsRefused = false;
  if (!CheckSetLoaded()) return;
  CloseViews();
  preview_.reset();
  EnsureGraphWindow();
  // Read before ClearGraphs, so that the graphs can be reloaded with the same selection and single
  // view. EnsureGraphWindow has to run earlier, as the pointer may still be null.
  const UINT selected = graphWnd_->GetSelectedId();
  const int single = graphWnd_->GetSingleGraph();
  graphWnd_->ClearGraphs();
  core_.CloseReference();
  graphWnd_->LoadItemGraphs(selected, single);
  CheckSetSensors(sensorsRefused);
}

bool ScreenModulAnalyser::CheckSetLoaded() {
  if (core_.GetActualSetItems() != nullptr) return true;
  ShowMessage(L"Meas not loaded.", CString());
  return false;
}

// ---- List actions

void ScreenModulAnalyser::OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) {
  const bool enter = notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight;
  const bool back = notice == MyCellBox::kNoticeCancel || notice == MyCellBox::kNoticeLeft;
  if (listKind == kProjectList) {
    if (enter && OpenProject(text)) {
      CloseList(false);
      ReopenCurrentSet();
    } else if (notice == MyCellBox::kNoticeCancel) {
      Exit();
    }
    return;
  }
  if (listKind != kItemList) {
    ScreenModul::OnUpdateCommand(notice, listKind, id, row, text);
    return;
  }
  // While measuring, the list's keys steer the measurement and nothing else. Enter first closes a
  // progress display and triggers only if there was none to close; the return keeps other keys
  // from moving through the tree under a running measurement.
  if (IsMeasuring()) {
    if (notice == MyCellBox::kNoticeEnter && !CloseMeasProgress() && GetEngine() != nullptr) {
      GetEngine()->ManualTrigger();
    }
    if (notice == MyCellBox::kNoticeCancel) StopMeasurement();
    return;
  }
  if (!HasProject() || NodeType() == kNodeMeasurement) {
    CloseList(true);
    return;
  }
  if (notice == MyCellBox::kNoticeEnter) {
    RunAtListRow(static_cast<UINT>(id));
  } else if (notice == MyCellBox::kNoticeRight) {
    OpenAtListRow(static_cast<UINT>(id));
  } else if (back) {
    if (core_.IsAtRoot()) {
      CloseToProjectList();
      return;
    }
    // The node being left is a row of its parent's list, so its id is kept to select that row
    // afterwards.
    const std::uint32_t left = core_.GetNode() != nullptr ? core_.GetNode()->id : 0;
    if (!LeaveNode()) return;
    ShowItemList();
    if (MySelectDlg* list = ShownList(kItemList)) list->SelectById(left);
  }
}

// What the row's id means depends on the current node: at a place it is a measurement, and that
// one is loaded; at a machine it is a place, and its set is loaded; elsewhere it is a node to
// enter. In route mode a loaded row is also started, unless the sensors were refused.
void ScreenModulAnalyser::RunAtListRow(UINT id) {
  const std::uint8_t type = NodeType();
  bool opened = false;
  if (type == kNodeMeasPlace) {
    opened = OpenPlaceOf(core_.GetNode()->id, id);
  } else if (type == kNodeMachine) {
    opened = OpenPlace(id);
  } else {
    if (EnterNode(id)) ShowItemList();
    return;
  }
  if (!opened) return;
  bool refused = false;
  // A route can run without graphs. The list then stays, and the sensors are checked here because
  // ShowSetGraphs, which otherwise does it, is not called; a refusal closes the set again.
  if (!mode_.IsRoute() || GetInstrumentGlobals().routeGraphVisibility) {
    CloseList(false);
    ShowSetGraphs(refused);
  } else {
    CheckSetSensors(refused);
    if (refused) core_.CloseActualSet();
  }
  if (!mode_.IsRoute() || refused) return;
  OnRestart(false);
}

// Opens without starting. At a machine a route enters the chosen place to list its measurements,
// while the other modes load the whole place; at a place it is the route that loads the chosen
// measurement.
void ScreenModulAnalyser::OpenAtListRow(UINT id) {
  const std::uint8_t type = NodeType();
  bool opened = false;
  if (mode_.IsRoute() && type == kNodeMeasPlace) {
    opened = OpenPlaceOf(core_.GetNode()->id, id);
  } else if (!mode_.IsRoute() && type == kNodeMachine) {
    opened = OpenPlace(id);
  } else {
    if (EnterNode(id)) ShowItemList();
    return;
  }
  if (!opened) return;
  CloseList(false);
  bool refused = false;
  ShowSetGraphs(refused);
}

// ---- Keys

bool ScreenModulAnalyser::OnStartKey() {
  if (CloseMeasProgress()) return true;
  if (IsMeasuring()) {
    GetEngine()->ManualTrigger();
    return true;
  }
  if (!HasProject()) return false;
  bool refused = false;
  // The trend display has to give way to the actual values before a measurement starts.
  if (!graphWnd_ || GetTrendDisplayMode() != 0) ShowSetGraphs(refused);
  OnRestart(false);
  return true;
}

// A press takes one step back: a running measurement is stopped, a trend returns to the actual
// values, and graphs opened from a level above the place return to the item list. Otherwise the
// project closes to the project list. A cancelled save question still uses up the key.
bool ScreenModulAnalyser::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
    return true;
  }
  if (!HasProject()) return false;
  if (!graphWnd_) {
    CloseToProjectList();
    return true;
  }
  if (GetTrendDisplayMode() == 1) {
    bool refused = false;
    ShowSetGraphs(refused);
    return true;
  }
  if (NodeType() != kNodeMeasPlace) {
    std::uint32_t parentId = 0, placeId = 0;
    bool twoLevel = false;
    // Asked before the set is closed, because the place's id is needed afterwards to find its row.
    GetCurrentPlaceIds(parentId, placeId, twoLevel);
    if (!DropGraphWindow(1, true)) return true;
    core_.CloseActualSet();
    ShowItemList();
    // Selects the place after the one just left, so the user can go on down the list.
    if (MySelectDlg* list = ShownList(kItemList)) list->SelectNextAfterId(placeId);
    return true;
  }
  CloseToProjectList();
  return true;
}
