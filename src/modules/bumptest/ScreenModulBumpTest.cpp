/*
 * Runs a bump test in two passes on one page. The trigger pass, driven by valueEngine_, measures
 * the peak of a hit on the values view; a percentage of that peak then triggers the spectrum pass,
 * which averages the hits into buffer_. At most one of the two views exists, and which one it is
 * decides what Start does. OnTimer polls the running pass, and OnMeasStopped cleans up after it
 * and moves on to the spectrum if the user ended a good trigger pass. Settings live in the shared
 * record, and the definition in buffer_ has to be rebuilt when they change.
 */
#include "modules/bumptest/ScreenModulBumpTest.h"

#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/Theme.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MyListBox.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "engine/single/MeasEngineValue.h"
#include "files/ProjectItem.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "graphs/meters/CGraphValues.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/base/RecordBrowse.h"
#include "modules/bumptest/BumpTestDialog.h"
#include "modules/bumptest/BumpTestSettings.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/CKT9Dlg.h"
#include "shell/LayerWndRecPreview.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kEsc = 10, kEnter = 15;
constexpr int kShortcutKey = 7;
constexpr UINT kHintId = 0x5C1;
constexpr UINT kValuesId = 0x5C2;
constexpr UINT kSpectrumId = 0x5C3;
constexpr std::uint32_t kItemId = 1;
// Limits for the trigger level in percent of the measured peak. Loading accepts 0 to 100, so
// RunSpectrumStart narrows the level to these before it is used.
constexpr int kMinTriggerLevel = 10;
constexpr int kMaxTriggerLevel = 90;

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

CString CaptionWithItem(const CString& caption, const ProjectItem* item) {
  CString text;
  text.Format(L"%s (%s)", caption, FormatItemName(item));
  return text;
}

}  // namespace

ScreenModulBumpTest::ScreenModulBumpTest() = default;

ScreenModulBumpTest::~ScreenModulBumpTest() {
  valueEngine_.reset();
  spectrum_.reset();
}

// ---- Life cycle

void ScreenModulBumpTest::Activate() {
  ScreenModul::Activate();
  GetRecordBrowse().recordMode = false;
  // Loading comes before BuildMeasurement, which copies the channel, range, unit and hits out of
  // the record.
  LoadBumpTest(GetSettingsStore(), true);
  BuildMeasurement();
  // The value engine's end comes back to this page, never to a page opened after it.
  SetMessageHandler(CKT9Dlg::kMeasStoppedMessage, [this](WPARAM tag, LPARAM) -> LRESULT {
    // The tag tells a running engine's message from one posted by an engine that is gone. If an
    // engine started with tag 5 is deleted, the tag becomes 6 and its late message is dropped.
    if (valueEngine_ != nullptr && tag == valueEngineTag_) OnMeasStopped();
    return 0;
  });
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulBumpTest::OnEnter() {
  // Only the hits and the channel are written into the held definition here; a new range or unit
  // reaches it through BuildMeasurement. The settings dialog then opens at once.
  if (MeasDef* def = buffer_.GetMeasDef()) {
    const BumpTestSettings& settings = GetBumpTestSettings();
    const std::uint32_t hits = settings.hits;
    const std::uint8_t channel = settings.channel;
    def->SetAverageCount(&hits);
    def->SetChannel(&channel);
  }
  EditSettings();
}

void ScreenModulBumpTest::Close(bool /*force*/) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  // The timer stops before the views go, because OnTimer draws into them.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // The saved trigger level is the narrowed one if a spectrum pass was started, since
  // RunSpectrumStart writes it back to the shared record.
  SaveBumpTest(GetSettingsStore());
  DeleteViews();
  CloseRecPreview();
}

void ScreenModulBumpTest::OnDestroy() {
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  DeleteValueEngine();
  DeleteEngine();
  ScreenModul::OnDestroy();
}

// A pass counts as running for as long as its engine object exists, even after the engine's thread
// has ended. Each path that ends a pass or fails to start one must therefore delete the engine, or
// Start stays blocked.
bool ScreenModulBumpTest::IsMeasuring() { return valueEngine_ != nullptr || GetEngine() != nullptr; }

bool ScreenModulBumpTest::IsMeasurementEnding() {
  return (valueEngine_ != nullptr && valueEngine_->IsStopRequested()) || ScreenModul::IsMeasurementEnding();
}

