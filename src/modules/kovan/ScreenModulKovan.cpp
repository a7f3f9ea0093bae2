/*
 * Runs the page from settings to result: the stored record becomes a checked measurement block,
 * the block becomes a buffer, and a window shows that buffer. OnRestart builds buffer, window and
 * engine in that order and starts a poll timer. OnTimer refreshes the displays until the engine's
 * thread has ended, then calls EndMeasurement, which failed starts reach too. The engine's
 * existence is what counts as measuring, so it must be deleted before another start can pass.
 */
#include "modules/kovan/ScreenModulKovan.h"

#include <cmath>
#include <vector>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/MeasDefValidate.h"
#include "datamodel/measdef/SettingViolation.h"
#include "dialogs/CGraphDialog.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "files/MeasurementSetup.h"
#include "modules/kovan/KovanSettings.h"
#include "modules/kovan/WndKovan.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreview.h"

namespace {

constexpr int kEsc = 10, kEnter = 15;
constexpr UINT kWindowId = 1;
// The buttons of the record preview on the panel.

}  // namespace

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// WndKovan type.
ScreenModulKovan::ScreenModulKovan() = default;

ScreenModulKovan::~ScreenModulKovan() = default;

// ---- Settings

::KovanSettings ScreenModulKovan::MakeBlock(const kovan::KovanSettings& record) {
  ::KovanSettings block;
  block.channel = record.channel;
  block.velocityLowFrequency = record.fmin;
  block.velocityMultiplier = record.velocityCoef;
  block.accelerationLowFrequency = record.accelerationFmin;
  block.accelerationMultiplier = record.accelerationCoef;
  // A damaged [KOVAN] (no number, out of range, a channel the instrument lacks) measures
  // with the defaults of the broken values; the file keeps what it holds until OK.
  const ValidationOptions options(nullptr, true);
  ValidateSettings(block, kMeasKovan, options, g_MeasDefLimits);
  // NaN compares false with every number, so a range check can let it through; this loop catches
  // it. The pairs hold pointers into block, so writing through value changes the block. If only
  // fmin is NaN, velocityLowFrequency takes its default and the other three stay.
  const ::KovanSettings defaults;
  for (auto [value, fallback] : {std::pair{&block.velocityLowFrequency, defaults.velocityLowFrequency},
                                 std::pair{&block.velocityMultiplier, defaults.velocityMultiplier},
                                 std::pair{&block.accelerationLowFrequency, defaults.accelerationLowFrequency},
                                 std::pair{&block.accelerationMultiplier, defaults.accelerationMultiplier}}) {
    if (!std::isfinite(*value)) *value = fallback;
  }
  return block;
}

m7100::Unit ScreenModulKovan::GetVelocityUnit() { return GetInstrumentGlobals().GetVelocityUnit(); }

// When the dialog is left without OK, the function returns before setup is written to.
bool ScreenModulKovan::RunSettingsDialog(MeasurementSetup& setup) {
  CGraphDialog dialog;
  dialog.SetMeasurementSetup(setup, &g_MeasDefLimits, false, false, false, true);
  dialog.SetHideFlags(true, false);
  if (!dialog.DoModal(false)) return false;
  dialog.GetMeasurementSetup(setup, nullptr);
  return true;
}

void ScreenModulKovan::EditSettings() {
  {
    StatusBarCaption caption(g_TextsKovan.Settings);
    // The dialog starts from the checked block, and the comparison below uses the same block. OK
    // without a change therefore saves nothing and keeps the present window and its results.
    const ::KovanSettings current = MakeBlock(GetKovanSettings());
    MeasurementSetup setup;
    setup.valid = 1;
    setup.definition = MeasDef::Default();
    setup.definition.SetType(kMeasKovan);
    setup.definition.settings.kovan = current;
    PrepareInstrument();
    if (RunSettingsDialog(setup) && setup.definition.type == kMeasKovan &&
        !MeasSettingsEqual(setup.definition.settings.kovan, current)) {
      const ::KovanSettings& edited = setup.definition.settings.kovan;
      kovan::KovanSettings& record = GetKovanSettings();
      record.channel = edited.channel;
      record.fmin = edited.velocityLowFrequency;
      record.velocityCoef = edited.velocityMultiplier;
      record.accelerationFmin = edited.accelerationLowFrequency;
      record.accelerationCoef = edited.accelerationMultiplier;
      // The record is saved first; then the old window goes, so that the check after this block
      // makes a new one with the new settings.
      SaveKovan(GetSettingsStore());
      DeleteWindow();
      CloseRecPreview();
    }
  }
  if (window_ == nullptr) CreateWindow();
  UpdateSoftKeys();
  UpdateHeader();
}

bool ScreenModulKovan::OpenToolsMenu() {
  EditSettings();
  return true;
}

// ---- Window

