/*
 * Runs the balancer page's life cycle: it lists the jobs in the balancer folder, opens one into
 * the core and shows it in a measurement window. Enter on a list row only stores the name and
 * posts a message; the handler then closes the old job, opens the new one and goes on to either
 * the settings dialog or the window. Closing works in the opposite direction, with the engine
 * stopped and deleted before the core lets go of its data. Steps that show dialogs or drain the
 * message queue can destroy the page, so callers take a token first and stop when it has expired.
 */
#include "modules/balancer/ScreenModulBalancer.h"

#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/entry/TypedNumbers.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextHelpers.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/MeasHeader.h"
#include "engine/MeasEngine.h"
#include "modules/balancer/BalancerJobRename.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "platform/base/WinFile.h"
#include "projects/BalancerConverter.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"

namespace {

constexpr wchar_t kVolumeFolder[] = L"KT9balancer";
// Files the safe save, the conversion and the logs leave beside a job.
constexpr const wchar_t* kCompanionEndings[] = {L".backup", L".tmp", L".damaged", L".bck", L".err"};

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

const std::wstring& BalancerDir() { return AppPaths::Get().BalancerDir; }

// The text has to be longer than the ending, so "job.tmp" matches but ".tmp" alone does not;
// callers that must reject the bare ending compare for equality as well.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// ---- Job folder helpers

bool IsBalancerJobFileName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return std::none_of(std::begin(kCompanionEndings), std::end(kCompanionEndings),
                      [&](const wchar_t* end) { return EndsWith(name, end) || name == end; });
}

bool IsBalancerJobName(const std::wstring& name) { return IsValidFileName(name) && IsBalancerJobFileName(name); }

// Companions and sub-folders are skipped before sorting, so the row order in the list depends on
// job names alone.
std::vector<CString> ListBalancerJobs(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  std::vector<CString> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (IsBalancerJobFileName(entry.cFileName)) names.emplace_back(entry.cFileName);
  }
  SortTexts(names);
  return names;
}

void DeleteBalancerCompanions(const std::wstring& folder, const std::wstring& name) {
  for (const wchar_t* end : {L".backup", L".tmp", L".damaged"}) {
    const std::wstring path = JoinPath(folder, name + end);
    if (FileExists(path.c_str())) DeleteFileW(path.c_str());
  }
}

// Positions are counted from 1, so a plane with 12 fixed positions gets the limits 1.0 to 12.0.
NumberLimits ComponentLimits(int count) { return NumberLimits{1.0, static_cast<double>(count), true}; }

// ---- Life cycle

ScreenModulBalancer::ScreenModulBalancer(const CString& startName)
    : startName_(startName), alive_(std::make_shared<ScreenModulBalancer*>(this)) {
  SetMessageHandler(kOpenJobMessage, [this](WPARAM, LPARAM) {
    OpenListedJob();
    return LRESULT{0};  // the page may be gone: nothing of it is touched here
  });
}

// Expires every token before the other members are torn down, so a command still waiting on a
// dialog sees Gone and leaves the page alone.
ScreenModulBalancer::~ScreenModulBalancer() { alive_.reset(); }

