// The balancer page's work on the runs of the open job: measuring a run on the engine,
// typing its values, checking it, stepping between runs and views, the trial-weight
// guidance, and the soft keys and buttons of each state.

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "balancing/BalancerCore.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/CheckedEntry.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "modules/balancer/BalancerMeasWnd.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/LayerWndRecPreview.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"

namespace {

// Soft key numbers of the arrow cross, Enter and Escape. SetRunSoftKeys clears kUp to kEnter in
// one loop, so these values have to stay consecutive.
constexpr int kEsc = 10, kUp = 11, kLeft = 12, kRight = 13, kDown = 14, kEnter = 15;
constexpr int kModuleSwitchKey = 7;
// Windows virtual-key codes, as OnArrowKey receives them; they are a different numbering from the
// soft key numbers above and must not be mixed with them.
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

// One message per bit, in this order; point lines name the measuring point, plane lines
// the plane.
struct RunMessage {
  // Exactly one bit is set in each entry, since AppendRunMessages tests entries with a plain AND
  // against the record's flags.
  std::uint8_t bit;
  // A member pointer rather than a copied text, so the wording is read from g_TextsBalancerError
  // when a line is built.
  CString TextsBalancerError::*text;
  bool plane;
};
// The table order, not the bit value, decides the order of the lines: bits 0x0A give Speed (0x02)
// first and TrialLowEffect (0x08) last, and 0x10 comes before 0x04.
const RunMessage kRunMessages[] = {
    {0x01, &TextsBalancerError::UndefVals, false},          {0x02, &TextsBalancerError::Speed, false},
    {0x10, &TextsBalancerError::SpeedError, false},         {0x04, &TextsBalancerError::TrialNotDefined, true},
    {0x20, &TextsBalancerError::DynamicFactorError, false}, {0x40, &TextsBalancerError::UnstableOrUndefPhase, false},
    {0x80, &TextsBalancerError::AmplitudeError, false},     {0x08, &TextsBalancerError::TrialLowEffect, true},
};

// Asks a number until one within the limits is typed, saying why each refused text is
// refused (the box names the entry by its name, without the hint of the title); false when
// the dialog is left other than with OK.
bool AskUntilTaken(const CString& title, const CString& name, const NumberLimits& limits, double& value) {
  CTextEditDlg entry(title, CString(), 8, CString(), true);
  while (MyDialog::DoModal(entry) == MyDialog::kOk) {
    if (TakeTypedNumber(name, entry.GetText(), limits, value)) return true;
    // The same dialog object is opened again after a refusal, so the refused text is emptied
    // first.
    entry.SetText(CString());
  }
  return false;
}

// New vectors of a run replace its records whole, and run 0's records carry the trial weights
// typed for the trial runs: a typed weight is the user's data, asked about like the runs after.
bool ClearsTypedTrialWeight(const m7100::ProjectBalancer& job, int run) {
  // Data in runs after the current one is covered by the RunHasAnyData test in PrepareRunChange;
  // this adds only the case of run 0.
  if (run != 0) return false;
  for (int plane = 0; plane < job.PlaneCount(); ++plane) {
    if (job.TrialWeightEntered(plane)) return true;
  }
  return false;
}

}  // namespace

// Run 0 is measured without counting as a trial, then each plane has one trial run. With two
// planes runs 1 and 2 are trial runs and run 3 is not; trial run n belongs to plane n - 1.
bool ScreenModulBalancer::IsTrialRun() const {
  if (!IsJobOpen()) return false;
  const int run = core_.GetCurrentRun();
  return run >= 1 && run <= core_.GetProject().PlaneCount();
}

// ---- Keys

bool ScreenModulBalancer::OnStartKey() {
  // Closing a progress display uses up the key press, so the same press cannot also start a new
  // measurement.
  if (CloseMeasProgress() || ScreenModul::OnStartKey()) return true;
  if (measWnd_ == nullptr) return false;
  // Only view mode 0 starts a measurement. In the other view the key still counts as handled and
  // nothing happens.
  if (measWnd_->GetMode() == 0) StartMeasurement();
  return true;
}

// One key with two meanings: the first press during a measurement only stops it, and the job is
// left for the project list only when nothing is being measured.
bool ScreenModulBalancer::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
  } else {
    BackToProjectList();
  }
  return true;
}

bool ScreenModulBalancer::OnGraphKey3() { return ToggleRecPreview(); }