void ScreenModulKovan::DeleteWindow() {
  if (window_ == nullptr) return;
  // The window is destroyed while its object is still whole, so its own handlers can run on the
  // way out.
  if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
  window_.reset();
}

void ScreenModulKovan::CreateWindow() {
  // The old window must go first: it holds a pointer to measurement_, whose buffer the next line
  // replaces.
  DeleteWindow();
  measurement_.Create(MakeBlock(GetKovanSettings()));
  // The new buffer does not have the display unit yet, so it is set before the window first reads
  // it.
  measurement_.SetSettings(GetVelocityUnit());
  auto window = std::make_unique<WndKovan>(&measurement_);
  const RECT area = GetWorkRect();
  // On failure window_ stays null while the new buffer remains; OnStartKey then declines the start
  // key.
  if (!window->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, area, this, kWindowId)) return;
  window_ = std::move(window);
  // The window gives way to the preview strip while a record replays.
  ShowRecPreview(window_.get(), area);
}

void ScreenModulKovan::ResizeGraph() {
  // The velocity unit is applied again here, so a changed unit system shows up without a new
  // measurement.
  measurement_.SetSettings(GetVelocityUnit());
  if (window_ == nullptr) return;
  window_->UpdateValues();
  ShowRecPreview(window_.get(), GetWorkRect());
}

void ScreenModulKovan::ResizeGraph2() {
  if (window_ != nullptr) ShowRecPreview(window_.get(), GetWorkRect());
}

void ScreenModulKovan::OnLayout1() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Refresh();
}

// ---- Life cycle

void ScreenModulKovan::Activate() {
  ScreenModul::Activate();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulKovan::Close(bool /*force*/) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  // Polling stops before the engine and window go, so that no tick comes in between. The engine
  // goes before the window.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (MeasEngine* engine = GetEngine()) engine->Close();
  DeleteEngine();
  DeleteWindow();
  CloseRecPreview();
}

void ScreenModulKovan::OnDestroy() {
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  DeleteEngine();
  DeleteWindow();
  ScreenModul::OnDestroy();
}

// ---- Measurement

void ScreenModulKovan::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  instrument.SetTrigMode(1);
  instrument.SetSpeedMode(0);
  instrument.SetBoardsAuxMode(0);
}

// Keeps the detected speed for the next start. KovanMeasurement::Create leaves both fields alone,
// so they outlast the new buffer that OnRestart makes.
void ScreenModulKovan::OnMeasCleanup() {
  const DetectedValue& speed = GetDetectedSpeed();
  measurement_.triggerFlag = speed.needed ? 1 : 0;
  measurement_.triggerValue = speed.value;
}

// An empty list shows no message box; OnRestart passes one when AddBuffers has already shown its
// own errors.
void ScreenModulKovan::FailStart(const std::vector<CString>& messages) {
  if (!messages.empty()) ShowMessageLines(g_TextsMessages.Error, messages);
  PrepareInstrument();
  EndMeasurement();
}

