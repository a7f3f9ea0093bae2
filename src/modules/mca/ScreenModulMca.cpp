/*
 * Runs the motor current page from editing the settings to showing the result. The settings record
 * is turned into a measurement definition, from which the buffer is made; the window shows that
 * buffer and the engine fills it. A start creates the engine and a timer, and the timer polls
 * until the engine's thread has ended, when OnMeasStopped clears up. An existing engine is what
 * counts as measuring, and a null window_ means there is no result to show, so the key handlers
 * test these two.
 */
#include "modules/mca/ScreenModulMca.h"

#include "boards/Instrument.h"
#include "buffers/values/DataBufferMca.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "dialogs/CGraphDialog.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "files/MeasurementSetup.h"
#include "modules/mca/McaSettings.h"
#include "modules/mca/WndMca.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreview.h"
#include "texts/MeasNames.h"
#include "texts/ValidationMessages.h"

namespace {

constexpr int kEsc = 10, kEnter = 15;
constexpr std::uint32_t kBufferId = 1;
// The graph's own key callbacks that move its cursor.
constexpr int kGraphCursorLeft = 4, kGraphCursorRight = 5;

// Wraps a block in the form that the settings dialog and the buffer take. The type is set first,
// so nothing SetType does to the settings can overwrite the block.
MeasDef McsaDef(const McsaSettings& block) {
  MeasDef def;
  def.SetType(kMeasMcsa);
  def.settings.mcsa = block;
  return def;
}

}  // namespace

ScreenModulMca::ScreenModulMca() = default;

// Defined here, where WndMca is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
ScreenModulMca::~ScreenModulMca() = default;

// ---- Settings record and block

McsaSettings ScreenModulMca::ToBlock(const McaSettings& settings) {
  McsaSettings block;
  block.threePhase = settings.threeChannels ? 1 : 0;
  block.channel = settings.ch1;
  block.secondChannel = settings.ch2;
  block.thirdChannel = settings.ch3;
  // The cast keeps the bits, and FromBlock casts back. 40000 is held as -25536 in the block and
  // returns as 40000.
  block.polePairs = static_cast<std::int16_t>(settings.polePairs);
  block.rotorBars = static_cast<std::int16_t>(settings.rotorBars);
  block.lineFrequency = settings.lineFrequency;
  block.speedFrequency = settings.speedFrequency;
  return block;
}

// Leaves the record's sensors alone, as the block does not carry them.
void ScreenModulMca::FromBlock(const McsaSettings& block, McaSettings& settings) {
  settings.threeChannels = block.threePhase != 0;
  settings.ch1 = block.channel;
  settings.ch2 = block.secondChannel;
  settings.ch3 = block.thirdChannel;
  settings.polePairs = static_cast<std::uint16_t>(block.polePairs);
  settings.rotorBars = static_cast<std::uint16_t>(block.rotorBars);
  settings.lineFrequency = block.lineFrequency;
  settings.speedFrequency = block.speedFrequency;
}

CString ScreenModulMca::StatusProblem(DWORD status) {
  // The ignored bits make 0x2C together. A status of 0x0C leaves nothing and gives an empty text;
  // 0x0D leaves bit 0x01, and then the whole status is formatted, ignored bits included.
  if ((status & ~kIgnoredStatusBits) == 0) return CString();
  return FormatMeasStatusOf(status);
}

// ---- Life cycle

void ScreenModulMca::Activate() {
  ScreenModul::Activate();
  // Loaded before the channel selection is applied, since that works on the sensors of this
  // record.
  LoadMca(GetSettingsStore(), true);
  ApplyChannelSelection(GetMcaSettings().sensors, McaSettings::kSensorCount);
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulMca::OnEnter() {
  // Boards of fewer than three channels measure one phase.
  if (GetInstrument().acPerBoard < 3) GetMcaSettings().threeChannels = false;
  EditSettings();
}

bool ScreenModulMca::OpenToolsMenu() {
  EditSettings();
  return true;
}

void ScreenModulMca::Close(bool /*force*/) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  // The engine ends before the window and its graphs go; the settings are saved last.
  EndEngine();
  DeleteWindow();
  ApplySensorList(GetMcaSettings().sensors, McaSettings::kSensorCount);
  SaveMca(GetSettingsStore());
}