// ---- The measurement item

void ScreenModulBumpTest::BuildMeasurement() {
  const BumpTestSettings& settings = GetBumpTestSettings();
  ProjectItem item;
  item.MakeMeasurement();
  item.id = kItemId;
  item.node.measurement.valid = 1;
  MeasDef& def = item.node.measurement.definition;
  def.SetType(kMeasSpectrum, {}, true, GetInstrumentGlobals().unitsType);
  SpectrumSettings& spectrum = def.settings.spectrum;
  // The same lower limit as kMinRange in the settings, which keeps the range above it.
  spectrum.lowFrequency = 10.0f;
  spectrum.highFrequency = settings.range;
  spectrum.channel = settings.channel;
  // Twice the range in Hz keeps range divided by lines at 0.5 Hz: 400 Hz gives 800 lines, 3200 Hz
  // gives 6400. The cast comes first, so a stored 400.7 also gives 800.
  spectrum.lines = 2 * static_cast<std::int32_t>(settings.range);
  spectrum.overlap = 0;
  // An exponential window suits the response to a hit, which decays over the record: it brings the
  // tail down towards zero and so limits leakage. With no overlap, records share no samples.
  spectrum.window.kind = m7100::WindowSetting::kExponential;
  spectrum.window.shift = -20.0f;
  spectrum.window.length = 1000.0f;
  spectrum.unit = settings.GetUnit();
  spectrum.averages = settings.hits;
  buffer_.Reset(&item);
}

// ---- Settings dialog

void ScreenModulBumpTest::EditSettings() {
  {
    // The inner block ends the caption's life before UpdateHeader writes to the status bar again.
    StatusBarCaption caption(g_TextsBumpTest.Settings);
    const BumpTestSettings before = GetBumpTestSettings();
    BumpTestDialog dialog;
    dialog.SetSettings(before);
    if (dialog.DoModal(false)) {
      // OK starts the test afresh even when nothing was changed: DeleteViews ends a running pass
      // and forgets a kept peak, so a new trigger pass is needed.
      DeleteViews();
      CloseRecPreview();
      GetBumpTestSettings() = dialog.GetSettings();
      if (!(GetBumpTestSettings() == before)) BuildMeasurement();
    }
  }
  // After OK both views are gone and the values view opens. After a cancel an existing view stays
  // as it is, but a first visit still gets the values view.
  if (valuesView_ == nullptr && spectrum_ == nullptr) ShowValuesView();
  UpdateSoftKeys();
  UpdateHeader();
}

// ---- Views

void ScreenModulBumpTest::DeleteViews() {
  // Clears the pass state along with the windows and engines. The value in peak_ is left alone on
  // purpose: ShowSpectrumView comes through here, and the spectrum pass still needs the peak for
  // its trigger level.
  stoppingToEnd_ = false;
  peakKept_ = false;
  if (hint_ != nullptr) {
    hint_->DestroyWindow();
    hint_.reset();
  }
  DeleteValueEngine();
  DeleteEngine();
  if (valuesView_ != nullptr) {
    valuesView_->DestroyWindow();
    valuesView_.reset();
  }
  if (spectrum_ != nullptr) {
    spectrum_->DestroyWindow();
    spectrum_.reset();
  }
}

void ScreenModulBumpTest::DeleteValueEngine() {
  valueEngine_.reset();
  // Raised even if no engine existed, so that an end message still waiting in the queue no longer
  // matches.
  ++valueEngineTag_;
}

void ScreenModulBumpTest::ShowValuesView() {
  // Returning to the trigger pass drops the recorded spectrum; the export keys and the hint text
  // follow the buffer's HasData.
  if (buffer_) buffer_->Reset();
  DeleteViews();
  CloseRecPreview();
  CreateHintTile(false);
  valuesView_ = std::make_unique<CGraphValues>();
  valuesView_->SetBarCount(1);
  // The bar adds one itself: channel 0 reads "AC 1", as in the header.
  valuesView_->SetBarNumber(0, GetBumpTestSettings().channel);
  valuesView_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, GetWorkRect(), this, kValuesId);
  LayoutViews();
}

void ScreenModulBumpTest::ShowSpectrumView() {
  DeleteViews();
  CloseRecPreview();
  CreateHintTile(true);
  spectrum_ = std::make_unique<CGraphSpectrum>();
  if (!spectrum_->CreateForBuffer(this, buffer_.Get())) {
    // Without its graph the page has no view left: LayoutViews closes the preview and
    // SetupSoftKeys offers only Esc.
    spectrum_.reset();
  } else {
    spectrum_->SetSelected(true, true);
  }
  LayoutViews();
}

