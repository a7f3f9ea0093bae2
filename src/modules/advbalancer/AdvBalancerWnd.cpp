/*
 * Runs a balancing job run by run: values are typed or measured, stored in job_, solved, and shown
 * as a value view or a result view. Entry handlers and the measurement timer both write through
 * job_.SetRunValue; CalculateRun then starts the solver, whose end is posted back as a window
 * message, and OnSolverFinished takes the solved job over. While busy_ is set, the storing methods
 * return early, so edits do not compete with that takeover. run_, resultView_ and the range
 * groupFirst_ to groupEnd_ decide what is shown and which points are measured next.
 */
#include "modules/advbalancer/AdvBalancerWnd.h"

#include <algorithm>
#include <cmath>

#include "balancing/AdvBalancerTextReport.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferAps.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MyListBox.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "dialogs/BalancingDialogs.h"
#include "files/BalancerSettings.h"
#include "modules/advbalancer/AdvBalancerDlg.h"
#include "modules/advbalancer/BalanceCrossCheck.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndDc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/ScreenModulProject2.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr UINT kSolverEnd = AdvBalancerAlgorithm::kSolveEnd;

// A phase typed or measured, brought into (-180, 180].
double ReducedPhase(double phase) { return WrapAngle180(phase); }

// Puts the line break only between lines; no lines give an empty string.
CString LinesJoined(const std::vector<CString>& lines) {
  CString out;
  for (const CString& line : lines) {
    if (!out.IsEmpty()) out += L"\n";
    out += line;
  }
  return out;
}

}  // namespace

AdvBalancerWnd::AdvBalancerWnd(CWnd* parent, const CString& projectName, AdvBalancerData& job)
    : Project2Wnd(parent, projectName),
      job_(job),
      solver_([this](UINT message) {
        // From the worker: posting to the handle is safe from any thread; the window
        // stops the solver before its handle goes away.
        if (message == kSolverEnd) ::PostMessage(hwnd_.load(), message, 0, 0);
      }),
      random_(std::random_device{}()),
      ftPreviousRun_(this, &AdvBalancerWnd::PreviousRun, true),
      ftNextRun_(this, &AdvBalancerWnd::NextRun, true),
      ftEditTrial_(this, &AdvBalancerWnd::EditTrialWeight, false),
      ftEditFirst_(this, &AdvBalancerWnd::EditFirstValue, false),
      ftShiftGroup_(this, &AdvBalancerWnd::ShiftGroup, false),
      ftCrossCheck_(this, &AdvBalancerWnd::RunCrossCheck, false) {
  // The group is a half-open range: groupFirst_ belongs to it, groupEnd_ does not.
  groupFirst_ = 0;
  groupEnd_ = job_.NextGroupStart(0);
  // Both handlers must be in place before Create, because OnCreate can already start the solver
  // through AutoCompleteResults.
  SetMessageHandler(kSolverEnd, [this](WPARAM, LPARAM) { return OnSolverFinished(); });
  SetMessageHandler(kOpeningStepMessage, [this](WPARAM step, LPARAM) { return OnOpeningStep(step); });
  Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, 0);
}

AdvBalancerWnd::~AdvBalancerWnd() {
  // The worker is stopped first, so that it posts nothing to a window being taken apart. The
  // window goes last, while this class is still whole enough for its own OnDestroy to run.
  solver_.Stop();
  buffers_.clear();
  bufferPoints_.clear();
  ClearLayout();
  if (progress_.GetSafeHwnd()) progress_.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

int AdvBalancerWnd::OnCreate(LPCREATESTRUCT create) {
  if (Project2Wnd::OnCreate(create) == -1) return -1;
  // Stored before AutoCompleteResults below: a solve started there may end quickly, and its
  // message needs the handle to be posted to.
  hwnd_.store(GetSafeHwnd());
  Theme& theme = GetTheme();
  progress_.CreateAt(CString(), this, &theme.SmallFont(), theme.InterfaceColourOf(Theme::kTextColour), nullptr, 0, 0,
                     1, 1, 0, false);
  AutoCompleteResults();
  return 0;
}

void AdvBalancerWnd::OnSize(UINT type, int cx, int cy) {
  Project2Wnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0 || !progress_.GetSafeHwnd()) return;
  // Takes the right quarter of the page and leaves 3 pixels at the edge: for cx = 800 the width is
  // 200 and the left side 800 - 200 - 3 = 597.
  progress_.MoveWindow(cx - cx / 4 - 3, 0, cx / 4, GetFontHeight(&GetTheme().SmallFont()));
}

void AdvBalancerWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
}

void AdvBalancerWnd::OnDestroy() {
  // With busy_ cleared, OnSolverFinished ignores an end message that still arrives. The solver is
  // stopped before the handle is emptied, so the worker has a valid target as long as it runs.
  busy_ = false;
  solver_.Stop();
  hwnd_.store(nullptr);
  Project2Wnd::OnDestroy();
}

// ---- Page operations

void AdvBalancerWnd::Refresh() {
  job_.SetAngleCountingIfEmpty(GlobalAnglesCounting() ? 1 : 0);
  BuildLayout();
  Invalidate(TRUE);
}

