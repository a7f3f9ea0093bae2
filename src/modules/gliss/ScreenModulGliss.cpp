/*
 * Runs a repeated measurement on one channel, from choosing the channel to showing values and
 * cleaning up. Entering the page opens the settings list, after which the measurement pair and its
 * window are built if there is no window yet. The start key creates an engine, gives it the pair's
 * buffers and starts the poll timer, which refreshes the window and notices when the engine's
 * thread has ended. OnMeasStopped is the shared end for normal stops and failed starts. The engine
 * works with buffers owned by the pair, so closing the page ends the engine before the pair is
 * deleted.
 */
#include "modules/gliss/ScreenModulGliss.h"

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "modules/gliss/GlissDialog.h"
#include "modules/gliss/GlissMeas.h"
#include "modules/gliss/GlissSettings.h"
#include "modules/gliss/WndGliss.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreview.h"

namespace {

constexpr int kEsc = 10, kEnter = 15;

}  // namespace

ScreenModulGliss::ScreenModulGliss() = default;

ScreenModulGliss::~ScreenModulGliss() = default;

// ---- Life cycle

void ScreenModulGliss::Activate() {
  ScreenModul::Activate();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulGliss::OnEnter() { EditSettings(); }

bool ScreenModulGliss::OpenToolsMenu() {
  EditSettings();
  return true;
}

void ScreenModulGliss::Close(bool /*force*/) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  // The engine goes before the window, because DeleteWindow also frees the measurement pair whose
  // buffers the engine was given.
  EndEngine();
  DeleteWindow();
  SaveGliss(GetSettingsStore());
}

// Repeats the engine and window teardown of Close. Both steps accept that nothing is left, so it
// does not matter whether Close ran before.
void ScreenModulGliss::OnDestroy() {
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  EndEngine();
  DeleteWindow();
  ScreenModul::OnDestroy();
}

void ScreenModulGliss::EndEngine() {
  if (MeasEngine* engine = GetEngine()) {
    engine->Stop(0, false);
    engine->Close();
  }
  DeleteEngine();
}

// ---- Settings and window

void ScreenModulGliss::EditSettings() {
  {
    StatusBarCaption caption(g_TextsGliss.Settings);
    GlissSettings& settings = GetGlissSettings();
    const std::uint8_t before = settings.channel;
    GlissDialog dialog;
    dialog.SetSettings(settings.channel);
    if (dialog.DoModal(false)) {
      settings.channel = dialog.GetChannel();
      // Only a real change discards the window, which is then rebuilt below. Going from channel 0
      // to 2 gives a new pair, while confirming 2 again keeps the window and its values.
      if (settings.channel != before) DeleteWindow();
    }
  }
  if (window_ == nullptr) CreateWindowForChannel();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulGliss::CreateWindowForChannel() {
  // A channel the instrument does not have (a damaged or foreign settings file) is not measured.
  GlissSettings& settings = GetGlissSettings();
  // With four channels 0 to 3 are valid, and a stored 4 becomes 0. The correction goes into the
  // settings record itself, so the header shows it and Close saves it.
  if (settings.channel >= GetInstrument().GetAcChannelCount()) settings.channel = 0;
  meas_ = std::make_unique<GlissMeas>();
  meas_->Setup(GetGlissSettings().channel);
  // The window gets a plain pointer to the pair, so the pair is made first and must outlive the
  // window.
  window_ = std::make_unique<WndGliss>(meas_.get());
  const RECT area = GetWorkRect();
  if (!window_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, area, this, kWindowId)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Gliss window not created");
    // Both are dropped together, so a null window_ tells the key handlers that there is nothing to
    // measure.
    window_.reset();
    meas_.reset();
    return;
  }
  ShowRecPreview(window_.get(), RECT{0, 0, 0, 0});
}

void ScreenModulGliss::DeleteWindow() {
  if (window_ != nullptr) {
    // The window object can outlive its handle, so only a live handle is destroyed. The pair goes
    // after the window that points to it.
    if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
    window_.reset();
  }
  meas_.reset();
  CloseRecPreview();
}

// ---- Measurement

void ScreenModulGliss::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  instrument.SetTrigMode(1);
  instrument.SetSpeedMode(0);
  instrument.SetBoardsAuxMode(0);
}