void ScreenModulBumpTest::CreateHintTile(bool graphColours) {
  Theme& theme = GetTheme();
  hint_ = std::make_unique<CGraphDisplay>();
  hint_->font = &theme.Font(11);
  hint_->format = DT_VCENTER | DT_SINGLELINE | DT_CENTER;
  if (graphColours) {
    // The graph's own text colour: the tile reads as part of the spectrum.
    hint_->textColour = CGraph::TextColour();
    hint_->background = nullptr;
  } else {
    hint_->textColour = RGB(255, 255, 255);
    hint_->background = &theme.interfaceBrushes[Theme::kAccentBrush];
  }
  const RECT work = GetWorkRect();
  // The tile is one text line high and sits at the bottom of the work area: with a bottom of 480
  // and a height of 30 it covers 450 to 480. LayoutViews takes the same strip off the views.
  const int height = hint_->GetHeightForLines(1);
  const RECT place{work.left, work.bottom - height, work.right, work.bottom};
  hint_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, place, this, kHintId);
}

void ScreenModulBumpTest::LayoutViews() {
  // A view always gets its hint tile, so a missing one is made before the space is divided.
  if (hint_ == nullptr && (valuesView_ != nullptr || spectrum_ != nullptr)) {
    CreateHintTile(spectrum_ != nullptr);
  }
  RECT area = GetWorkRect();
  if (hint_ != nullptr) {
    CRect tile;
    hint_->GetWindowRect(&tile);
    // The limit keeps the area from turning upside down: with top 0, bottom 20 and a tile of 30
    // the bottom becomes 0, not -10.
    area.bottom = std::max(area.top, area.bottom - tile.Height());
  }
  if (valuesView_ != nullptr) {
    ShowRecPreview(valuesView_.get(), area);
    valuesView_->Redraw();
  } else if (spectrum_ != nullptr) {
    // Starts as the whole area; the graph is placed in what CreateRecPreview leaves in it.
    RECT rest = area;
    CreateRecPreview(rest, area);
    spectrum_->PlaceAndShow(rest, 0);
    spectrum_->Rebuild();
  } else {
    CloseRecPreview();
  }
  UpdateHeader();
}

// A layout change during a pass would pull the views from under the poll: the pass ends
// first, then the view comes back in the new layout.
void ScreenModulBumpTest::OnLayout1() {
  EndRunningPass();
  if (spectrum_ != nullptr) {
    ShowSpectrumView();
  } else if (valuesView_ != nullptr) {
    // ShowValuesView clears peakKept_ through DeleteViews, so the peak and its flag are carried
    // over by hand. Without this, the next Start would ask for a new trigger pass.
    const ValueWithText peak = peak_;
    const bool kept = peakKept_;
    ShowValuesView();
    peak_ = peak;
    peakKept_ = kept;
    // The meter in the new layout shows what the ended pass measured.
    if (kept) {
      valuesView_->SetValues(&peak_, 1);
      valuesView_->Redraw();
    }
  }
  UpdateSoftKeys();
}

// The hint tile got its place and height when it was created, so it is dropped here and made again
// with the view that OnLayout1 shows.
void ScreenModulBumpTest::ResizeGraph() {
  EndRunningPass();
  if (hint_ != nullptr) {
    hint_->DestroyWindow();
    hint_.reset();
  }
  OnLayout1();
}

// Ends the pass at once by calling OnMeasStopped directly, without waiting for the engine's
// message or the next poll. While endingForLayout_ is set, that call neither moves on to the
// spectrum nor reports a missing hit. A message the value engine still posts is dropped by its
// tag.
void ScreenModulBumpTest::EndRunningPass() {
  if (!IsMeasuring()) return;
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (valueEngine_ != nullptr) valueEngine_->Stop();
  if (MeasEngine* engine = GetEngine()) engine->Stop(0, false);
  endingForLayout_ = true;
  OnMeasStopped();
  endingForLayout_ = false;
}

// ---- Measurement

bool ScreenModulBumpTest::IsUsablePeak(const ValueWithText& peak) {
  // Zero is refused as well, since the trigger level is a percentage of this value and would be
  // zero too.
  return !peak.overload && !peak.icpError && std::isfinite(peak.value) && peak.value > 0.0;
}