void ScreenModulBalancer::OnEnter() {
  // Without a tachometer sensor, or with exactly one pulse per rotation, there is nothing to warn
  // about.
  const TachoSensor* tacho = GetInstrument().GetTachoSensor(0);
  if (tacho == nullptr || tacho->pulsesPerRotation == 1.0) return;
  CMsgDlg box(g_TextsMessages.TachoPulsesPerRotationTachoNotAvailable, CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
  MyDialog::DoModal(box);
}

void ScreenModulBalancer::Activate() {
  ScreenModul::Activate();
  // Comes before the import and the listing because both work on the same folder, and the list
  // should show names as they stand after the rename step.
  FinishBalancerJobRename(BalancerDir(), BalancerVolumeRename(false));
  if (HasFlashDisc()) {
    Log(L"importing from flash...");
    ImportMarkedFromFlashDisc(kVolumeFolder, BalancerDir(), IsBalancerJobName);
    Log(L"imported");
  }
  // A start name that is empty or cannot be opened leads to the job list, so the page does not
  // come up without content.
  if (!startName_.IsEmpty() && OpenProject(startName_)) {
    AfterProjectOpened();
  } else {
    OpenProjectList();
    SetFocus();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulBalancer::Close(bool /*keepHardware*/) {
  CloseProject();
  CloseRecPreview();
}

void ScreenModulBalancer::OnDestroy() {
  // The engine writes into the core's buffers: it stops before they close.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    MeasProgressUi::Destroy();
  }
  DeleteEngineNow();
  // The measurement window's object stays until the page's: the destroy cascade that runs
  // now still sends it its own destroy message.
  core_.CloseBuffers();
  ScreenModul::OnDestroy();
}

// Takes the engine down in a fixed order: stop a running thread, close, then delete. Without an
// engine it does nothing, so CloseProject and OnDestroy can both call it.
void ScreenModulBalancer::DeleteEngineNow() {
  MeasEngine* engine = GetEngine();
  if (engine == nullptr) return;
  if (engine->IsThreadAlive()) engine->Stop(0, true);
  engine->Close();
  DeleteEngine();
}

bool ScreenModulBalancer::IsJobOpen() const { return core_.GetProject().IsLoaded(); }

CString ScreenModulBalancer::GetTitle() {
  return IsJobOpen() ? CString(core_.GetProject().name) : CString();
}

// ---- The job list

MySelectDlg* ScreenModulBalancer::ProjectList() const {
  // Returns the list only while it is the job list and no second list is open. A null result
  // therefore means "not in the job list", which the menu and the commands use as their test.
  MySelectDlg* list = GetListWindow();
  return list != nullptr && GetSecondList() == nullptr && list->GetDlgCtrlID() == kProjectList ? list : nullptr;
}

void ScreenModulBalancer::OpenProjectList() {
  // Closing comes first, so opening the list also closes an open job, with its engine and window.
  Close(false);
  BusyNotifier busy(g_TextsMessages.Loading, false, false, 0, 100);
  if (!OpenList(kProjectList)) return;
  MySelectDlg* list = GetListWindow();
  if (list == nullptr) return;
  list->options.title = g_TextsMenuProject.ProjectList;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsMenu.MainScreen;
  list->options.moduleMenu = true;
  list->options.moduleMenuText = g_TextsMenu.Project;
  list->options.fileTimes = true;
  list->SetCheckOnSelect(true);
  const std::wstring& folder = BalancerDir();
  if (!PathExists(folder.c_str())) CreateDirTree(folder);
  UINT id = 0;
  for (const CString& name : ListBalancerJobs(folder)) {
    // The modification time travels as the row's tag, matching the fileTimes option set above.
    const std::uint64_t tag = FileTimeToU64(GetFileModifiedFileTime(JoinPath(folder, name.str()).c_str()));
    list->AddOptionWithTag(name, &tag, id++, CString(), CString(), CString());
  }
  ResetList();
  busy.CloseAndFlush();
}

void ScreenModulBalancer::RefreshAndSelect(const CString& name) {
  // OpenProjectList ends by flushing the message queue, and a queued message may destroy the page,
  // hence the token around it.
  const Token token = Hold();
  OpenProjectList();
  if (Gone(token)) return;
  if (MySelectDlg* list = ProjectList()) list->SelectByText(name);
  UpdateSoftKeys();
}

void ScreenModulBalancer::RefreshAndSelectIndex(int index, bool clamped) {
  const Token token = Hold();
  OpenProjectList();
  if (Gone(token)) return;
  MySelectDlg* list = ProjectList();
  if (list != nullptr && list->GetCellCount() > 0 && index >= 0) {
    // An index past the end is treated differently in the two cases: with 3 rows and index 4, the
    // clamped call still selects a row, while the unclamped one leaves the selection as the list
    // set it.
    if (clamped) {
      list->SelectCellClamped(index);
    } else if (index < static_cast<int>(list->GetCellCount())) {
      list->SelectCellClamped(index);
    }
  }
  UpdateSoftKeys();
}

bool ScreenModulBalancer::HasProjects() const {
  MySelectDlg* list = ProjectList();
  return list != nullptr && list->GetCellCount() > 0;
}

// HasProjects is true only when ProjectList is not null, so the order of the two tests protects
// the dereference.
bool ScreenModulBalancer::CanCopyOrRename() const { return HasProjects() && !ProjectList()->HasChecked(); }

std::vector<std::wstring> ScreenModulBalancer::GetCheckedProjects(int& first) const {
  std::vector<std::wstring> names;
  // The value -1 stays when there is no job list, and RefreshAndSelectIndex ignores negative
  // indexes.
  first = -1;
  if (MySelectDlg* list = ProjectList()) list->GetCheckedTexts(names, first);
  return names;
}

bool ScreenModulBalancer::AnyCheckedProjectHasData() const {
  int first = -1;
  for (const std::wstring& name : GetCheckedProjects(first)) {
    if (BalancerProjectHasData(BalancerDir(), name)) return true;
  }
  return false;
}

void ScreenModulBalancer::OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) {
  if (listKind != kProjectList) {
    ScreenModul::OnUpdateCommand(notice, listKind, id, row, text);
    return;
  }
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    // Opening may ask (conversion) and a new job opens on its settings: those dialogs run
    // from the page's own message, so that Home in one of them finds no caller of the
    // notice waiting to use the page.
    listedJob_ = text;
    PostMessage(kOpenJobMessage);
  } else if (notice == MyCellBox::kNoticeCancel) {
    ExitToParent();
  }
}