void AdvBalancerWnd::OnProjectOpened() {
  job_.SetAngleCountingIfEmpty(GlobalAnglesCounting() ? 1 : 0);
  // The page calls this inside the project list's notice: a new job's dialogs come after it.
  if (job_.HasItems()) {
    ShowOpenedJob();
  } else {
    PostOpeningStep(kAskSettings);
  }
}

void AdvBalancerWnd::PostOpeningStep(OpeningStep step) {
  // Without a window there is no queue to post to, so the chain of opening steps simply ends.
  if (GetSafeHwnd() != nullptr) PostMessage(kOpeningStepMessage, step, 0);
}

// Each step posts the next one, so every dialog opens from a fresh message: settings, then units,
// then the job view. Cancelling a dialog does not break the chain, since the edit methods return
// nothing and the next step is posted regardless.
LRESULT AdvBalancerWnd::OnOpeningStep(WPARAM step) {
  switch (step) {
    case kAskSettings:
      EditSettings();
      PostOpeningStep(kAskUnits);
      break;
    case kAskUnits:
      EditUnits();
      PostOpeningStep(kShowJob);
      break;
    case kShowJob:
      ShowOpenedJob();
      break;
    default:
      break;
  }
  return 0;
}

void AdvBalancerWnd::ShowOpenedJob() {
  BuildLayout();
  UpdateWindow();
  ShowRunErrors();
}

CString AdvBalancerWnd::GetStatusText() {
  if (resultView_) return g_TextsBalancer.Result;
  return FormatRunName(run_, job_.GetPlaneCount());
}

// The enabled states depend on run_, resultView_, the point group, busy_ and whether the page
// measures. Code that changes one of these has to call UpdatePageKeys afterwards, or the keys keep
// their old state.
int AdvBalancerWnd::SetupSoftKeys() {
  ScreenModulProject2* page = Page();
  if (page == nullptr) return 0;
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool idle = !page->IsMeasuring();
  const bool runView = !resultView_;
  // The record key hands the soft keys to the record preview of a replayed record.
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, page->GetRecPreview() != nullptr,
             nullptr, &page->ftMode1);
  bar.SetKey(1, &g_TextsButtons.EditTrial, runView && idle && job_.IsTrialRun(run_), nullptr, &ftEditTrial_);
  bar.SetKey(2, &g_TextsButtons.Edit, runView && idle, nullptr, &ftEditFirst_);
  bar.SetKeyLabel(3, g_TextsButtons.Shift + L"\n(*)", job_.HasSeveralGroups() && CanStartMeasurement(), nullptr,
                  &ftShiftGroup_);
  bar.SetKey(4, nullptr, false, nullptr, nullptr);
  bar.SetKey(5, nullptr, false, nullptr, nullptr);
  bar.SetKey(6, GetModuleMenuKeyText(), idle, nullptr, &page->ftModuleMenu);
  bar.SetKey(8, GetToolsMenuKeyText(), idle, nullptr, &page->ftToolsMenu);
  bar.SetKey(10, nullptr, true, nullptr, &page->ftStop);
  bar.SetKey(11, nullptr, CanGoToPreviousRun(), nullptr, &ftPreviousRun_);
  bar.SetKey(12, nullptr, false, nullptr, nullptr);
  bar.SetKey(13, nullptr, false, nullptr, nullptr);
  bar.SetKey(14, nullptr, CanGoToNextRun(), nullptr, &ftNextRun_);
  bar.SetKey(15, nullptr, CanStartMeasurement(), nullptr, &page->ftStart);
  for (int key = 16; key <= 18; ++key) bar.SetKey(key, nullptr, false, nullptr, nullptr);
  bar.BindKeyCode(kCrossCheckKey, true, &ftCrossCheck_);
  return 0;
}

void AdvBalancerWnd::SetupFunctionKeys() {
  ScreenModulProject2* page = Page();
  // A missing page counts as idle here, whereas SetupSoftKeys sets nothing without one because it
  // binds the page's own actions.
  const bool idle = page == nullptr || !page->IsMeasuring();
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButton(0, nullptr, &g_TextsButtons.EditTrial, !resultView_ && idle && job_.IsTrialRun(run_) ? 1 : 0, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.Edit, !resultView_ && idle ? 1 : 0, 0);
  panel.SetButtonWithText(3, nullptr, g_TextsButtons.Shift + L"\n(*)",
                          job_.HasSeveralGroups() && CanStartMeasurement() ? 1 : 0, 0);
  panel.SetButtonEnabled(14, CanGoToPreviousRun() ? 1 : 0, 0);
  panel.SetButtonEnabled(13, CanGoToNextRun() ? 1 : 0, 0);
  panel.SetButtonEnabled(11, 0, 0);
  panel.SetButtonEnabled(10, 0, 0);
}

const CString* AdvBalancerWnd::GetModuleMenuKeyText() { return &g_TextsModuls.Balancer; }

void AdvBalancerWnd::FillModuleMenu(MyListBox& menu) {
  menu.AddCommandItem(g_TextsMenuBalancer.BalancingReport, kReportCommand, true);
}