// The open view picks the pass. The spectrum view repeats the spectrum with the last peak_, the
// values view with a kept peak goes straight on to the spectrum, and the values view without one
// runs the trigger pass.
void ScreenModulBumpTest::StartMeasurement() {
  if (IsMeasuring()) return;
  Log(L"Starting meas");
  if (spectrum_ != nullptr) {
    StartSpectrumMeasurement();
  } else if (valuesView_ != nullptr && peakKept_) {
    ShowSpectrumView();
    StartSpectrumMeasurement();
  } else if (valuesView_ != nullptr) {
    StartTriggerSetting();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulBumpTest::StartTriggerSetting() {
  // The two checks read opposite ways: true from CheckBattery blocks the start, while
  // CheckMeasHardware blocks it with false.
  if (valueEngine_ != nullptr || CheckBattery(true) || !CheckMeasHardware()) return;
  GetInstrument().ResetBoardStates();
  auto engine = std::make_unique<MeasEngineValue>();
  std::vector<CString> errors;
  if (!engine->Init(GetBumpTestSettings().channel, errors)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return;
  }
  const std::uint32_t tag = ++valueEngineTag_;
  const HWND page = GetSafeHwnd();
  // The callback holds the window handle and the tag by value and only posts a message, so it does
  // not touch the page object. The handler set in Activate does the rest.
  engine->SetLoopEndNotify([page, tag] { ::PostMessage(page, CKT9Dlg::kMeasStoppedMessage, tag, 1); });
  valueEngine_ = std::move(engine);
  ChooseRecordPlayStart(false);
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
  if (!valueEngine_->Start()) {
    // The engine must go after a failed start, because its mere existence makes IsMeasuring true.
    DeleteValueEngine();
    MeasProgressUi::Destroy();
    return;
  }
  // The old peak is cleared only once the new pass runs, so a failed start leaves it as it was.
  peak_.Reset();
  peakLogged_ = false;
  if (progress != nullptr) progress->SetScreen(this, true);
}

void ScreenModulBumpTest::StartSpectrumMeasurement() {
  if (GetEngine() != nullptr) return;
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  if (CheckBattery(true)) return;
  if (!CheckMeasHardware()) {
    OnMeasStopped();
    return;
  }
  // RunSpectrumStart can fail with the engine already open and the progress display up;
  // OnMeasStopped closes and deletes both.
  if (!RunSpectrumStart()) OnMeasStopped();
}

// Sets the spectrum pass up in a fixed order: open the engine, prepare the boards, add the buffer,
// end the initialisation, start. It returns false at the first failure and leaves the cleaning up
// to StartSpectrumMeasurement.
bool ScreenModulBumpTest::RunSpectrumStart() {
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  if (!engine.Open(std::make_shared<InitConditions>())) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    return false;
  }
  BumpTestSettings& settings = GetBumpTestSettings();
  // Changes the shared record, not a copy: a stored 5 becomes 10 and 95 becomes 90. It has to come
  // before PrepareInstrument, which works out the trigger from it.
  settings.triggerLevel = std::clamp(settings.triggerLevel, kMinTriggerLevel, kMaxTriggerLevel);
  PrepareInstrument();
  if (WarnTachoSpeed() == 0 || !AddHeldBuffer()) return false;
  // Lets PollSpectrum refresh the keys once, when the first data of this pass arrives.
  keysRefreshPending_ = true;
  {
    m7100::DataBuffer* buffer = buffer_.Get();
    buffer->Lock();
    buffer->Reset();
    buffer->Unlock();
  }
  // Redraws the graph from the emptied buffer, so the last test's curve does not stay up while
  // waiting for the first hit.
  if (spectrum_ != nullptr) spectrum_->Rebuild();
  std::vector<CString> errors;
  if (!engine.EndInitialisation(errors, 0)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  ChooseRecordPlayStart(false);
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
  CreateCountDown();
  if (!engine.Start()) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not started")});
    return false;
  }
  if (progress != nullptr) progress->SetScreen(this, false);
  ShowHitsLeft();
  return true;
}

// Hands buffer_ to the engine. Errors are shown and end the start; warnings leave the choice to
// the user, and any answer but stop goes on.
bool ScreenModulBumpTest::AddHeldBuffer() {
  std::uint32_t code = 0;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  const bool added = GetEngine()->AddBuffer(buffer_.Get(), GetEngine(), code, errors, warnings);
  if (!added) {
    CMsgDlg box(CaptionWithItem(g_TextsMessages.Error, buffer_.GetItem()), CMsgDlg::kOk, 0, CString());
    box.SetTextLines(errors);
    MyDialog::DoModal(box);
    return false;
  }
  if (warnings.empty()) return true;
  CMsgDlg box(CaptionWithItem(g_TextsMessages.Warning, buffer_.GetItem()), CMsgDlg::kRunMeas | CMsgDlg::kStopMeas,
              0, CString());
  box.SetTextLines(warnings);
  return MyDialog::DoModal(box) != CMsgDlg::kStopMeas;
}

void ScreenModulBumpTest::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  if (spectrum_ == nullptr) return;
  const BumpTestSettings& settings = GetBumpTestSettings();
  // The stored percentage becomes an absolute level here: 25 % of a peak of 40 gives 10. This is
  // the step that depends on peak_ from the trigger pass.
  instrument.SetFixedSpeed(settings.triggerLevel * peak_.value / 100.0, settings.channel);
  // This call carries the pretrigger percentage, which loading keeps between 0 and 100, so the
  // cast to unsigned does not wrap.
  instrument.SetBoardsAuxMode(static_cast<std::uint32_t>(settings.pretrigger));
  instrument.SetTrigMode(0);
  instrument.SetBoardsFlag(settings.negativeAveraging ? 1 : 0);
}