void ScreenModulMca::OnDestroy() {
  // No poll may start once the teardown has begun. The steps below also run when Close came first:
  // EndEngine and DeleteWindow both test for what is already gone.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  EndEngine();
  DeleteWindow();
  ScreenModul::OnDestroy();
}

void ScreenModulMca::EndEngine() {
  if (MeasEngine* engine = GetEngine()) {
    // Unlike StopMeasurement, which leaves the rest to the timer, this stops, closes and deletes
    // the engine in one go.
    engine->Stop(0, false);
    engine->Close();
  }
  DeleteEngine();
}

// ---- Settings and window

void ScreenModulMca::EditSettings() {
  {
    // The inner block ends the caption's life before the window is created and the header is
    // updated.
    StatusBarCaption caption(g_TextsMenu.MCSASettings);
    McaSettings& settings = GetMcaSettings();
    MeasurementSetup setup;
    setup.definition = McsaDef(ToBlock(settings));
    PrepareInstrument();
    // The dialog works on a copy in setup. The record is changed and saved only when the dialog
    // returns true and the block really differs, so accepting unchanged settings keeps the window
    // and its result.
    if (RunGraphDialog(setup, &g_MeasDefLimits, false, false, false, true, nullptr)) {
      const McsaSettings edited = setup.definition.settings.mcsa;
      if (!MeasSettingsEqual(edited, ToBlock(settings))) {
        FromBlock(edited, settings);
        SaveMca(GetSettingsStore());
        DeleteWindow();
      }
    }
  }
  // Reached after a cancelled dialog too, so the page gets a window on first entry. After a change
  // the window was deleted above, and a new buffer is made from the new settings.
  if (window_ == nullptr) CreateResultWindow();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulMca::CreateResultWindow() {
  // The window goes before the buffer is reset, because WndMca and its graphs hold plain pointers
  // to that buffer.
  DeleteWindow();
  buffer_.ResetFromMeasDef(McsaDef(ToBlock(GetMcaSettings())), kBufferId);
  MakeWindow();
}

void ScreenModulMca::MakeWindow() {
  // The cast also gives null when the holder is empty. Every failure in this method leaves window_
  // null, the state the other methods test for.
  auto* mca = dynamic_cast<m7100::DataBufferMca*>(buffer_.Get());
  if (mca == nullptr) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"MCSA buffer not made");
    return;
  }
  window_ = std::make_unique<WndMca>(mca);
  if (!window_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, GetWorkRect(), this, kWindowId)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"MCSA window not created");
    window_.reset();
    return;
  }
  ShowRecPreview(window_.get(), RECT{0, 0, 0, 0});
}

void ScreenModulMca::DeleteWindow() {
  if (window_ != nullptr) {
    // The system window is destroyed while the WndMca object is still whole; only then is the
    // object freed.
    if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
    window_.reset();
  }
  CloseRecPreview();
}

// ---- Measurement

void ScreenModulMca::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  instrument.SetTrigMode(0);
  instrument.SetSpeedMode(0);
  instrument.SetBoardsAuxMode(0);
}