bool ScreenModulBalancer::OnGraphKey1() {
  // Same conditions as the enabled state of the matching soft key, tested again here because the
  // key can arrive while its label is disabled. True is returned either way, so the press goes no
  // further.
  if (measWnd_ != nullptr && measWnd_->GetMode() == 0 && !IsMeasuring() && IsTrialRun()) EnterDynamicFactors();
  return true;
}

bool ScreenModulBalancer::OnGraphKey2() {
  if (measWnd_ != nullptr && measWnd_->GetMode() == 0 && !IsMeasuring()) EnterVectors();
  return true;
}

bool ScreenModulBalancer::OnGraphKey4() {
  if (measWnd_ != nullptr && measWnd_->GetMode() == 0 && !IsMeasuring() && IsTrialRun()) EnterTrialWeight();
  return true;
}

bool ScreenModulBalancer::OnArrowKey(int vk) {
  if (ScreenModul::OnArrowKey(vk)) return true;
  if (!IsJobOpen()) return false;
  // The record strip, while it shows, takes the arrows (a replay included).
  if (OnPreviewArrowKey(vk)) return false;
  if (measWnd_ == nullptr || IsMeasuring()) return false;
  // Taken before anything that can open a dialog. After each such call Gone(token) is asked, and
  // members are not touched again once it says yes.
  const Token token = Hold();
  if (vk == kVkDown) {
    // An incomplete run cannot be left forwards; the key is swallowed without a message, matching
    // the disabled Down key.
    if (!core_.GetProject().RunComplete(core_.GetCurrentRun())) return true;
    if (measWnd_->StepForward()) {
      // Stepping forward reports errors only. The warnings would offer Cancel, which resets the
      // run, and that question belongs to new values, not to browsing.
      CheckRun(true);
      if (Gone(token)) return true;
      // Stepping may have brought up the view that pending guidance was waiting for, so it gets
      // another chance here.
      ShowTrialWeightInstructions();
    } else {
      ShowMessage(g_TextsBalancerError.NoMoreRuns, CString());
    }
  } else if (vk == kVkUp) {
    // Going back only redraws: no check is made, so no error box appears on the way to an earlier
    // run.
    if (measWnd_->StepBack()) RefreshRun();
  } else if (vk == kVkRight) {
    measWnd_->BeginMeasurement();
  } else if (vk == kVkLeft) {
    measWnd_->EndMeasurement();
  } else {
    return false;
  }
  if (Gone(token)) return true;
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

void ScreenModulBalancer::SetCommonSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  // Over a list key 6 is left alone, so that whatever the list put there survives: SetupSoftKeys
  // calls SetListSoftKeys before this.
  if (GetListWindow() == nullptr) {
    bar.SetKey(6, &g_TextsModuls.Balancer, measWnd_ != nullptr && !measuring, nullptr, &ftModuleMenu);
  }
  bar.SetKeyLabel(7, GetShortcutLabel(kModuleSwitchKey), IsShortcutUsable(*this, kModuleSwitchKey) && !measuring,
                  nullptr, &ftButton7);
  bar.SetKey(8, &g_TextsMenu.BalancerSettings, measWnd_ != nullptr && !measuring, nullptr, &ftToolsMenu);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

// Needs an open job and a measurement window, since measWnd_ is used without a test; SetupSoftKeys
// has returned earlier in the states without one. Everything is cleared first, so each early
// return leaves the remaining keys blank.
void ScreenModulBalancer::SetRunSoftKeys() {
  SoftKeyBar& bar = GetSoftKeyBar();
  bar.ClearKeys0To5();
  for (int key = kUp; key <= kEnter; ++key) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
  // The record key hands the keys to the strip of a replayed record (key mode 1).
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, GetRecPreview() != nullptr,
             nullptr, &ftMode1);
  // While measuring, only Escape and the record key remain from this method.
  if (IsMeasuring()) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  const int run = core_.GetCurrentRun();
  const bool complete = job.RunComplete(run);
  bar.SetKey(kEnter, nullptr, true, nullptr, &ftStart);
  bar.SetKey(kDown, nullptr, complete, nullptr, &ftDown);
  // The result view has nothing to edit, so it gets the arrows up and down but none of the entry
  // keys.
  if (measWnd_->GetMode() == 1) {
    bar.SetKey(kUp, nullptr, true, nullptr, &ftUp);
    return;
  }
  const bool trial = IsTrialRun();
  bar.SetKey(1, &g_TextsButtons.EditTrial, trial, nullptr, &ftGraph4);
  bar.SetKey(2, &g_TextsButtons.EnterDF, trial, nullptr, &ftGraph1);
  bar.SetKey(3, &g_TextsButtons.Edit, true, nullptr, &ftGraph2);
  bar.SetKey(kUp, nullptr, run > 0, nullptr, &ftUp);
  // Right is offered for plane 0 and left for plane 1, so the arrows move between the two planes
  // of a shared channel; with another value both stay disabled.
  const int shared = core_.GetSharedChannelPlane();
  bar.SetKey(kLeft, nullptr, shared == 1, nullptr, &ftLeft);
  bar.SetKey(kRight, nullptr, shared == 0, nullptr, &ftRight);
}