// Only asks the engine to stop. The page handles the end later, on the value engine's message or
// when OnTimer finds the spectrum engine's thread gone.
void ScreenModulBumpTest::StopMeasurement() {
  if (valueEngine_ != nullptr) {
    valueEngine_->Stop();
  } else if (MeasEngine* engine = GetEngine()) {
    engine->Stop(0, false);
  }
}

void ScreenModulBumpTest::StopToEnd() {
  if (!IsMeasuring()) return;
  // Set before the stop so that OnMeasStopped finds it. The page then stays on the values view and
  // keeps a usable peak, and the next Start goes on to the spectrum.
  stoppingToEnd_ = true;
  StopMeasurement();
}

void ScreenModulBumpTest::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  if (valuesView_ != nullptr && valueEngine_ != nullptr) {
    valueEngine_->GetResult(peak_);
    valuesView_->SetValues(&peak_, 1);
    // The spectrum pass can follow once the trigger pass has a level to trigger at.
    if (!peakLogged_ && IsUsablePeak(peak_)) {
      // One log entry for each trigger pass; StartTriggerSetting clears the flag.
      peakLogged_ = true;
      MainLog.WriteLog(Logger::kDefaultLevel, L"Bump test: peak measured, the trigger level is set");
    }
    valuesView_->Redraw();
  }
  if (spectrum_ != nullptr) PollSpectrum();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    progress->OnTimer();
    if (progress->IsStopRequested()) StopMeasurement();
  }
  RefreshProgressBar();
  MeasEngine* engine = GetEngine();
  // Only the spectrum engine's end is found by polling, since the value engine posts a message.
  // The timer stops first so that no further tick finds the same dead thread.
  if (engine != nullptr && !engine->IsThreadAlive()) {
    KillTimer(kPollTimer);
    OnMeasStopped();
  }
}

void ScreenModulBumpTest::PollSpectrum() {
  spectrum_->RefreshIfChanged();
  m7100::DataBuffer* buffer = buffer_.Get();
  if (buffer == nullptr) return;
  bool hasData = false;
  // The lock covers only the reading of the flag. UpdateSoftKeys runs after it is released, as the
  // key setup asks the buffer again.
  buffer->Lock();
  hasData = buffer->HasData();
  buffer->Unlock();
  if (keysRefreshPending_ && hasData) {
    keysRefreshPending_ = false;
    UpdateSoftKeys();
  }
  if (GetEngine() != nullptr) ShowHitsLeft();
}