void ScreenModulMca::OnRestart(bool restart) {
  // A second start is ignored while an engine exists, and a battery problem ends the attempt
  // before anything is changed.
  if (IsMeasuring() || CheckBattery(true)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  resultLogged_ = false;
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  // Only a first start checks the hardware and makes a fresh buffer. A restart goes on with the
  // buffer it has and skips these checks.
  if (!restart) {
    if (!CheckMeasHardware()) {
      OnMeasStopped();
      return;
    }
    // Must come before the sensor check, which reads the channels from the definition in the new
    // buffer.
    CreateResultWindow();
    if (!CheckCurrentSensors()) {
      OnMeasStopped();
      return;
    }
  }
  if (buffer_.Get() == nullptr) return;
  const MeasList list{buffer_.Get()};
  // When StartMeas returns true, this call ends without an engine of its own. A restart never asks
  // it, and so goes straight on to the measurement.
  if (!restart && StartMeas(list, false, false, 0.0)) {
    UpdateSoftKeys();
    return;
  }
  // The flag stays 0: set, it would have the processor drop the preset, and the detected
  // speed is the one the evaluation needs.
  GetInstrument().SetBoardsMeasQuad(GetDetectedSpeed().value, 0);
  GetInstrument().SetBoardsMeasTime(GetDetectedLineFrequency().value);
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  std::vector<CString> errors;
  if (!engine.Open(std::make_shared<InitConditions>())) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    PrepareInstrument();
    // A failed start ends like a finished measurement: OnMeasStopped removes the engine, without
    // which IsMeasuring would stay true and block the next start.
    OnMeasStopped();
    return;
  }
  PrepareInstrument();
  // No graph is attached while AddBuffer works on the buffer. MakeWindow brings the window back on
  // success and on failure; CreateResultWindow would not do here, as it resets the buffer just
  // given to the engine.
  DeleteWindow();
  std::uint32_t code = 0;
  std::vector<CString> warnings;
  if (!engine.AddBuffer(buffer_.Get(), &engine, code, errors, warnings)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    MakeWindow();
    OnMeasStopped();
    return;
  }
  MakeWindow();
  if (window_ != nullptr) window_->UpdateGraphs();
  if (engine.EndInitialisation(errors, 0)) {
    ChooseRecordPlayStart(restart);
    MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
    CreateCountDown();
    if (engine.Start()) {
      if (progress != nullptr) progress->SetScreen(this, false);
      // Polling begins only after Start has succeeded, because OnTimer takes an engine without a
      // live thread for a finished measurement.
      SetTimer(kPollTimer, kPollMs, nullptr);
      UpdateSoftKeys();
      return;
    }
    errors.push_back(L"Engine not started");
  }
  // Shared end for a failed initialisation and a failed Start. In the second case the progress
  // display already exists, and OnMeasStopped takes it down.
  ShowMessageLines(g_TextsMessages.Error, errors);
  OnMeasStopped();
}

bool ScreenModulMca::CheckCurrentSensors() {
  m7100::DataBuffer* buffer = buffer_.Get();
  if (buffer == nullptr) return true;
  std::vector<std::uint8_t> channels;
  buffer->GetMeasDef().GetAcChannels(channels);
  std::vector<CString> lines;
  Instrument& instrument = GetInstrument();
  // Collects a line for each failing channel, so that one box names them all.
  for (std::uint8_t channel : channels) {
    const AcSensor* sensor = instrument.GetAcSensor(channel);
    // The null test comes first because the message reads the sensor's unit.
    if (sensor != nullptr && !instrument.HasUserUnitSensor(channel)) {
      lines.push_back(FormatNotAvailableFor(kMeasSpectrum, &m7100::kUnitAmpere, &sensor->unit, channel));
    }
  }
  if (lines.empty()) return true;
  // Without a current there is no line frequency to detect and no spectrum to measure: the
  // user is told before either is tried, and where to change it.
  lines.push_back(g_TextsMCA.SetSensorUnit);
  ShowMessageLines(g_TextsMessages.Error, lines);
  return false;
}

void ScreenModulMca::StopMeasurement() {
  // Only asks the engine to stop. It stays in place until the timer finds its thread ended and
  // calls OnMeasStopped.
  if (MeasEngine* engine = GetEngine()) engine->Stop(0, false);
}