// The states are tried in a fixed order and the first that fits sets the keys: progress display,
// menu, list, record strip, no measurement window, and last the run itself. A new state must be
// placed by its priority.
void ScreenModulBalancer::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetCommonSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetCommonSoftKeys();
    return;
  }
  // Without an open job view mode 1 must not remain, or the next test could hand the keys to a
  // record strip.
  if (!IsJobOpen()) SelectViewMode(0);
  if (GetViewMode() == 1 && GetRecPreview() != nullptr) {
    SetPreviewSoftKeys(GetRecPreview());
    return;
  }
  if (measWnd_ == nullptr) {
    bar.ClearKeys();
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
    return;
  }
  SetRunSoftKeys();
  SetCommonSoftKeys();
}

// The on-screen counterpart of SetupSoftKeys, idle in soft key mode. Buttons 5 to 9 are set for
// every state past the progress display; the rest depend on the state and follow the same
// conditions as the soft keys, so both need changing together.
void ScreenModulBalancer::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  const bool open = IsJobOpen();
  // Over a list its own label ("Project"), over the measurement window the page's name.
  if (MySelectDlg* list = GetListWindow(); list != nullptr && !measuring) {
    // With a second list open the label stays but the button is disabled.
    panel.SetButtonWithText(5, nullptr, list->options.moduleMenuText, GetSecondList() == nullptr ? 1 : 0, 0);
  } else {
    panel.SetButton(5, nullptr, &g_TextsModuls.Balancer, !measuring && measWnd_ != nullptr ? 1 : 0, 0);
  }
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, measuring ? 0 : 1, 0);
  panel.SetButton(7, nullptr, &g_TextsMenu.BalancerSettings, !measuring && open ? 1 : 0, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, measuring ? 0 : 1, 0);
  panel.SetButton(9, nullptr, open ? &g_TextsMenu.CloseProject : &g_TextsMenu.MainScreen, measuring ? 0 : 1, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  // All job buttons are disabled first; the branches below then enable only what their state
  // allows and may return early.
  for (int button : {0, 1, 3, 4, 10, 11, 12, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
  if (measWnd_ == nullptr) {
    panel.SetButton(2, nullptr, &g_TextsMenu.CloseProject, 1, 0);
    return;
  }
  LayerWndRecPreview* preview = GetRecPreview();
  panel.SetButton(4, nullptr, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr,
                  preview != nullptr ? 1 : 0, 0);
  if (measuring) {
    // No arrow does anything while measuring: a preview's labels must not stand over them.
    ShowButtonLabels(false);
    panel.SetButton(2, GetButtonPicture(ButtonPicture::kStop), &g_TextsButtons.Stop, 1, 0);
    return;
  }
  if (preview != nullptr && IsRecPreviewShown()) {
    // The strip's own labels on the arrow buttons; START stays, the job keys go.
    preview->UpdateKeys();
    panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
    panel.SetButtonEnabled(2, 0, 0);
    return;
  }
  const bool complete = core_.GetProject().RunComplete(core_.GetCurrentRun());
  panel.SetButton(2, nullptr, &g_TextsMenu.CloseProject, 1, 0);
  // Button 13 is the counterpart of the Down key, 14 of Up, 11 of Left and 10 of Right, as their
  // conditions here and in SetRunSoftKeys show.
  panel.SetButtonEnabled(13, complete ? 1 : 0, 0);
  if (measWnd_->GetMode() == 1) {
    panel.SetButtonEnabled(14, 1, 0);
    return;
  }
  const bool trial = IsTrialRun();
  const int shared = core_.GetSharedChannelPlane();
  panel.SetButton(0, nullptr, &g_TextsButtons.EditTrial, trial ? 1 : 0, 0);
  panel.SetButton(1, nullptr, &g_TextsButtons.EnterDF, trial ? 1 : 0, 0);
  panel.SetButton(3, nullptr, &g_TextsButtons.Edit, 1, 0);
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, 1, 0);
  panel.SetButtonEnabled(14, core_.GetCurrentRun() > 0 ? 1 : 0, 0);
  panel.SetButtonEnabled(11, shared == 1 ? 1 : 0, 0);
  panel.SetButtonEnabled(10, shared == 0 ? 1 : 0, 0);
}

// ---- Measuring

void ScreenModulBalancer::StartMeasurement() {
  if (IsMeasuring() || measWnd_ == nullptr) return;
  UpdateHeader();
  const Token token = Hold();
  // These checks can put up messages, so the page and its window are tested again before anything
  // is changed. A true result of CheckBattery ends the start.
  if (CheckBattery(true) || !CheckMeasHardware() || Gone(token) || measWnd_ == nullptr) return;
  Log(L"Starting meas");
  GetInstrument().ResetBoardStates();
  // On success the runs after the current one have already been cut, so a start that fails further
  // down does not bring them back.
  if (!PrepareRunChange(true) || Gone(token) || measWnd_ == nullptr) return;
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  // A failed start takes the same way out as a finished measurement: OnMeasStopped ends the
  // progress display, stops the timer, deletes the engine and restores the keys.
  if (!RunMeasurementStart() && !Gone(token)) OnMeasStopped();
}

// Hands the buffers prepared by the core to the engine. False means the user declined to go on or
// the page is gone; true does not promise that every buffer was accepted.
bool ScreenModulBalancer::AddRunBuffers(MeasEngine& engine) {
  std::vector<m7100::DataBuffer*> buffers;
  core_.PrepareRun(buffers);
  const Token token = Hold();
  RefreshRun();
  for (m7100::DataBuffer* buffer : buffers) {
    // Asked in each round, because the question of the round before may have outlived the page.
    if (Gone(token)) return false;
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    if (!engine.AddBuffer(buffer, nullptr, code, errors, warnings)) {
      // A refused buffer does not end the start by itself: if the user agrees, the loop goes on
      // with the next one. Warnings ask in the same way, though there the buffer was accepted.
      if (!AskRunOn(g_TextsMessages.Error, errors)) return false;
    } else if (!warnings.empty() && !AskRunOn(g_TextsMessages.Warning, warnings)) {
      return false;
    }
  }
  return true;
}

// Expects StartMeasurement to have set the engine. The engine's order is fixed: open, add buffers,
// end the initialisation, start. Each false return leaves the cleaning up to the caller.
bool ScreenModulBalancer::RunMeasurementStart() {
  MeasEngine& engine = *GetEngine();
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = GetTitle();
  if (!engine.Open(conditions)) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    return false;
  }
  PrepareInstrument();
  const Token token = Hold();
  if (WarnTachoSpeed() == 0 || Gone(token) || !AddRunBuffers(engine) || Gone(token) || measWnd_ == nullptr) {
    return false;
  }
  // Possible when the user ran on past the refusal of every buffer in AddRunBuffers.
  if (!engine.HasWork()) {
    ShowMessage(g_TextsMessages.NoMeasurableGraph, CString());
    return false;
  }
  std::vector<CString> errors;
  if (!engine.EndInitialisation(errors, 0)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  ChooseRecordPlayStart(false);
  measWnd_->UpdatePolarScale();
  // Set before the engine starts, so the window is already in its measuring state when the first
  // values come. If the start fails, OnMeasStopped takes it back.
  measWnd_->SetMeasuring(true);
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
  if (!engine.Start()) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not started")});
    return false;
  }
  if (progress != nullptr) progress->SetScreen(this, false);
  // The timer starts only with a running engine, and it is what notices the engine's end; without
  // it OnMeasStopped would not be reached after a normal run.
  SetTimer(kPollTimer, kPollMs, nullptr);
  UpdateSoftKeys();
  SetupButtons();
  return true;
}