void ScreenModulBumpTest::ShowHitsLeft() {
  m7100::DataBuffer* buffer = buffer_.Get();
  if (buffer == nullptr || hint_ == nullptr) return;
  buffer->Lock();
  const std::uint32_t done = buffer->GetLiveHeader().averages;
  buffer->Unlock();
  const std::uint32_t hits = GetBumpTestSettings().hits;
  // Also guards the unsigned subtraction below: 1 of 4 hits done leaves 3, but 5 of 4 would wrap
  // to a huge number. When all hits are in, the last text stays.
  if (done >= hits) return;
  hint_->SetTextIfChanged(HitsLeftText(static_cast<int>(hits - done)));
}

CString ScreenModulBumpTest::HitsLeftText(int left) {
  CString text;
  text.Format(left == 1 ? g_TextsBumpTest.Mesg3One : g_TextsBumpTest.Mesg3, left);
  return text;
}

void ScreenModulBumpTest::OnMeasStopped() {
  DeleteProgressBar();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  bool problem = false;
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    problem = progress->End();
    MeasProgressUi::Destroy();
  }
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  // Read now, because the value engine is deleted below and the later steps still need to know
  // which pass ended.
  const bool triggerPassEnded = valueEngine_ != nullptr;
  // Only a pass the user ended moves on (or is told it found no hit).
  const bool userEnded = !endingForLayout_ && !stoppingToEnd_;
  // Saved before the flag is cleared, as it decides further down whether the peak is kept.
  const bool endedForGood = stoppingToEnd_;
  stoppingToEnd_ = false;
  bool noHit = false;
  if (triggerPassEnded) {
    // Fetches the final peak while the engine still exists; the last poll may have read an earlier
    // one.
    valueEngine_->GetLastResult(peak_);
    DeleteValueEngine();
    // A pass without a usable peak (no hit, overload, a broken value) would trigger the
    // spectrum at level 0 on noise: the user hits again instead, and is told so when the
    // end of the pass told nothing else.
    if (!IsUsablePeak(peak_)) {
      noHit = !problem && userEnded;
      problem = true;
    }
  }
  if (MeasEngine* engine = GetEngine()) {
    // A thread still alive is told to stop before the engine is closed, and only then is the
    // engine deleted.
    if (engine->IsThreadAlive()) engine->Stop(0, false);
    engine->Close();
    DeleteEngine();
  }
  if (valuesView_ != nullptr) {
    valuesView_->ClearValues();
    if (triggerPassEnded) valuesView_->SetValues(&peak_, 1);
    valuesView_->Redraw();
  } else if (spectrum_ != nullptr) {
    spectrum_->Rebuild();
  }
  // Kept only when StopToEnd ended the trigger pass with a usable peak. A pass the user ended goes
  // straight to the spectrum below and needs no flag.
  peakKept_ = triggerPassEnded && !problem && endedForGood && valuesView_ != nullptr;
  if (triggerPassEnded && !problem && userEnded && valuesView_ != nullptr) {
    // The new view makes StartMeasurement pick the spectrum pass. If that start fails,
    // OnMeasStopped runs again inside this call, but with no value engine left it cannot come back
    // to this branch.
    ShowSpectrumView();
    StartMeasurement();
  }
  UpdateSoftKeys();
  UpdateHeader();
  Log(L"Meas stopped");
  // Last: the page may be gone when the box returns (Home).
  if (noHit) ShowMessage(CString(), g_TextsBumpTest.NoHit);
}

// ---- Keys

bool ScreenModulBumpTest::OnStartKey() {
  // If there was a progress display to close, the key is used up by that and starts nothing.
  if (CloseMeasProgress()) return true;
  if (!IsMeasuring()) StartMeasurement();
  return true;
}

bool ScreenModulBumpTest::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
  } else {
    // Idle, the same key means a new test, which begins with the settings dialog.
    EditSettings();
  }
  return true;
}

GraphKeyModes::Shown ScreenModulBumpTest::Shown() const {
  return GraphKeyModes::Shown{spectrum_.get(), nullptr, spectrum_ != nullptr ? 1 : 0};
}

bool ScreenModulBumpTest::OnGraphKey1() {
  if (spectrum_ != nullptr) keyModes_.OnNextMode(Shown());
  return true;
}

bool ScreenModulBumpTest::OnGraphKey3() {
  if (spectrum_ != nullptr) {
    keyModes_.OpenProperties(Shown());
  } else if (LayerWndRecPreview* preview = GetRecPreview()) {
    // Showing or hiding the preview changes the space left for the meter, so the views are laid
    // out again.
    preview->Show(!preview->IsShown(), true);
    LayoutViews();
  }
  return true;
}