void AdvBalancerWnd::OnModuleMenuCommand(int id) {
  if (id == kReportCommand && !CheckBusy()) ExportResultsText();
}

const CString* AdvBalancerWnd::GetToolsMenuKeyText() { return &g_TextsMenu.BalancerSettings; }

void AdvBalancerWnd::FillToolsMenu(MyListBox& menu) {
  menu.AddCommandItem(g_TextsMenuBalancerSettings.BasicSettings, kBasicSettingsCommand, true);
  menu.AddCommandItem(g_TextsMenuBalancerSettings.UnitsSettings, kUnitsSettingsCommand, true);
}

void AdvBalancerWnd::OnToolsMenuCommand(int id) {
  if (CheckBusy()) return;
  if (id == kBasicSettingsCommand) EditSettings();
  if (id == kUnitsSettingsCommand) EditUnits();
}

bool AdvBalancerWnd::OnArrowKey(int vk) {
  // Reports the key as handled even when there is no run to go to.
  if (vk == VK_UP) {
    PreviousRun();
    return true;
  }
  if (vk == VK_DOWN) {
    NextRun();
    return true;
  }
  return false;
}

bool AdvBalancerWnd::OnGraphKey1() {
  if (!CheckBusy()) EditFirstValue();
  return true;
}

bool AdvBalancerWnd::OnGraphKey4() {
  if (!CheckBusy()) EditTrialWeight();
  return true;
}

bool AdvBalancerWnd::OnGraphKey2() {
  ShiftGroup();
  return true;
}

void AdvBalancerWnd::SaveProject() {
  utils::CheckRet(job_.Save(), g_TextsMessages.ErrSavingProject, L"Error while saving adv balancer project");
}

bool AdvBalancerWnd::PageMeasuring() const {
  ScreenModulProject2* page = Page();
  return page != nullptr && page->IsMeasuring();
}

void AdvBalancerWnd::UpdatePageKeys() {
  if (ScreenModulProject2* page = Page()) page->UpdateSoftKeys();
}

int AdvBalancerWnd::GlobalAmplitudeMode() const { return GetInstrumentGlobals().GetDetector(); }

bool AdvBalancerWnd::GlobalAnglesCounting() const { return GetInstrumentGlobals().GetAnglesCounting(); }

// ---- Runs and views

bool AdvBalancerWnd::CanGoToNextRun() {
  if (PageMeasuring()) return false;
  if (busy_) return run_ < solver_.GetTargetRun() || !resultView_;
  return (job_.IsRunComplete(run_) && job_.GetFlags() == 0) || run_ + 1 < job_.GetRunCount();
}

bool AdvBalancerWnd::CanGoToPreviousRun() { return !PageMeasuring() && run_ > 0; }

void AdvBalancerWnd::RecomputeGroup() {
  // Looks the group up again from its own first point, so the selection stays around that point
  // when channels or the number of points have changed.
  job_.GetPointGroup(groupFirst_, groupFirst_, groupEnd_);
}

// Runs from the plane count on have two views, values and then results; earlier runs have values
// only. With 2 planes the steps are run 0, run 1, run 2, results of run 2, run 3, results of run
// 3. PreviousRun walks the same path backwards.
void AdvBalancerWnd::NextRun() {
  if (!CanGoToNextRun()) return;
  if (resultView_) {
    ++run_;
    resultView_ = false;
  } else if (run_ >= job_.GetPlaneCount()) {
    GoToRun(run_, true);
    UpdatePageKeys();
    return;
  } else {
    ++run_;
  }
  RecomputeGroup();
  BuildLayout();
  ShowRunErrors();
  UpdatePageKeys();
}

void AdvBalancerWnd::PreviousRun() {
  // At run 0 there is no earlier run, so all that can be done is to close an open result view.
  if (PageMeasuring() || run_ <= 0) {
    if (resultView_ && !PageMeasuring()) {
      resultView_ = false;
      BuildLayout();
      UpdatePageKeys();
    }
    return;
  }
  if (resultView_) {
    resultView_ = false;
  } else {
    GoToRun(run_ - 1, true);
    UpdatePageKeys();
    return;
  }
  BuildLayout();
  UpdatePageKeys();
}

void AdvBalancerWnd::GoToRun(int run, bool results) {
  const int old = run_;
  run_ = run;
  // A result view is granted only from the plane count on, so callers may ask for results without
  // checking: GoToRun(1, true) with 2 planes shows the values of run 1.
  resultView_ = results && run >= job_.GetPlaneCount();
  RecomputeGroup();
  BuildLayout();
  // Errors are shown only on a step to the following run, not when going back or when switching to
  // the results of the same run.
  if (run == old + 1) ShowRunErrors();
}

void AdvBalancerWnd::ShiftGroup() {
  // NextGroup moves both ends, taking the old end as the place to search from; the new end is then
  // copied back from cursor.
  int cursor = groupEnd_;
  job_.NextGroup(groupFirst_, cursor);
  groupEnd_ = cursor;
  UpdateRunTexts();
}

// ---- Values