// Only asks the engine to stop. The engine is deleted and the values stored later, when OnTimer
// finds its thread ended.
void ScreenModulBalancer::StopMeasurement() {
  if (MeasEngine* engine = GetEngine()) engine->Stop(0, true);
}

void ScreenModulBalancer::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  if (measWnd_ != nullptr) measWnd_->OnTimerUpdate();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  MeasEngine* engine = GetEngine();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // A stop requested in the progress display is picked up here and takes the same way as the
    // Stop key.
    if (progress->IsStopRequested() && engine != nullptr) engine->Stop(0, true);
  }
  if (engine != nullptr && !engine->IsThreadAlive()) {
    // The timer goes before OnMeasStopped, whose message boxes run their own message loop: a
    // further tick there would find the thread ended again and enter the method a second time.
    KillTimer(kPollTimer);
    OnMeasStopped();
  }
}

void ScreenModulBalancer::OnMeasStopped() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  // True when the progress display reports from End that the user has been told; the status
  // message below is then left out so that it does not appear twice.
  bool told = false;
  const Token token = Hold();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    told = progress->End();
    if (Gone(token)) return;
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // The engine writes into the core's buffers: it goes before they are read and closed.
  DeleteEngineNow();
  if (measWnd_ != nullptr) measWnd_->SetMeasuring(false);
  if (IsJobOpen()) {
    if (!told && core_.HasMeasurementStatus()) ShowMessage(core_.GetFirstStatusText(), CString());
    if (Gone(token)) return;
    // Storing comes before the check, because CheckRun reads the flags from the stored records of
    // the run, not from the buffers.
    core_.StoreMeasuredValues();
    CheckRun(false);
    if (Gone(token)) return;
    if (IsTrialRun()) {
      // Set only after the check: CheckRun calls RefreshRun, which shows pending guidance, and the
      // advice would otherwise come ahead of the errors. If the check ended with a reset run, the
      // guidance finds it incomplete and drops the request.
      instructionPending_ = true;
      ShowTrialWeightInstructions();
      if (Gone(token)) return;
    }
  }
  UpdateSoftKeys();
  SetupButtons();
  UpdateHeader();
  Log(L"Meas stopped");
}