bool ScreenModulBumpTest::OnGraphKey4() {
  if (spectrum_ != nullptr) keyModes_.OnNextSubMode(Shown());
  return true;
}

bool ScreenModulBumpTest::OnArrowKey(int vk) {
  if (spectrum_ != nullptr) {
    switch (vk) {
      case VK_LEFT: keyModes_.OnArrowLeft(1, Shown()); break;
      case VK_UP: keyModes_.OnArrowUp(1, Shown()); break;
      case VK_RIGHT: keyModes_.OnArrowRight(1, Shown()); break;
      case VK_DOWN: keyModes_.OnArrowDown(1, Shown()); break;
      default: break;
    }
    return true;
  }
  LayerWndRecPreview* preview = GetRecPreview();
  // The arrows work the preview on the values view; without a visible one the key is taken but
  // does nothing.
  if (valuesView_ == nullptr || preview == nullptr || !preview->IsShown()) return true;
  switch (vk) {
    case VK_DOWN: preview->OnNextItemKey(); break;
    // Up ends the replay, that is the running pass; idle it does nothing.
    case VK_UP: StopMeasurement(); break;
    case VK_LEFT: preview->StepBackOrVolumeUp(); break;
    case VK_RIGHT: preview->StepForwardOrVolumeDown(); break;
    default: break;
  }
  return true;
}

// ---- Module menu

void ScreenModulBumpTest::FillModuleMenu(MyListBox* menu) {
  if (menu == nullptr) return;
  // Both exports need recorded spectrum data and are greyed out without it.
  const bool data = buffer_ && buffer_->HasData();
  menu->AddCommandItem(g_TextsMenuAnalyzer.ExportToAnalyzer, kExportToAnalyser, data);
  menu->AddCommandItem(ReplaceKT9WithPX6(g_TextsMenuMeas.ExportToKT9_DISC), kExportToDisc, data);
}

void ScreenModulBumpTest::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  if (!buffer_) return;
  if (id == kExportToDisc) {
    ExportItem(buffer_.Get(), g_TextsModuls.BumpTest);
  } else if (id == kExportToAnalyser) {
    ExportBuffers(AppPaths::Get().AnalyserDir, g_TextsMenuAnalyzer.ExportToAnalyzer, buffer_.Get(),
                  g_TextsModuls.BumpTest);
  }
  UpdateSoftKeys();
}

// ---- Header

void ScreenModulBumpTest::UpdateHeader() {
  const int written = UpdateListHeader();
  // A result of 1 means the list has written the header itself, so the page leaves the panes
  // alone.
  if (written != 1) {
    CMyStatusBar& bar = StatusBar();
    bar.SetPaneTextAndPaint(g_TextsModuls.BumpTest, 0, CMyStatusBar::kMainText);
    CString channel;
    channel.Format(L"%s %d", g_TextsMenuSensors.Ac, GetBumpTestSettings().channel + 1);
    bar.SetPaneText(channel, 1, CMyStatusBar::kMainText);
  }
  if (hint_ == nullptr) return;
  // A running pass's progress tiles ("Stopping") stand at the page's bottom right, over the
  // end of the hint's line: the text keeps clear of them.
  MeasProgressUi* progress = IsMeasuring() ? MeasProgressUi::Get() : nullptr;
  hint_->textRightInset = progress != nullptr ? progress->GetTileWidth() : 0;
  // During a spectrum pass neither branch applies: the hint then belongs to ShowHitsLeft and must
  // not be overwritten here.
  if (valueEngine_ != nullptr) {
    hint_->SetTextIfChanged(g_TextsBumpTest.MakeHits);
  } else if (GetEngine() == nullptr) {
    const bool data = buffer_ && buffer_->HasData();
    hint_->SetTextIfChanged(data ? g_TextsBumpTest.PressStartForMeasurementRepeating
                                 : g_TextsBumpTest.PressStartForMeasuring);
  }
  hint_->Redraw();
}

// ---- Soft keys and buttons