void AdvBalancerWnd::EditFirstValue() {
  if (!activation_.empty()) activation_.front()->ActivateEntry();
}

void AdvBalancerWnd::EditTrialWeight() {
  if (trialMassEntry_) trialMassEntry_->ActivateEntry();
}

void AdvBalancerWnd::EditNextEntries(int position) {
  if (busy_) return;
  // The entries are rebuilt by the store below: copy the list first.
  const std::vector<smart::Entry*> entries = activation_;
  // Leads the user through the entries after the given one and stops at the first that is not
  // completed. With position 0 and 4 entries it tries 1, 2 and 3. Whatever was entered until then
  // is still stored.
  for (std::size_t k = static_cast<std::size_t>(position) + 1; k < entries.size(); ++k) {
    if (!entries[k]->Activate()) break;
  }
  StoreEnteredRunValues();
}

// Stores the entries of the run for each point, then recalculates and saves. Empty or non-finite
// input becomes the undefined value instead of a number. The job holds amplitudes as rms, so the
// shown detector mode is converted on the way in; an undefined amplitude skips this, as it is a
// marker and not a quantity.
void AdvBalancerWnd::StoreEnteredRunValues() {
  if (busy_) return;
  double speed = m7100::UndefinedValue();
  if (speedEntry_ && speedEntry_->HasValue()) speed = speedEntry_->GetValue();
  // Without a typed speed the run takes the job's reference speed.
  if (m7100::IsUndefined(speed)) speed = job_.GetReferenceSpeed();
  // Typed in the mode the cells show: the job's own, the instrument's for a job that follows it.
  const int fromMode = PickValidMode(GlobalAmplitudeMode(), job_.GetSettings().amplitudeMode);
  const int rms = 3;
  for (std::size_t i = 0; i < amplitudeEntries_.size(); ++i) {
    double amplitude = amplitudeEntries_[i]->HasValue() ? amplitudeEntries_[i]->GetValue() : m7100::UndefinedValue();
    double phase = phaseEntries_[i]->HasValue() ? phaseEntries_[i]->GetValue() : m7100::UndefinedValue();
    if (!std::isfinite(amplitude)) amplitude = m7100::UndefinedValue();
    if (!std::isfinite(phase)) phase = m7100::UndefinedValue();
    phase = ReducedPhase(phase);
    if (!m7100::IsUndefined(amplitude)) m7100::ApplyDetectorConversion(amplitude, &fromMode, &rms);
    job_.SetRunValue(run_, static_cast<int>(i), AdvBalancerRunValue{0, amplitude, phase, speed});
  }
  FillRunDisplays();
  CalculateRun(run_);
  SaveProject();
  UpdatePageKeys();
}

void AdvBalancerWnd::OnTrialMassEdited() {
  // The result is ignored on purpose of order only: the angle entry comes first so both values are
  // stored together, and a cancelled angle still lets the mass be stored.
  if (trialAngleEntry_) trialAngleEntry_->Activate();
  StoreTrialWeight();
}

void AdvBalancerWnd::StoreTrialWeight() {
  if (busy_) return;
  // Only a trial run has a weight to store; for other runs the call just refreshes, recalculates
  // and saves.
  if (job_.IsTrialRun(run_)) {
    double mass = trialMassEntry_ && trialMassEntry_->HasValue() ? trialMassEntry_->GetValue() : m7100::UndefinedValue();
    double angle =
        trialAngleEntry_ && trialAngleEntry_->HasValue() ? trialAngleEntry_->GetValue() : m7100::UndefinedValue();
    if (!std::isfinite(mass)) mass = m7100::UndefinedValue();
    if (!std::isfinite(angle)) angle = m7100::UndefinedValue();
    job_.SetTrialWeight(run_, mass, WrapAngle180(angle));
  }
  FillRunDisplays();
  CalculateRun(run_);
  SaveProject();
  UpdatePageKeys();
}

void AdvBalancerWnd::OnRemoveTrialChanged() {
  if (!removeTrialChoice_) return;
  job_.SetRemoveTrialWeight(run_, removeTrialChoice_->GetValue() ? 1 : 0);
  CalculateRun(run_);
  SaveProject();
  UpdatePageKeys();
}

void AdvBalancerWnd::OnPointChannelChanged(int point) {
  if (busy_ || point < 0 || static_cast<std::size_t>(point) >= channelEntries_.size()) return;
  job_.SetPointChannel(point, channelEntries_[static_cast<std::size_t>(point)]->GetValue());
  // Makes the group of the changed point the current one, because a new channel can move the point
  // to another group.
  job_.GetPointGroup(point, groupFirst_, groupEnd_);
  UpdateRunTexts();
}