// ---- Checking a run

bool ScreenModulBalancer::AppendRunMessages(std::uint8_t bits, int plane, std::vector<CString>& lines,
                                            bool warning) const {
  // True means nothing to report; otherwise one line per set bit is appended and false returned.
  // Existing lines are kept, so CheckRun can gather several planes into one box.
  if (bits == 0) return true;
  const m7100::ProjectBalancer& job = core_.GetProject();
  const bool several = job.PlaneCount() > 1;
  for (const RunMessage& message : kRunMessages) {
    if ((bits & message.bit) == 0) continue;
    const CString& text = g_TextsBalancerError.*message.text;
    CString line = message.plane ? FormatPlaneMessage(text, several, plane) : FormatPointMessage(text, several, plane);
    // The low effect of a trial weight is the one message that carries a number, the change it
    // caused in percent. As an error it also says that the job cannot continue; as a warning it
    // leaves that out, since the user may go on.
    if (message.bit == 0x08) {
      double effect = 0;
      job.GetTrialWeightEffect(core_.GetCurrentRun(), plane, effect);
      CString full;
      full.Format(L"%s\n(%s = %s%%)", line.GetString(), g_TextsBalancerError.AmplChangeVector.GetString(),
                  FormatValueRange2(effect).GetString());
      if (!warning) {
        full += L"\n";
        full += g_TextsBalancerError.CannotContinue;
      }
      line = full;
    }
    lines.push_back(line);
  }
  return false;
}

// Checks the current run in two passes, errors before warnings. Any error ends the check, so
// warnings are shown only for a run without errors, and only they offer a choice.
void ScreenModulBalancer::CheckRun(bool errorsOnly) {
  const Token token = Hold();
  RefreshRun();
  if (Gone(token) || !IsJobOpen()) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  const int run = core_.GetCurrentRun();
  std::vector<CString> lines;
  bool clean = true;
  for (int p = 0; p < job.PlaneCount(); ++p) {
    std::uint8_t flags = 0;
    if (job.GetRunRecord(run, p) != nullptr && job.GetRunRecordFlags(run, p, flags)) {
      // The call stands left of the && on purpose: with clean first, a fault in plane 0 would
      // short-circuit and the lines of plane 1 would be missing.
      clean = AppendRunMessages(flags, p, lines, false) && clean;
    }
  }
  if (!clean) {
    ShowMessageLines(g_TextsBalancer.Error, lines);
    return;
  }
  if (errorsOnly) return;
  lines.clear();
  for (int p = 0; p < job.PlaneCount(); ++p) {
    std::uint8_t kinds = 0;
    if (job.GetRunRecord(run, p) != nullptr && job.GetRunRecordWarnings(run, p, kinds)) {
      clean = AppendRunMessages(kinds, p, lines, true) && clean;
    }
  }
  if (clean) return;
  CMsgDlg box(g_TextsBalancer.Warning, CMsgDlg::kContinue | CMsgDlg::kCancel, 0, CString());
  box.SetTextLines(lines);
  // Cancel rejects the values and resets the run; leaving the box with another result keeps them.
  // The page and job are tested first because the box may have outlived them.
  if (MyDialog::DoModal(box) == CMsgDlg::kCancel && !Gone(token) && IsJobOpen()) {
    core_.ResetCurrentRun();
    RefreshRun();
  }
}