void ScreenModulBumpTest::SetModuleSoftKeys() {
  if (GetViewMode() != 0) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  const bool data = buffer_ && buffer_->HasData();
  // Key 6 is left alone while a list or a menu is open.
  if (GetListWindow() == nullptr && GetMenuList() == nullptr) {
    bar.SetKey(6, &g_TextsMenuProject.Export, !measuring && data, nullptr, &ftModuleMenu);
  }
  bar.SetKeyLabel(7, GetShortcutLabel(kShortcutKey), IsShortcutUsable(*this, kShortcutKey) && !measuring, nullptr,
                  &ftButton7);
  // New test shares ftStop with the stop function, because OnStopKey opens the settings when
  // nothing is measuring.
  bar.SetKey(8, &g_TextsButtons.NewTest, !measuring, nullptr, &ftStop);
  bar.SetKey(9, &g_TextsMenuGlobals.MENU, !measuring, nullptr, &ftMainMenu);
}

void ScreenModulBumpTest::SetupSoftKeys() {
  // The checks run by priority: the progress display takes the keys first, then an open menu, then
  // a list, and only then the page's own views.
  if (SetMeasProgressKeys()) return;
  SoftKeyBar& bar = GetSoftKeyBar();
  const bool measuring = IsMeasuring();
  if (GetMenuList() != nullptr) {
    SetDefaultSoftKeys();
    SetModuleSoftKeys();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListSoftKeys(false);
    SetModuleSoftKeys();
    return;
  }
  if (valuesView_ == nullptr && spectrum_ == nullptr) {
    bar.ClearKeys();
    // With no view, Esc is the only key offered; it leads to the settings dialog, from which a
    // view is opened again.
    bar.SetKey(kEsc, nullptr, true, nullptr, &ftStop);
    return;
  }
  bar.SetKey(kEnter, nullptr, !measuring, nullptr, &ftStart);
  // Esc ends a running pass first and leaves the page only when idle.
  bar.SetKey(kEsc, nullptr, true, nullptr, measuring ? static_cast<Ftion*>(&ftStop) : &ftExitToParent);
  SetGraphSoftKeys(spectrum_.get(), GetRecPreview(), GetViewMode(), false, false);
  SetModuleSoftKeys();
}

void ScreenModulBumpTest::SetupButtons() {
  if (SoftKeyMode) return;
  if (SetMeasProgressKeys()) return;
  ButtonPanel& panel = GetStandardPanel();
  const bool measuring = IsMeasuring();
  const bool data = buffer_ && buffer_->HasData();
  const int idle = measuring ? 0 : 1;
  // These buttons are set before the menu and list branches return, so they are set up in those
  // states as well.
  panel.SetButton(5, nullptr, &g_TextsMenuProject.Export, !measuring && data ? 1 : 0, 0);
  panel.SetButton(6, nullptr, &g_TextsMenu.Sensors, idle, 0);
  panel.SetButtonEnabled(7, 0, 0);
  panel.SetButton(8, nullptr, &g_TextsMenu.Global, idle, 0);
  panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, idle, 0);
  if (GetMenuList() != nullptr) {
    SetDefaultButtons();
    return;
  }
  if (GetListWindow() != nullptr) {
    SetListButtons();
    return;
  }
  RefreshFixedPanelButtons();
  const bool view = valuesView_ != nullptr || spectrum_ != nullptr;
  panel.SetButton(12, GetButtonPicture(ButtonPicture::kStart), &g_TextsButtons.Start, view && !measuring ? 1 : 0, 0);
  // Stays enabled in both states, since OnStopKey has a use for it either way: stop during a pass,
  // a new test when idle.
  panel.SetButton(2, GetButtonPicture(measuring ? ButtonPicture::kStop : ButtonPicture::kStart),
                  measuring ? &g_TextsButtons.Stop : &g_TextsButtons.NewTest, 1, 0);
  if (spectrum_ != nullptr) {
    keyModes_.UpdateKeyLabels(Shown());
    return;
  }
  LayerWndRecPreview* preview = GetRecPreview();
  const bool previewKeys = valuesView_ != nullptr && preview != nullptr && preview->IsShown();
  // A visible preview labels its own keys; otherwise the buttons it would use are switched off, so
  // no old label stays active.
  if (previewKeys) {
    preview->UpdateKeys();
  } else {
    ShowButtonLabels(false);
    for (int button : {10, 11, 13, 14}) panel.SetButtonEnabled(button, 0, 0);
  }
  panel.SetButton(4, nullptr, GetRecPreviewHeight() != 0 && view ? &g_TextsSignalSource.Record : nullptr,
                  view && preview != nullptr ? 1 : 0, 0);
  for (int button : {0, 1, 3}) panel.SetButtonEnabled(button, 0, 0);
}