void ScreenModulBalancer::OpenListedJob() {
  // A second Enter on the row before the first was handled names the job once more.
  if (listedJob_.IsEmpty() || ProjectList() == nullptr) return;
  // The name is copied and the member emptied before anything can pump messages, so a second
  // posted message finds it empty and returns.
  const CString name = listedJob_;
  listedJob_.Empty();
  const Token token = Hold();
  CloseProject();
  if (Gone(token)) return;
  if (OpenProject(name)) {
    if (Gone(token)) return;
    // The list is closed only once the job is open; after a failure it is rebuilt with the same
    // job selected.
    CloseList(1);
    AfterProjectOpened();
  } else if (!Gone(token)) {
    RefreshAndSelect(name);
  }
  if (Gone(token)) return;
  UpdateSoftKeys();
  UpdateHeader();
}

// ---- Opening and closing a job

bool ScreenModulBalancer::OpenProject(const CString& name) {
  instructionPending_ = false;
  bool convertible = false;
  std::vector<CString> errors;
  {
    // The inner block ends the busy display before any question or error box appears.
    BusyNotifier busy(g_TextsMessages.Loading, false, false, 0, 100);
    if (core_.OpenProject(BalancerDir(), name.str(), convertible, &errors)) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" opened", name.GetString());
      return true;
    }
    busy.CloseAndFlush();
  }
  // A job that needs conversion returns false even when the conversion has run: the list is
  // refreshed with the job selected, and the user opens it from there.
  if (convertible) {
    const Token token = Hold();
    if (ShowYesNoMessage(g_TextsMessages.Convert, CString()) == CMsgDlg::kYes && !Gone(token)) {
      GuiLongProcessDlg dialog;
      m7100::BalancerConverter job(BalancerDir(), name.str(), &dialog);
      dialog.SetProcess(g_TextsMessages.Converting, &job);
      MyDialog::DoModal(dialog);
      if (!Gone(token)) RefreshAndSelect(name);
    }
    return false;
  }
  ShowMessageLines(g_TextsMessages.CannotOpen, errors);
  return false;
}

void ScreenModulBalancer::AfterProjectOpened() {
  if (!IsJobOpen()) return;
  core_.SetAngleCountingOption(GetInstrumentGlobals().anglesCounting ? 1 : 0);
  core_.UpdateSharedChannelPlane();
  // A job without runs has nothing to show yet. Its settings come first, and RunSettingsDialog
  // creates the window afterwards.
  if (core_.GetProject().RunCount() <= 0) {
    ShowBasicSettings();
    return;
  }
  core_.Restart();
  const Token token = Hold();
  CreateMeasWnd();
  if (!Gone(token)) CheckRun(false);
}