void ScreenModulMca::OnTimer(UINT_PTR id) {
  // Other timers, and every tick while IsMeasRunning reports a running measurement, belong to the
  // base class.
  if (id != kPollTimer || IsMeasRunning()) {
    ScreenModul::OnTimer(id);
    return;
  }
  MeasEngine* engine = GetEngine();
  // A tick queued before the end was handled (a box of the end is open) finds no engine.
  if (engine == nullptr) return;
  if (window_ != nullptr) window_->RefreshGraphs();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  LogFirstResult();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    if (progress->IsStopRequested()) engine->Stop(0, false);
  }
  RefreshProgressBar();
  if (!engine->IsThreadAlive()) {
    // Stopped before OnMeasStopped, which may open a box: its message loop would otherwise keep
    // delivering ticks.
    KillTimer(kPollTimer);
    OnMeasStopped();
  }
}

void ScreenModulMca::LogFirstResult() {
  m7100::DataBuffer* buffer = buffer_.Get();
  // The flag is tested before the lock, so later ticks do not lock the buffer here. OnRestart
  // clears it for the next measurement.
  if (resultLogged_ || buffer == nullptr) return;
  buffer->Lock();
  const bool hasData = buffer->HasData();
  buffer->Unlock();
  if (!hasData) return;
  resultLogged_ = true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Motor current: first result measured");
}