// Returns true when the caller may go on. Nothing is asked if the current run is the last.
// Otherwise a yes cuts the later runs: at run 1 of 4, TruncateRuns(2) leaves runs 0 and 1.
bool AdvBalancerWnd::ConfirmDiscardNextRuns() {
  if (CheckBusy()) return false;
  if (run_ + 1 >= job_.GetRunCount()) return true;
  CMsgDlg box(g_TextsBalancer.DeleteNext, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
  if (box.DoModal() != CMsgDlg::kYes) return false;
  job_.TruncateRuns(run_ + 1);
  return true;
}

// ---- Measuring

bool AdvBalancerWnd::PrepareMeasurement() {
  if (busy_) return false;
  const bool counting = GlobalAnglesCounting();
  job_.SetAngleCountingIfEmpty(counting ? 1 : 0);
  // Compared after the job has been offered the instrument's setting. If the two still differ,
  // measuring is refused, since new phases would be counted differently from those the job holds.
  if ((job_.GetSettings().angleCounting != 0) != counting) {
    CString text;
    text.Format(g_TextsGlobalDlg.AnglesCountingError.GetString(), g_TextsMenuGlobals.GlobalSettings.GetString(),
                g_TextsGlobalDlg.AnglesCouting.GetString());
    ShowMessage(g_TextsBalancer.Error, text);
    return false;
  }
  bool anyValue = false;
  // Only the current group is checked, as the others are not measured now. A point counts as
  // measured when both amplitude and phase are defined. Agreeing to the question clears nothing
  // here; the old values are replaced as new ones come in.
  for (int i = groupFirst_; i < groupEnd_; ++i) {
    const AdvBalancerRunValue v = job_.GetRunValue(run_, i);
    if (!m7100::IsUndefined(v.amplitude) && !m7100::IsUndefined(v.phase)) anyValue = true;
  }
  if (!anyValue) return ConfirmDiscardNextRuns();
  CMsgDlg box(g_TextsBalancer.DeleteExistingValues, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
  if (box.DoModal() != CMsgDlg::kYes) return false;
  return ConfirmDiscardNextRuns();
}

void AdvBalancerWnd::ConfigureInstrument() {
  Instrument& instrument = GetInstrument();
  // Measurement mode 0, the online meter in the settings list, gives trigger mode 1; other modes
  // give 0.
  instrument.SetTrigMode(job_.GetSettings().measurementMode == 0 ? 1 : 0);
  instrument.SetSpeedMode(4);
  instrument.SetBoardsAuxMode(0);
}

// Makes one amplitude-phase buffer for each point of the current group that has a channel. The
// pointers added to out are owned by buffers_, so they must not be used after the next call here
// or after OnMeasurementStopped, which both empty it.
void AdvBalancerWnd::GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) {
  buffers_.clear();
  bufferPoints_.clear();
  const AdvBalancerSettings& s = job_.GetSettings();
  MeasDef def;
  def.SetType(kMeasAps);
  ApsSettings& aps = def.settings.aps;
  aps.unit = s.vibrationUnit;
  // Averaging may be stored as 0 for off, but the measurement needs at least one.
  aps.averages = std::max<std::uint32_t>(s.averages, 1);
  aps.revolutions = static_cast<std::uint32_t>(std::max(s.resolution, 1));
  aps.order = 1.0f;
  for (int i = groupFirst_; i < groupEnd_; ++i) {
    const int channel = job_.GetPointChannel(i);
    if (channel < 0) continue;
    aps.channel = static_cast<std::uint8_t>(channel);
    buffers_.push_back(DataBufferHolder::FromMeasDef(def, 0));
    // Skipped points make buffer indexes and point numbers differ. For points 2 to 4 with no
    // channel on point 3, the map holds 0 to 2 and 1 to 4.
    bufferPoints_[buffers_.size() - 1] = i;
    out.push_back(buffers_.back().Get());
  }
  // The doubled percent sign survives this formatting as a placeholder: 8 averages give "%d/8",
  // which OnTimerUpdate later turns into "3/8".
  progressFormat_.Format(L"%%d/%d", static_cast<int>(s.averages));
}

// Copies one reading out under the buffer's lock and does the storing and redrawing after
// unlocking, so the measurement is not held up by the display. Old data changes nothing. New data
// without a valid status still stores a default-constructed value for the point.
void AdvBalancerWnd::StoreValueFromBuffer(std::size_t index, int& progressCount) {
  m7100::DataBuffer* buffer = buffers_[index].Get();
  if (buffer == nullptr) return;
  buffer->Lock();
  const bool fresh = buffer->IsNewData();
  AdvBalancerRunValue value;
  if (fresh) {
    buffer->SetNewData(false);
    const MeasHeader& header = buffer->GetHeader();
    if (buffer->HasData() && header.status == 0) {
      const auto& aps = static_cast<const m7100::DataBufferAps&>(*buffer);
      const int rms = 3;
      // The amplitude-phase record keeps the tracked speed in Hz.
      const double hz = header.speed;
      double frequency = hz;
      // Amplitude and phase go from the buffer's unit to the job's; the frequency is needed
      // because changing between acceleration, velocity and displacement depends on it. The
      // detector is rms on both sides, matching how StoreEnteredRunValues stores amplitudes.
      m7100::ConvertAmplitudePhase(aps.GetAmplitude(), aps.GetPhase(), hz, value.amplitude, value.phase, frequency,
                                   &aps.GetMeasDef().settings.aps.unit, &job_.GetSettings().vibrationUnit,
                                   &m7100::kUnitHz, &m7100::kUnitHz, &rms, &rms, header.GetAnglesCounting());
      m7100::ConvertAmplitude(hz, value.speed, &m7100::kUnitHz, &job_.GetSettings().speedUnit, nullptr, nullptr);
      progressCount = static_cast<int>(header.averages);
    }
  }
  buffer->Unlock();
  if (!fresh) return;
  if (!std::isfinite(value.amplitude)) value.amplitude = m7100::UndefinedValue();
  value.phase = std::isfinite(value.phase) ? ReducedPhase(value.phase) : m7100::UndefinedValue();
  if (!std::isfinite(value.speed)) value.speed = m7100::UndefinedValue();
  job_.SetRunValue(run_, bufferPoints_[index], value);
  FillRunDisplays();
}

void AdvBalancerWnd::OnTimerUpdate() {
  int progressCount = 0;
  for (const auto& [index, point] : bufferPoints_) {
    (void)point;
    StoreValueFromBuffer(index, progressCount);
  }
  // A count of 0 means that no buffer had a new valid reading this time, so the last text stays.
  if (progressCount != 0 && !progressFormat_.IsEmpty() && progress_.GetSafeHwnd()) {
    CString text;
    text.Format(progressFormat_.GetString(), progressCount);
    progress_.SetText(text);
    progress_.ShowWindow(SW_SHOW);
  }
}

void AdvBalancerWnd::OnMeasurementStopped() {
  if (progress_.GetSafeHwnd()) progress_.ShowWindow(SW_HIDE);
  // Validity is read before the buffers are released, and the first buffer decides for the whole
  // group. The job is saved either way, but only a valid measurement is calculated.
  bool valid = false;
  if (!buffers_.empty() && buffers_.front().Get() != nullptr) {
    m7100::DataBuffer* first = buffers_.front().Get();
    first->Lock();
    valid = first->HasData() && first->GetHeader().status == 0;
    first->Unlock();
  }
  buffers_.clear();
  bufferPoints_.clear();
  if (valid) CalculateRun(run_);
  SaveProject();
}

// ---- Solving

bool AdvBalancerWnd::CheckBusy() {
  if (!busy_) return false;
  ShowBusyNotice();
  return true;
}

// Drops the old results and flags of the job, then tries to start the solver. If it starts, the
// work goes on in OnSolverFinished; if not, errors are shown at once and the selection moves to
// the next group that still needs measuring.
void AdvBalancerWnd::CalculateRun(int run) {
  if (CheckBusy()) return;
  if (job_.IsTrialRun(run)) trialAdvicePending_ = true;
  // Cleared before the start so that neither the solver nor ShowRunErrors sees the outcome of an
  // earlier calculation.
  job_.ClearResults(run);
  job_.ClearFlags();
  busy_ = solver_.Start(job_, run);
  if (!busy_) {
    ShowRunErrors();
    if (job_.IsGroupComplete(run, groupFirst_, groupEnd_) && job_.GetFlags() == 0) {
      // On to the next group still to be measured; once round to where it started, or
      // twice past the first group, the search ends.
      const int start = groupFirst_;
      int cursor = groupEnd_;
      int wraps = 0;
      // With groups A, B and C, where A was just finished and B was done before, the first pass
      // selects B and goes on, the second selects C and stops because it is incomplete. If all are
      // complete, the search stops back at A.
      while (true) {
        const bool wrapped = job_.NextGroup(groupFirst_, cursor);
        groupEnd_ = cursor;
        if (wrapped && ++wraps >= 2) break;
        if (groupFirst_ == start || !job_.IsGroupComplete(run, groupFirst_, groupEnd_)) break;
      }
    }
    UpdateRunTexts();
  }
  ShowTrialWeightAdvice();
}

void AdvBalancerWnd::AutoCompleteResults() {
  for (int r = job_.GetPlaneCount(); r < job_.GetRunCount(); ++r) {
    if (job_.IsRunComplete(r) && !job_.HasResult(r)) {
      MainLog.WriteLog(0, L"AdvBalancerWnd::AutoCompleteResults: calculating run %d", r);
      CalculateRun(r);
      // Only the first such run is started: the solver may now be busy, and a second CalculateRun
      // would just show the busy notice.
      return;
    }
  }
}

LRESULT AdvBalancerWnd::OnSolverFinished() {
  // An end message can be out of date: busy_ is already off after the window's end, and a solver
  // at work means a newer solve whose own message will follow.
  if (!busy_ || solver_.IsBusy()) return 0;
  const int target = solver_.GetTargetRun();
  job_.Assign(solver_.GetJob());
  // A failed solve has no result to show, so a user already at or beyond the target is taken back
  // to its values.
  if (job_.HasErrors() && run_ >= target) {
    run_ = target;
    resultView_ = false;
  }
  // Set only by RunCrossCheck. It is used once and dropped, so that later ordinary solves are not
  // compared. busy_ stays on meanwhile, which keeps commands that check it out.
  if (crossCheck_) {
    std::vector<AdvBalancerMass> masses;
    for (int k = 0; k < job_.GetPlaneCount(); ++k) masses.push_back(job_.GetCorrectionMass(target, 1, k));
    try {
      crossCheck_->RunCase(masses, job_.GetResiduals(target, 1));
    } catch (const utils::UtilsError& error) {
      ShowMessage(g_TextsBalancer.Error, error.GetText());
    }
    crossCheck_->Clear();
    crossCheck_.reset();
  }
  // Cleared before the keys are updated, because CanGoToNextRun follows other rules while it is
  // set.
  busy_ = false;
  MainLog.WriteLog(0, L"Balancing: run %d calculated", target);
  BuildLayout();
  ShowRunErrors();
  SaveProject();
  UpdatePageKeys();
  return 0;
}

void AdvBalancerWnd::ShowRunErrors() {
  // The flags belong to the job and not to a single run, so they are shown only at its last run.
  // Errors take precedence over warnings.
  if (run_ != job_.GetLastRunIndex()) return;
  if (job_.GetFlags() != 0) {
    ShowMessageLines(g_TextsBalancer.Error, CollectBalancerErrors(job_.GetFlags()));
  } else if (job_.GetWarnings() != 0) {
    ShowMessageLines(g_TextsBalancer.Warning, CollectBalancerErrors(job_.GetWarnings()));
  }
}

void AdvBalancerWnd::ShowTrialWeightAdvice() {
  // While the run is solved its result is not there yet: the advice waits for the end.
  if (!trialAdvicePending_ || busy_) return;
  // The advice is out of date once the shown run is no trial run, is unfinished, or is followed by
  // a run with values: by then the weight has been dealt with.
  if (!job_.IsTrialRun(run_) || !job_.IsRunDone(run_) || job_.HasRunValues(run_ + 1)) {
    trialAdvicePending_ = false;
    return;
  }
  const bool last = job_.IsLastTrialRun(run_);
  // The last trial run waits for its result view, an earlier one for its value view. The pending
  // mark stays on, so a later call can still show the advice.
  if (last ? !resultView_ : resultView_) return;
  // Cleared before a box opens: a modal box handles messages, and a call made from there would
  // show the advice again.
  trialAdvicePending_ = false;
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  const int planes = job_.GetPlaneCount();
  if (!last) {
    // Run 0 has no trial weight, so trial run r belongs to plane r - 1: run 1 is plane index 0,
    // shown to the user as 1.
    const int plane = run_ - 1;
    CString text;
    if (job_.IsTrialWeightKept(plane)) {
      if (planes == 1) text = t.KeepTrialInfo1;
      else text.Format(t.KeepTrialInfo2.GetString(), plane + 1);
      ShowMessage(text, CString());
      return;
    }
    text.Format(t.KeepTrialQuestion2.GetString(), plane + 1);
    CMsgDlg box(text, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
    job_.SetKeepTemporarily(plane, box.DoModal() == CMsgDlg::kYes ? 1 : 0);
    return;
  }
  std::vector<CString> lines;
  // After the last trial run each weight still on the rotor gets a line. With 2 planes, the first
  // kept for good and the second not, the box says to keep weight 1 and remove weight 2. A weight
  // neither kept nor from the last plane gets no line.
  for (int i = 0; i < planes; ++i) {
    CString line;
    if (job_.IsTrialWeightKept(i)) {
      if (planes == 1) line = t.KeepTrialInfo1;
      else line.Format(t.KeepTrialInfo2.GetString(), i + 1);
    } else if (job_.IsTrialWeightKeptForNext(i) || i == planes - 1) {
      if (planes == 1) line = t.RemoveTrialInfo1;
      else line.Format(t.RemoveTrialInfo2.GetString(), i + 1);
    }
    if (!line.IsEmpty()) lines.push_back(line);
  }
  if (!lines.empty()) ShowMessage(LinesJoined(lines), CString());
}

// ---- Settings and units

void AdvBalancerWnd::EditSettings() {
  StatusBarCaption caption(g_TextsMenuBalancerSettings.BasicSettings);
  AdvBalancerDlg dialog(job_.GetSettings());
  if (!dialog.DoModal(false)) return;
  if (ApplySettings(dialog.GetSettings())) BuildLayout();
}

void AdvBalancerWnd::EditUnits() {
  StatusBarCaption caption(g_TextsMenuBalancerSettings.UnitsSettings);
  AdvBalancerSettings copy = job_.GetSettings();
  // The units dialog works on another settings type, so the units go out to it and back; the rest
  // of the copy stays as it was.
  BalancerSettings units;
  copy.CopyUnitsTo(units);
  BalUnitsDialog dialog(false);
  dialog.SetSettings(units);
  if (!dialog.DoModal(false)) return;
  copy.CopyUnits(dialog.GetSettings());
  ApplySettings(copy);
}

// Asks every question before changing anything, so a no leaves job and instrument settings as they
// were. Returns true only when the settings were taken.
bool AdvBalancerWnd::ApplySettings(const AdvBalancerSettings& settings) {
  if (busy_) return false;
  // Stays -1 when no single run has to be recalculated, including when all runs are discarded.
  int first = -1;
  if (job_.SettingsDiscardRuns(settings)) {
    CMsgDlg box(g_TextsBalancer.DeleteAll, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
    if (box.DoModal() != CMsgDlg::kYes) return false;
  } else {
    first = job_.FirstDifferingRun(settings);
    if (first >= 0 && job_.HasRunValues(first) && job_.HasRunValues(first + 1)) {
      CMsgDlg box(g_TextsBalancer.DeleteRunsAfterTrialRunQuestion, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
      if (box.DoModal() != CMsgDlg::kYes) return false;
    }
  }
  // Has to be compared before job_.ApplySettings, after which the two could no longer be told
  // apart. The chosen units also become the instrument's, and are saved there.
  if (settings != job_.GetSettings()) {
    BalancerSettings global;
    GetInstrumentGlobals().GetBalancerSettings(global);
    settings.CopyUnitsTo(global);
    GetInstrumentGlobals().SetBalancerSettings(global);
    GetSettingsStore().SaveBalancer();
  }
  bool vibrationTaken = false, speedTaken = false, massTaken = false, converted = true;
  job_.ApplySettings(settings, vibrationTaken, speedTaken, massTaken, converted);
  SaveProject();
  if (first >= 0) {
    // Goes back to the first changed run when the user is beyond it, opening the result view only
    // if it is the last trial run.
    if (first < run_) GoToRun(first, job_.IsLastTrialRun(first));
    CalculateRun(first);
  }
  // Discarding runs can leave run_ past the end. With run_ = 3 and only run 0 left, the view moves
  // to run 0; otherwise the group and layout are just renewed.
  if (job_.GetLastRunIndex() < run_) {
    GoToRun(job_.GetLastRunIndex(), job_.HasResult(job_.GetLastRunIndex()));
  } else {
    RecomputeGroup();
    BuildLayout();
  }
  // New points or channels change the groups, and with them the shift key.
  UpdatePageKeys();
  if (!converted) ShowMessage(g_TextsBalancerError.AmplUnitCouldNotBeChangedBecauseSpeed, CString());
  return true;
}

// ---- Report

void AdvBalancerWnd::ExportResultsText() {
  // Never another folder than the one asked for: a report that cannot go there is not saved.
  const std::wstring folder = GetReportFolder(L"KT9balancer_protocol", AppPaths::Get().BalancerProtocolDir);
  if (folder.empty()) return;
  utils::UtilsError why;
  const m7100::Ret code = AdvBalancerTextReport::Write(folder, GetProjectName().str(), job_, GlobalAmplitudeMode(), &why);
  CString caption;
  caption.Format((code == m7100::NoError ? g_TextsBalancerProtocol.Saved : g_TextsBalancerProtocol.NotSaved).GetString(),
                 g_TextsMenuBalancer.BalancingReport.GetString());
  // One box: the outcome, and under it why the report was not saved.
  CMsgDlg box(caption, CMsgDlg::kOk, 0, code == m7100::NoError ? CString() : why.Join(L"\n"));
  box.DoModal();
}

// ---- Cross-check

void AdvBalancerWnd::RunCrossCheck() {
  // Replaces runs 0 to the plane count with random values, sends the same input to the peer and
  // solves. crossCheck_ stays alive until OnSolverFinished, which compares the results and saves
  // the job with these values in it.
  if (CheckBusy()) return;
  if (!crossCheck_) crossCheck_ = std::make_unique<BalanceCrossCheck>(job_.GetPointCount(), job_.GetPlaneCount());
  // Without a peer to compare with, a random case would only overwrite the measured runs.
  if (crossCheck_->InputWindows().empty()) {
    MainLog.WriteLog(0, L"AdvBalancerWnd::RunCrossCheck: no peer balancer found, nothing changed");
    crossCheck_.reset();
    return;
  }
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const double speed = m7100::RecalculateValue(50.0, &m7100::kUnitHz, &job_.GetSettings().speedUnit);
  for (int r = 0; r <= job_.GetPlaneCount(); ++r) {
    for (int j = 0; j < job_.GetPointCount(); ++j) {
      // Gives whole amplitudes from 1 to 10: a draw of 0.5 becomes round(5.5) = 6. Whole numbers
      // keep the sent text equal to the stored value.
      const double amplitude = std::round(uniform(random_) * 9 + 1);
      const double phase = std::round(uniform(random_) * 359.999);
      job_.SetRunValue(r, j, AdvBalancerRunValue{0, amplitude, phase, speed});
      crossCheck_->SendInput(FormatDisplayValueSigned(amplitude, false));
      crossCheck_->SendInput(FormatPhase(phase));
    }
    // The peer receives plain input in sequence, so the order matters: amplitude and phase for
    // each point, then mass and angle if the run has a trial weight.
    if (job_.IsTrialRun(r)) {
      const double angle = std::round(uniform(random_) * 359.999);
      job_.SetTrialWeight(r, 100.0, angle);
      crossCheck_->SendInput(FormatDisplayValue(100.0));
      crossCheck_->SendInput(FormatPhase(angle));
    }
  }
  FillRunDisplays();
  CalculateRun(run_);
}