// More than a redraw: pending trial-weight guidance is shown from here too, so a dialog may open
// and callers have to test their token afterwards.
void ScreenModulBalancer::RefreshRun() {
  if (measWnd_ != nullptr) measWnd_->UpdatePanels();
  ShowTrialWeightInstructions();
}

// The gate before a run gets new values; true means the later runs have been cut and the change
// may go ahead. Pass vectors as true when the amplitudes and phases are to be replaced, which adds
// the trial-weight checks. Each refusal leaves the runs uncut by this method.
bool ScreenModulBalancer::PrepareRunChange(bool vectors) {
  const bool option = GetInstrumentGlobals().anglesCounting;
  core_.SetAngleCountingOption(option ? 1 : 0);
  m7100::ProjectBalancer& job = core_.GetProject();
  // A job keeps the counting direction it was made with. Mixing in values taken under the other
  // setting would turn its angles the wrong way, so the user is told to change the global setting.
  if ((job.settings.angleCounting != 0) != option) {
    CString text;
    text.Format(g_TextsGlobalDlg.AnglesCountingError.GetString(), g_TextsMenuGlobals.GlobalSettings.GetString(),
                g_TextsGlobalDlg.AnglesCouting.GetString());
    ShowMessage(g_TextsBalancer.Error, text);
    return false;
  }
  const int run = core_.GetCurrentRun();
  const Token token = Hold();
  if (vectors && IsTrialRun() && job.PlaneLacksTrialWeight(run)) {
    ShowMessage(g_TextsBalancerError.TrialNotDefined, CString());
    // After the weight has been entered the answer is still false: the user starts the measurement
    // or entry anew.
    if (!Gone(token)) EnterTrialWeight();
    return false;
  }
  // With data in run 2, new values for run 1 bring up the question. With nothing to lose, the runs
  // are truncated without asking.
  if (job.RunHasAnyData(run + 1) || (vectors && ClearsTypedTrialWeight(job, run))) {
    if (ShowYesNoMessage(g_TextsBalancer.DeleteNext, CString()) != CMsgDlg::kYes || Gone(token) || !IsJobOpen()) {
      return false;
    }
  }
  core_.TruncateRuns();
  return true;
}

// ---- Trial-weight guidance

void ScreenModulBalancer::ShowTrialWeightInstructions() {
  // instructionPending_ asks for the guidance once, after new values of a trial run. It is set by
  // OnMeasStopped and EnterVectors and cleared here, so the many calls through RefreshRun cost
  // nothing in between.
  if (!instructionPending_) return;
  if (!IsJobOpen() || measWnd_ == nullptr) {
    instructionPending_ = false;
    return;
  }
  const m7100::ProjectBalancer& job = core_.GetProject();
  const int run = core_.GetCurrentRun();
  const int planes = job.PlaneCount();
  // The advice is out of date once the run is no longer a complete trial run or the next run
  // already holds data.
  if (!IsTrialRun() || !job.RunComplete(run) || job.RunHasAnyData(run + 1)) {
    instructionPending_ = false;
    return;
  }
  // After the last trial run the lines belong to the result view, after earlier ones to
  // the measurement view.
  if (measWnd_->GetMode() != (run == planes ? 1 : 0)) return;
  // Cleared before any box opens, so a refresh during the box cannot show the same guidance again.
  instructionPending_ = false;
  std::vector<CString> lines;
  const std::vector<int> states = job.GetPlaneWeightStates(run);
  for (std::size_t p = 0; p < states.size(); ++p) {
    const int k = static_cast<int>(p) + 1;
    CString line;
    // State 1 advises keeping the trial weight of that plane and 2 removing it; other values
    // except 3 add no line. A job with one plane uses the texts without a plane number.
    if (states[p] == 1) {
      if (planes == 1) line = g_TextsBalancerBasicDlg.KeepTrialInfo1;
      else line.Format(g_TextsBalancerBasicDlg.KeepTrialInfo2.GetString(), k);
    } else if (states[p] == 2) {
      if (planes == 1) line = g_TextsBalancerBasicDlg.RemoveTrialInfo1;
      else line.Format(g_TextsBalancerBasicDlg.RemoveTrialInfo2.GetString(), k);
    } else if (states[p] == 3) {
      CString question;
      question.Format(g_TextsBalancerBasicDlg.KeepTrialQuestion.GetString(), k, k + 1);
      // State 3 is a question instead of advice, and it ends the method at once: the answer goes
      // to the core and lines gathered for earlier planes are not shown.
      const Token token = Hold();
      const bool keep = ShowYesNoMessage(question, CString()) == CMsgDlg::kYes;
      if (!Gone(token) && IsJobOpen()) core_.SetKeepResult(keep ? 1 : 0);
      return;
    }
    if (!line.IsEmpty()) lines.push_back(line);
  }
  if (lines.empty()) return;
  CString text;
  for (const CString& line : lines) {
    if (!text.IsEmpty()) text += L"\n";
    text += line;
  }
  ShowMessage(text, CString());
}