// Serves the normal end and the failed starts alike, so the window, preview, progress display,
// engine and buffer are each tested before use.
void ScreenModulMca::OnMeasStopped() {
  DeleteProgressBar();
  if (window_ != nullptr) window_->UpdateGraphs();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // Read before StopMeas below. While it is true, the page's engine is left alone and no status
  // box is shown.
  const bool detecting = IsMeasRunning();
  if (!detecting) {
    if (MeasEngine* engine = GetEngine()) engine->Close();
    // Gone before the box opens, so IsMeasuring is already false while the user reads it.
    DeleteEngine();
    if (m7100::DataBuffer* buffer = buffer_.Get()) {
      // The status is copied under the lock and the box is shown after it, so the lock is not held
      // while waiting for the user.
      buffer->Lock();
      const DWORD status = buffer->GetHeader().status;
      buffer->Unlock();
      const CString problem = StatusProblem(status);
      if (!problem.IsEmpty()) {
        CMsgDlg box(problem, CMsgDlg::kOk, 0, CString());
        MyDialog::DoModal(box);
      }
    }
  }
  StopMeas();
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

// ---- Views

void ScreenModulMca::ShowRotor() {
  if (window_ != nullptr) window_->ShowFirstView();
  UpdateHeader();
}

void ScreenModulMca::ShowPowerQuality() {
  if (window_ != nullptr) window_->ShowSecondView();
  UpdateHeader();
}

void ScreenModulMca::ShowEccentricity() {
  if (window_ != nullptr) window_->ShowThirdView();
  UpdateHeader();
}

void ScreenModulMca::ToggleCursor() {
  if (window_ == nullptr) return;
  CGraph& main = window_->GetMainSpectrumGraph();
  CGraph& phase = window_->GetPhaseSpectrumGraph();
  // The main spectrum decides for both graphs, so they agree afterwards even if they differed:
  // main on and phase off turns both off. The hidden graph follows too, and a change of view keeps
  // the mode.
  const bool on = !main.cursorMode;
  main.cursorMode = on;
  phase.cursorMode = on;
  window_->UpdateGraphs();
}

CString ScreenModulMca::GetViewName() const {
  // Without a window the name is that of the first view. The other two views share a graph and are
  // told apart by the markers shown.
  if (window_ == nullptr || window_->IsFirstViewShown()) return g_TextsMCA.Rotor;
  if (window_->AreFirstMarkersShown()) return g_TextsMCA.Eccentricity;
  if (window_->AreSecondMarkersShown()) return g_TextsMCA.PowerQuality;
  return CString();
}

// ---- Keys

bool ScreenModulMca::OnStartKey() {
  // A key press used up by closing the progress display neither starts nor stops a measurement.
  if (CloseMeasProgress()) return true;
  if (window_ == nullptr) return false;
  // One key does both: it stops while an engine exists and starts otherwise.
  if (IsMeasuring()) {
    StopMeasurement();
  } else {
    OnRestart(false);
  }
  return true;
}

bool ScreenModulMca::OnStopKey() { return StopOrLeave(); }

bool ScreenModulMca::OnGraphKey1() {
  ShowPowerQuality();
  return false;
}

bool ScreenModulMca::OnGraphKey2() {
  ShowEccentricity();
  return false;
}

bool ScreenModulMca::OnGraphKey4() {
  ShowRotor();
  return false;
}

bool ScreenModulMca::OnGraphKey3() { return ToggleRecPreview(); }

bool ScreenModulMca::OnArrowKey(int vk) {
  OnPreviewArrowKey(vk);
  return true;
}

void ScreenModulMca::ResizeGraph() {
  if (window_ != nullptr) window_->UpdateGraphs();
  ResizeGraph2();
}

void ScreenModulMca::ResizeGraph2() {
  // Places the preview again over the existing window; without a window nothing is shown.
  if (window_ != nullptr) ShowRecPreview(window_.get(), RECT{0, 0, 0, 0});
}

void ScreenModulMca::UpdateHeader() {
  ShowResultPageHeader(g_TextsModuls.MCSA + L" " + GetViewName(), CString());
}

void ScreenModulMca::SetupSoftKeys() {
  // The first state that applies wins: progress display, menu list, list window, preview, no
  // window, and last the result page. Each of them sets its keys and returns.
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
  for (int key : {11, 14}) bar.ClearKey(key);
  bar.SetKey(kEsc, nullptr, true, nullptr, &ftStopMeas);
  LayerWndRecPreview* preview = GetRecPreview();
  if (GetViewMode() == 1) {
    bar.ClearKey(12);
    bar.ClearKey(13);
    SetPreviewSoftKeys(preview);
    return;
  }
  if (window_ == nullptr) {
    bar.ClearKey(12);
    bar.ClearKey(13);
    bar.ClearKeys();
    // Set again, because ClearKeys has just run over the whole bar.
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStopMeas);
    return;
  }
  SetResultPageSoftKeys(&g_TextsMenu.MCSASettings);
  bar.SetKey(1, &g_TextsMCA.Rotor, window_->IsFunctionKey0Enabled(), nullptr, &ftRotor);
  bar.SetKey(2, &g_TextsMCA.PowerQuality, window_->IsFunctionKey1Enabled(), nullptr, &ftPowerQuality);
  bar.SetKey(3, &g_TextsMCA.Ecc, window_->IsFunctionKey3Enabled(), nullptr, &ftEccentricity);
  bar.ClearKey(4);
  bar.SetKey(5, &g_TextsGraph.Cursor, true, nullptr, &ftCursor);
  bar.ClearKey(6);
  CGraph* graph = window_->GetCurrentGraph();
  // Both arrow keys get callbacks that belong to the graph shown now, so they move the cursor of
  // that graph until the keys are set up again.
  bar.SetKey(12, nullptr, graph->CanCursorLeft(), nullptr, &graph->GetKeyCallback(kGraphCursorLeft));
  bar.SetKey(13, nullptr, graph->CanCursorRight(), nullptr, &graph->GetKeyCallback(kGraphCursorRight));
}

void ScreenModulMca::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  if (SetResultPageButtons(CString(), &g_TextsMenu.MCSASettings, window_ != nullptr)) return;
  ButtonPanel& panel = GetStandardPanel();
  // The panel uses places 0, 1 and 3 where the soft keys use 1, 2 and 3. Both ask the window the
  // same questions, so a view is enabled in both or in neither.
  panel.SetButton(0, nullptr, &g_TextsMCA.Rotor, window_->IsFunctionKey0Enabled() ? 1 : 0, 0);
  panel.SetButton(1, nullptr, &g_TextsMCA.PowerQuality, window_->IsFunctionKey1Enabled() ? 1 : 0, 0);
  panel.SetButton(3, nullptr, &g_TextsMCA.Ecc, window_->IsFunctionKey3Enabled() ? 1 : 0, 0);
}