// True means that no buffer was refused for a reason that counts, not that each one was added. A
// refused buffer whose unit is compatible with g is skipped without a message; a refused one in
// another unit ends the start.
bool ScreenModulKovan::AddBuffers(MeasEngine& engine, const std::vector<m7100::DataBuffer*>& buffers) {
  for (m7100::DataBuffer* buffer : buffers) {
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    if (engine.AddBuffer(buffer, &engine, code, errors, warnings)) continue;
    // A channel measuring acceleration where the processor wants another quantity is passed over.
    const m7100::Unit g = m7100::kUnitGAcc;
    const m7100::Unit unit = buffer->GetUnit(0);
    if (m7100::AreUnitsCompatible(&unit, &g, false, false)) continue;
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  return true;
}

void ScreenModulKovan::OnRestart(bool restart) {
  // An engine left over from an earlier run would block the start here, which is why the failure
  // paths below end in EndMeasurement.
  if (IsMeasuring() || CheckBattery(true)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  if (!restart && !CheckMeasHardware()) {
    EndMeasurement();
    return;
  }
  std::vector<m7100::DataBuffer*> buffers;
  measurement_.CollectBuffers(buffers);
  // When StartMeas takes over, this call ends before a new buffer or engine exists. A call with
  // restart set skips this and the hardware check.
  if (!restart && StartMeas(buffers, false, false, 0.0)) return;
  CreateWindow();
  // Hands the boards the trigger values kept by OnMeasCleanup, or 0 and 0.0 when none have been
  // kept yet.
  GetInstrument().SetBoardsMeasQuad(measurement_.triggerValue, measurement_.triggerFlag);
  SetEngine(
      std::make_unique<MeasEngine>(ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  if (!engine.Open(std::make_shared<InitConditions>())) {
    FailStart({CString(L"Engine not opened")});
    return;
  }
  PrepareInstrument();
  // Collected a second time because CreateWindow has replaced the buffer, so the pointers gathered
  // above no longer count.
  measurement_.CollectBuffers(buffers);
  if (!AddBuffers(engine, buffers)) {
    FailStart({});
    return;
  }
  std::vector<CString> errors;
  if (!engine.EndInitialisation(errors, 0)) {
    FailStart(errors);
    return;
  }
  ChooseRecordPlayStart(restart);
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
  // Buffer and window are cleared before the engine starts, so new data does not mix with old.
  measurement_.Reset();
  if (window_ != nullptr) window_->UpdateValues();
  if (!engine.Start()) {
    FailStart({CString(L"Engine not started")});
    return;
  }
  if (progress != nullptr) progress->SetScreen(this, false);
  // Set only after a successful start, because the first poll that finds no live thread ends the
  // measurement.
  SetTimer(kPollTimer, kPollMs, nullptr);
  UpdateSoftKeys();
  UpdateHeader();
}

// Only asks the engine to stop. Keys, progress display and engine are tidied up by the poll in
// OnTimer once the thread has ended.
void ScreenModulKovan::StopMeasurement() {
  if (MeasEngine* engine = GetEngine()) engine->Stop(0, false);
}

void ScreenModulKovan::OnTimer(UINT_PTR id) {
  // Other timers, and the poll while a detection is running, belong to the base class.
  if (id != kPollTimer || IsMeasRunning()) {
    ScreenModul::OnTimer(id);
    return;
  }
  if (window_ != nullptr) window_->OnTimerUpdate();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  MeasEngine* engine = GetEngine();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // The stop request does not end the poll; ticks go on until the thread is gone.
    if (progress->IsStopRequested() && engine != nullptr) engine->Stop(0, false);
  }
  // Starts as false, so a tick without an engine also leads to EndMeasurement instead of polling
  // on.
  bool alive = false;
  if (engine != nullptr) {
    engine->LockAll();
    alive = engine->IsThreadAlive();
    engine->UnlockAll();
  }
  if (alive) return;
  KillTimer(kPollTimer);
  EndMeasurement();
}

void ScreenModulKovan::OnMeasStopped() {
  // The end can be told twice (the poll and the main window); the second finds nothing to end.
  if (GetEngine() != nullptr || IsMeasRunning()) EndMeasurement();
}

// Also serves starts that failed early, so window, progress display and engine may each be absent.
void ScreenModulKovan::EndMeasurement() {
  // Shows the final values, which may have arrived since the last poll.
  if (window_ != nullptr) window_->UpdateValues();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (IsMeasRunning()) {
    // The detection ends with its own engine and starts the measurement with what it found.
    StopMeas();
  } else {
    if (MeasEngine* engine = GetEngine()) engine->Close();
    DeleteEngine();
  }
  // Comes after the engine is deleted, because SetupSoftKeys takes the state of the start key from
  // IsMeasuring.
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

// ---- Keys

bool ScreenModulKovan::OnStartKey() {
  // A press that closes the progress display is used up by that and does not start a measurement.
  if (CloseMeasProgress()) return true;
  if (window_ == nullptr) return false;
  OnRestart(false);
  return true;
}

bool ScreenModulKovan::OnStopKey() { return StopOrLeave(); }

bool ScreenModulKovan::OnGraphKey3() { return ToggleRecPreview(); }

bool ScreenModulKovan::OnArrowKey(int vk) {
  // The result is dropped and the key counts as handled whether or not the preview used it.
  OnPreviewArrowKey(vk);
  return true;
}

void ScreenModulKovan::UpdateHeader() {
  // Goes through MakeBlock so that the header names the channel that is really measured, even when
  // the stored one was out of range.
  ShowResultPageHeader(g_TextsModuls.KOVAN, AcChannelText(MakeBlock(GetKovanSettings()).channel));
}

void ScreenModulKovan::SetupSoftKeys() {
  // The first case that applies owns the bar: progress display, then an open menu, then a list,
  // and only then the page's own keys.
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    return;
  }
  // Start depends on no measurement running, while stop is offered in either case, since it also
  // leaves the page.
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStart);
  for (int key = 11; key <= 14; ++key) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
  // The preview sets its own keys, so this returns before keys 0 to 9 are cleared.
  if (GetViewMode() == 1) {
    SetPreviewSoftKeys(GetRecPreview());
    return;
  }
  bar.ClearKeys0To5();
  for (int key : {6, 7, 8, 9}) bar.ClearKey(key);
  if (window_ == nullptr) return;
  SetResultPageSoftKeys(&g_TextsMenu.KovanSettings);
}

void ScreenModulKovan::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  if (SetResultPageButtons(GetTitle(), &g_TextsMenu.KovanSettings, window_ != nullptr)) return;
  // Reached only when SetResultPageButtons reports false; the three buttons are then switched off.
  for (int button : {0, 1, 3}) GetStandardPanel().SetButtonEnabled(button, 0, 0);
}