// ---- Typed values

void ScreenModulBalancer::EnterTrialWeight() {
  if (measWnd_ == nullptr || !IsTrialRun()) return;
  m7100::ProjectBalancer& job = core_.GetProject();
  const int run = core_.GetCurrentRun();
  const int plane = run - 1;
  const Token token = Hold();
  // The run's own data counts as well, because its vectors were measured with the old weight and
  // do not fit a new one.
  if (job.RunHasAnyData(run + 1) || job.RunHasAnyData(run)) {
    if (ShowYesNoMessage(g_TextsBalancer.DeleteNext, CString()) != CMsgDlg::kYes || !Shows(token)) return;
  }
  // The runs go only with a new mass: Escape leaves the run and the job as they were.
  Display3& mass = measWnd_->GetTrialRow(BalancerMeasWnd::kTrialMass);
  const bool typed = EditNumberListEntry(mass, BalancerLimits::BoundsInUnit2(job.settings), 0,
                                         measWnd_->GetHeading(), mass.GetLineText(true));
  if (!Shows(token)) return;
  if (!typed) {
    // Redraws from the job, which has not been changed up to this point.
    RefreshRun();
    return;
  }
  Display3& angle = measWnd_->GetTrialRow(BalancerMeasWnd::kTrialAngle);
  // With fixed positions the weight sits at a numbered place, so a position number is typed in
  // place of a free angle.
  const bool fixed = job.UsesFixedPositions(plane == 1);
  if (fixed) {
    // The result is not looked at for either kind: leaving the angle dialog keeps the angle shown,
    // and the new mass is stored all the same.
    EditNumberEntry(angle, job.MakePositionChecker(plane), 0, measWnd_->GetHeading(), angle.GetLineText(true));
  } else {
    EditNumberListEntry(angle, BalancerLimits::AngleBounds(), 0, measWnd_->GetHeading(), angle.GetLineText(true));
  }
  if (!Shows(token)) return;
  // The old runs go first and the new mass is stored last, after which the check judges the run
  // with the new weight.
  core_.TruncateRuns();
  core_.InvalidateAllRuns();
  measWnd_->StoreEnteredMass(fixed);
  CheckRun(false);
  if (!Shows(token)) return;
  RefreshRun();
  if (!Gone(token)) UpdateSoftKeys();
}

void ScreenModulBalancer::EnterDynamicFactors() {
  if (measWnd_ == nullptr) return;
  const Token token = Hold();
  // False, because the vectors stay: neither a missing trial weight nor the typed weights of run 0
  // matter here. Data in later runs is still asked about.
  if (!PrepareRunChange(false) || !Shows(token)) return;
  const int planes = measWnd_->PanelCount();
  for (int p = 0; p < planes; ++p) {
    Display3& amount = measWnd_->GetPanel(p).GetRow(BalancerPlanePanel::kDfa);
    const bool typed =
        EditNumberListEntry(amount, BalancerLimits::PositiveBounds(), 0, g_TextsBalancer.DF, amount.GetLineText(true));
    if (!Shows(token)) return;
    if (!typed) {
      // Leaving the very first entry stores nothing. Leaving a later one ends the questions but
      // keeps and stores what was typed before it.
      if (p == 0) return;
      break;
    }
    Display3& angle = measWnd_->GetPanel(p).GetRow(BalancerPlanePanel::kDfp);
    const bool turned =
        EditNumberListEntry(angle, BalancerLimits::AngleBounds(), 0, g_TextsBalancer.DF, angle.GetLineText(true));
    if (!Shows(token)) return;
    if (!turned) break;
  }
  measWnd_->StoreTrialWeights(GetLocalFileTime());
  CheckRun(false);
  if (Shows(token)) RefreshRun();
}