void ScreenModulBalancer::CreateMeasWnd() {
  UpdateWindow();
  BusyNotifier busy(g_TextsMessages.LoadingBitmaps, false, false, 0, 100);
  // The view mode is read before the old window goes, so a rebuild after a layout change stays in
  // the measurement or the result view.
  const int mode = measWnd_ != nullptr ? measWnd_->GetMode() : 0;
  measWnd_.reset();
  CloseRecPreview();
  auto window = std::make_unique<BalancerMeasWnd>(core_);
  // If creation fails, measWnd_ stays null, which the rest of the page handles as "no window".
  if (!window->Create(this, GetWorkRect(), mode)) return;
  measWnd_ = std::move(window);
  measWnd_->SetViewChangedHandler([this] {
    UpdateSoftKeys();
    UpdateHeader();
  });
  ShowRecPreview(measWnd_.get(), RECT{});
  measWnd_->UpdatePanels();
  const Token token = Hold();
  busy.CloseAndFlush();
  if (!Gone(token)) ShowTrialWeightInstructions();
}

void ScreenModulBalancer::CloseProject() {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  DeleteEngineNow();
  measWnd_.reset();
  CloseRecPreview();
  HideKeyboardSwitcher();
  if (!IsJobOpen()) return;
  // Name and modified flag are read before the core closes the project; the copy to the flash disc
  // follows the close and is made only for a changed job.
  const std::wstring name = core_.GetProject().name;
  const bool changed = core_.IsModified();
  core_.CloseProject();
  if (HasFlashDisc() && changed) CopyProjectToDisc(name);
}

void ScreenModulBalancer::BackToProjectList() {
  if (!IsJobOpen()) return;
  const CString name(core_.GetProject().name);
  const Token token = Hold();
  CloseProject();
  if (Gone(token)) return;
  RefreshAndSelect(name);
  UpdateHeader();
}

bool ScreenModulBalancer::Exit() {
  // With a job open, leaving takes two steps: the first call returns to the list, the next one
  // goes to the base class.
  if (!IsJobOpen()) return ScreenModul::Exit();
  BackToProjectList();
  return true;
}

void ScreenModulBalancer::CopyProjectToDisc(const std::wstring& name) {
  if (!HasFlashDisc()) return;
  CopyToFlashDisc(kVolumeFolder, BalancerDir(), {name});
}

void ScreenModulBalancer::ResizeGraph() {
  if (!IsJobOpen() || measWnd_ == nullptr) return;
  core_.SetAngleCountingOption(GetInstrumentGlobals().anglesCounting ? 1 : 0);
  CreateMeasWnd();
}

void ScreenModulBalancer::ResizeGraph2() {
  if (measWnd_ != nullptr) ShowRecPreview(measWnd_.get(), RECT{});
}

void ScreenModulBalancer::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  // The job's measurement mode (the "Meas Mode" row): the online meter (0) measures on until
  // it is stopped, a single measurement (1) ends after its averages.
  instrument.SetTrigMode(core_.GetProject().settings.setting32 == 0 ? 1 : 0);
  instrument.SetSpeedMode(4);
  instrument.SetBoardsAuxMode(0);
}

// ---- Header

void ScreenModulBalancer::UpdateHeader() {
  // The result steers the rest: any nonzero value writes the title on the left, 1 ends there, and
  // other values also write the right-hand pane, which is cleared when no window exists.
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  if (written != 0) bar.SetPaneTextAndPaint(GetTitle(), 0, CMyStatusBar::kMainText);
  if (written == 1) return;
  CString right;
  if (IsJobOpen() && measWnd_ != nullptr) right = measWnd_->GetHeading();
  bar.SetPaneText(right, 1, CMyStatusBar::kMainText);
}