void ScreenModulGliss::StartMeasurement() {
  // The battery check comes last, so it runs only when a measurement could otherwise start.
  if (IsMeasuring() || window_ == nullptr || meas_ == nullptr || CheckBattery(true)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  if (!CheckMeasHardware()) {
    OnMeasStopped();
    return;
  }
  // From here IsMeasuring() is true, so every failure below must go through OnMeasStopped, which
  // deletes the engine again.
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  std::vector<CString> errors;
  if (!engine.Open(std::make_shared<InitConditions>())) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    PrepareInstrument();
    OnMeasStopped();
    return;
  }
  PrepareInstrument();
  std::vector<m7100::DataBuffer*> buffers;
  meas_->GetBuffers(buffers);
  // The overall buffer is added before the spectrum, in the order GetBuffers lists them. One
  // refused buffer ends the whole start.
  for (m7100::DataBuffer* buffer : buffers) {
    std::uint32_t code = 0;
    std::vector<CString> warnings;
    if (!engine.AddBuffer(buffer, &engine, code, errors, warnings)) {
      ShowMessageLines(g_TextsMessages.Error, errors);
      OnMeasStopped();
      return;
    }
  }
  if (engine.EndInitialisation(errors, 0)) {
    ChooseRecordPlayStart(false);
    MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
    // Values and reference are cleared before the engine starts, so the reference comes from this
    // run and the window does not keep showing the previous one.
    meas_->ResetValues();
    window_->UpdateValues();
    if (engine.Start()) {
      if (progress != nullptr) progress->SetScreen(this, false);
      // The timer is set only after a successful start, and OnMeasStopped kills it.
      SetTimer(kPollTimer, kPollMs, nullptr);
      UpdateSoftKeys();
      return;
    }
    // Falls through to the shared error message, which also serves a failed EndInitialisation.
    errors.push_back(L"Engine not started");
  }
  ShowMessageLines(g_TextsMessages.Error, errors);
  OnMeasStopped();
}

void ScreenModulGliss::StopMeasurement() {
  // Only tells the engine to stop. The engine object stays until a timer tick finds its thread
  // ended and calls OnMeasStopped.
  if (MeasEngine* engine = GetEngine()) engine->Stop(0, false);
}

void ScreenModulGliss::OnTimer(UINT_PTR id) {
  if (id != kPollTimer || IsMeasRunning()) {
    ScreenModul::OnTimer(id);
    return;
  }
  MeasEngine* engine = GetEngine();
  if (meas_ == nullptr || engine == nullptr) return;
  // The window is refreshed before the thread is checked, so values that arrived just before the
  // end are still taken.
  if (window_ != nullptr) window_->OnTimerUpdate();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    if (progress->IsStopRequested()) engine->Stop(0, false);
  }
  // Catches every end of the thread, whether it came from the stop key, the progress display or
  // the engine itself.
  if (!engine->IsThreadAlive()) OnMeasStopped();
}

// Also called when a start fails, possibly before an engine, a progress display or a timer exists,
// so each is tested or may be absent.
void ScreenModulGliss::OnMeasStopped() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (MeasEngine* engine = GetEngine()) engine->Close();
  // Must precede the key update below: IsMeasuring() depends on the engine's existence, and the
  // start key is enabled only when it is false.
  DeleteEngine();
  if (window_ != nullptr) window_->UpdateValues();
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

// ---- Keys

bool ScreenModulGliss::OnStartKey() {
  // A press used up by closing the progress display does not also start a measurement.
  if (CloseMeasProgress()) return true;
  if (window_ == nullptr) return false;
  StartMeasurement();
  return true;
}

bool ScreenModulGliss::OnStopKey() { return StopOrLeave(); }

bool ScreenModulGliss::OnGraphKey3() { return ToggleRecPreview(); }

bool ScreenModulGliss::OnArrowKey(int vk) {
  OnPreviewArrowKey(vk);
  // The shell may act on the arrows as well.
  return false;
}

void ScreenModulGliss::ResizeGraph() {
  if (window_ != nullptr) window_->UpdateValues();
  ResizeGraph2();
}

void ScreenModulGliss::ResizeGraph2() {
  if (window_ != nullptr) ShowRecPreview(window_.get(), RECT{0, 0, 0, 0});
}

void ScreenModulGliss::UpdateHeader() {
  ShowResultPageHeader(g_TextsModuls.Gliss, AcChannelText(GetGlissSettings().channel));
}

// The first match decides the keys: progress display, open menu, list window, then the page
// itself.
void ScreenModulGliss::SetupSoftKeys() {
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    return;
  }
  const bool measuring = IsMeasuring();
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStartMeas);
  for (int key : {11, 12, 13, 14}) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStopMeas);
  if (window_ == nullptr) {
    // Clears the start key set above as well, since nothing can be measured without a window. The
    // Esc key is therefore set a second time.
    bar.ClearKeys();
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStopMeas);
    return;
  }
  LayerWndRecPreview* preview = GetRecPreview();
  if (GetViewMode() == 1) {
    SetPreviewSoftKeys(preview);
    return;
  }
  for (int key = 1; key <= 6; ++key) bar.ClearKey(key);
  SetResultPageSoftKeys(&g_TextsMenu.GlissSettings);
}

void ScreenModulGliss::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  if (SetResultPageButtons(CString(), &g_TextsMenu.GlissSettings, window_ != nullptr)) return;
  for (int b : {0, 1, 3}) GetStandardPanel().SetButtonEnabled(b, 0, 0);
}