void ScreenModulBalancer::EnterVectors() {
  if (measWnd_ == nullptr) return;
  const Token token = Hold();
  if (!PrepareRunChange(true) || !Shows(token)) return;
  const m7100::ProjectBalancer& job = core_.GetProject();
  const int planes = measWnd_->PanelCount();
  for (int p = 0; p < planes; ++p) {
    CString help = g_TextsBalancer.Point;
    // Measuring points are lettered by plane: plane 0 is A, plane 1 is B. With a single plane the
    // letter is left out.
    if (planes > 1) help.Format(L"%s %c", g_TextsBalancer.Point.GetString(), static_cast<wchar_t>(L'A' + p));
    // The rows of the three values in turn; a cancel of the first one ends the command.
    const std::pair<int, m7100::ConstraintList> rows[] = {
        {BalancerPlanePanel::kAmplitude, BalancerLimits::PositiveBounds()},
        {BalancerPlanePanel::kPhase, BalancerLimits::AngleBounds()},
        {BalancerPlanePanel::kSpeed, BalancerLimits::BoundsInUnit1(job.settings)}};
    bool stop = false;
    for (std::size_t k = 0; k < std::size(rows) && !stop; ++k) {
      Display3& row = measWnd_->GetPanel(p).GetRow(rows[k].first);
      const bool typed = EditNumberListEntry(row, rows[k].second, 0, help, row.GetLineText(true));
      if (!Shows(token)) return;
      if (!typed && p == 0 && k == 0) return;
      // Leaving the phase of point B, for example, skips its speed and ends both loops; the values
      // typed for A and the amplitude of B are still stored.
      stop = !typed;
    }
    if (stop) break;
  }
  measWnd_->StoreEnteredVectors(GetLocalFileTime());
  CheckRun(false);
  if (!Shows(token)) return;
  RefreshRun();
  if (!Shows(token)) return;
  if (IsTrialRun()) {
    // Typed vectors of a trial run lead to the same guidance as measured ones, again only after
    // the check.
    instructionPending_ = true;
    ShowTrialWeightInstructions();
    if (Gone(token)) return;
  }
  UpdateSoftKeys();
}

void ScreenModulBalancer::EnterComponents(int plane) {
  if (!IsJobOpen()) return;
  const int count = core_.GetProject().PositionCount(plane);
  double components[2] = {0, 0};
  const CString titles[2] = {g_TextsBalancer.EnterFirstComponent, g_TextsBalancer.EnterSecondComponent};
  const Token token = Hold();
  for (int i = 0; i < 2; ++i) {
    CString title;
    title.Format(L"%s (1 - %d)", titles[i].GetString(), count);
    // Both components are needed: leaving the second dialog discards the first, and the job stays
    // unchanged.
    if (!AskUntilTaken(title, titles[i], ComponentLimits(count), components[i]) || Gone(token) || !IsJobOpen()) {
      return;
    }
  }
  // The user counts positions from 1 and the core from 0, so typed 3 and 4 are passed on as 2 and
  // 3. ComponentLimits(count) has to keep out 0, which would wrap round in the unsigned byte.
  core_.SetRunPositions(plane, static_cast<std::uint8_t>(components[0] - 1),
                        static_cast<std::uint8_t>(components[1] - 1));
  RefreshRun();
}

void ScreenModulBalancer::EnterSplitAngles(int plane) {
  if (!IsJobOpen()) return;
  // The counting direction is shown in the title because the same number means a different place
  // on the rotor in the other direction.
  const CString sense = FormatPhaseSense(core_.GetProject().settings.angleCounting != 0);
  double angles[2] = {0, 0};
  const CString titles[2] = {g_TextsBalancer.EnterFirstAngle, g_TextsBalancer.EnterSecondAngle};
  const Token token = Hold();
  for (int i = 0; i < 2; ++i) {
    CString title;
    title.Format(L"%s [%s]", titles[i].GetString(), sense.GetString());
    if (!AskUntilTaken(title, titles[i], kSplitAngleLimits, angles[i]) || Gone(token) || !IsJobOpen()) {
      return;
    }
  }
  // Reached only with both angles taken, so a half-entered pair never gets to the core.
  core_.SetRunRange(plane, angles[0], angles[1]);
  RefreshRun();
}
