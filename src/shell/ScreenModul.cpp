// The module page base: life cycle, measurement start and end with the detection phase,
// the progress keys, number entry, the record-preview strip and the export.

#include "shell/ScreenModul.h"

#include <cmath>

#include "analyser/AnalyzerBufExporter.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/CWndDoubleBuffer.h"
#include "controls/Theme.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/draw/MeasCountDownWnd.h"
#include "controls/draw/ProgresBar.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/text/FileTexts.h"
#include "core/values/RectHelpers.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasCountDown.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "graphs/live/CGraphOctave.h"
#include "platform/ui/MessageQueue.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/LayerWndRecPreview.h"
#include "texts/MeasDescription.h"
#include "core/log/Ret.h"
#include "texts/ValueFormatters.h"

// Runs a page's measurement in up to two engine passes. StartMeas finds out whether speed or line
// frequency must be measured first; if so, a detection engine runs, OnTimer polls until its thread
// has ended, and StopMeas takes the values and calls OnRestart for the measurement itself. Both
// passes use engine_, and the detection engine works on buffers from detection_, so the engine has
// to be destroyed first. The waiting bar, number keys and preview strip are separate helpers that
// are taken down with the page.
const wchar_t ScreenModul::kFileNameExcluded[] = L"./\\|?*<>:\"";

namespace {

constexpr int kKeyEsc = 10;
constexpr int kKeyEnter = 15;
constexpr int kMaxExportName = 49;
constexpr int kResultItemExists = 9;
// The waiting bar stands centred in the page's last status line, over this share of its width.
constexpr int kProgressBarWidthShare = 3;
constexpr int kProgressBarMargin = 2;

}  // namespace

ScreenModul::ScreenModul() {
  Instrument& instrument = GetInstrument();
  instrument.SetBoardsMeasQuad(0.0, 0);
  instrument.SetBoardsMeasTime(0.0);
}

ScreenModul::~ScreenModul() {
  // The hold goes first because its test calls back into this page and reads engine_. OnDestroy
  // ends it too; this call covers a page deleted without that handler having run.
  pm::MessageQueue::Current().EndInputHold(this);
  progressBar_.reset();
  // The detection's timer dies with the window; the engine stops before its buffers go.
  if (engine_ != nullptr) {
    engine_.reset();
    CGraphOctave::SetMeasurementRunning(false);
  }
  ShowButtonLabels(false);
  HideKeyboardSwitcher();
  CloseRecPreview();
  detection_.reset();
  // A measurement's progress display writes into this page's status bar: it goes with the page.
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    MeasProgressUi::Destroy();
  }
}

void ScreenModul::PrepareInstrument() { GetInstrument().ResetBoards(); }

void ScreenModul::Activate() {
  // A key typed while the measurement ends waits for the page to have taken the end, as keys
  // wait for any other step: Start right after Stop starts again instead of being lost.
  pm::MessageQueue::Current().HoldInputWhile(this, [this] { return IsMeasurementEnding(); });
  ButtonPanel& panel = GetStandardPanel();
  panel.SetButton(9, nullptr, &g_TextsMenu.MainScreen, 1, 0);
  SetFocus();
}

BOOL ScreenModul::OnEraseBkgnd(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  dc->FillRect(&clip, &GetTheme().interfaceBrushes[Theme::kPageBackgroundBrush]);
  return TRUE;
}

bool ScreenModul::IsMeasurementEnding() { return engine_ != nullptr && engine_->IsEnding(); }

void ScreenModul::OnDestroy() {
  pm::MessageQueue::Current().EndInputHold(this);
  // The bar is a window inside the page, so it is deleted while the page's own window still
  // exists.
  progressBar_.reset();
  Screen::OnDestroy();
}

void ScreenModul::OnTimer(UINT_PTR id) {
  if (id != kPollTimer || engine_ == nullptr || !IsMeasRunning()) {
    Screen::OnTimer(id);
    return;
  }
  // The thread state is read under the engine's locks, which are released before OnMeasStopped
  // because that call can delete the engine. The timer is killed first, so that a further tick
  // cannot report the same end twice.
  engine_->LockAll();
  const bool alive = engine_->IsThreadAlive();
  engine_->UnlockAll();
  if (alive) return;
  KillTimer(kPollTimer);
  OnMeasStopped();
}

// ---- Measurement

// The octave graphs hide their peak holds while a page's engine measures.
void ScreenModul::SetEngine(std::unique_ptr<MeasEngine> engine) {
  // An engine still held is destroyed by this assignment. Passing null does not clear the running
  // flag; DeleteEngine does.
  engine_ = std::move(engine);
  if (engine_ != nullptr) CGraphOctave::SetMeasurementRunning(true);
}

// Only a page that had an engine clears the flag: a page without one (the modal stethoscope
// page over a measuring page) must not show peak holds under a running measurement.
void ScreenModul::DeleteEngine() {
  if (engine_ == nullptr) return;
  engine_.reset();
  CGraphOctave::SetMeasurementRunning(false);
}

// The buffer matters to kAddBuffer alone. Messages are passed only to kAddBuffer and
// kEndInitialisation, so a failed open or start adds none. The code and warnings from AddBuffer
// are dropped.
bool ScreenModul::RunEngineStep(EngineStep step, MeasEngine& engine, m7100::DataBuffer* buffer,
                                std::vector<CString>& messages) {
  switch (step) {
    case EngineStep::kOpen: return engine.Open(std::make_shared<InitConditions>());
    case EngineStep::kAddBuffer: {
      std::uint32_t code = 0;
      std::vector<CString> warnings;
      return engine.AddBuffer(buffer, &engine, code, messages, warnings);
    }
    case EngineStep::kEndInitialisation: return engine.EndInitialisation(messages, 0);
    case EngineStep::kStart: return engine.Start();
  }
  return false;
}

bool ScreenModul::StartDetectionEngine(SpeedDetectionSetup& setup, std::unique_ptr<MeasEngine>& engine,
                                       std::vector<CString>& messages) {
  // The engine is handed out through the parameter even if a later step fails, so the caller must
  // delete it. The first failing step ends the sequence. The engine gets pointers to the buffers
  // of setup, which must outlive it.
  engine = std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits});
  if (!RunEngineStep(EngineStep::kOpen, *engine, nullptr, messages)) return false;
  GetInstrument().SetSpeedMode(0);
  GetInstrument().SetTrigMode(0);
  for (m7100::DataBuffer* buffer : setup.GetDefinitions()) {
    if (!RunEngineStep(EngineStep::kAddBuffer, *engine, buffer, messages)) return false;
  }
  if (!RunEngineStep(EngineStep::kEndInitialisation, *engine, nullptr, messages)) return false;
  ChooseRecordPlayStart(false);
  return RunEngineStep(EngineStep::kStart, *engine, nullptr, messages);
}

// False means that no detection is needed and the values at hand will do. True means that a
// detection is running, that it failed to start, or that a needed value is missing.
bool ScreenModul::StartMeas(const MeasList& list, bool askSpeed, bool enterOnly, double givenSpeed) {
  Instrument& instrument = GetInstrument();
  instrument.SetBoardsMeasTime(0.0);
  instrument.SetBoardsMeasQuad(0.0, 0);
  detectedSpeed_.Clear();
  detectedLineFrequency_.Clear();

  auto setup = std::make_unique<SpeedDetectionSetup>();
  setup->Prepare(list, askSpeed, enterOnly, givenSpeed);
  // Nothing has to be measured, so the values are taken at once. A needed speed of 0 returns true;
  // a speed of 25 with no line frequency needed returns false.
  if (setup->GetDefinitions().empty()) {
    setup->GetSettings(detectedSpeed_, detectedLineFrequency_);
    OnMeasCleanup();
    setup.reset();
    return (detectedSpeed_.needed && detectedSpeed_.value <= 0.0) ||
           (detectedLineFrequency_.needed && detectedLineFrequency_.value <= 0.0);
  }

  std::unique_ptr<MeasEngine> engine;
  std::vector<CString> messages;
  if (!StartDetectionEngine(*setup, engine, messages)) {
    setup->ShowStartFailure(messages);
    engine.reset();
    return true;
  }
  SetTimer(kPollTimer, kPollMs, nullptr);
  // Set directly and not through SetEngine, so a detection does not raise the running flag of the
  // octave graphs.
  engine_ = std::move(engine);
  detection_ = std::move(setup);
  return true;
}

void ScreenModul::StopToEnd() {
  // Set only for a detection. StopMeas reads the flag and clears it, so it does not carry over to
  // the next one.
  if (detection_ != nullptr) detectionStoppedToEnd_ = true;
  StopMeasurement();
}

void ScreenModul::StopMeas() {
  if (detection_ == nullptr) return;
  // A detection stopped for the program's end: no box or entry of its values after the
  // request, no measurement started with them.
  const bool goOn = !detectionStoppedToEnd_;
  detectionStoppedToEnd_ = false;
  if (goOn) detection_->GetSettings(detectedSpeed_, detectedLineFrequency_);
  OnMeasCleanup();
  // Timer and engine go before the detection whose buffers the engine uses, and the page holds no
  // engine when OnRestart is called. The detected values remain, since they are members of the
  // page.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  engine_.reset();
  detection_.reset();
  const DetectedValue& line = detectedLineFrequency_;
  const DetectedValue& speed = detectedSpeed_;
  // A needed value passes if it was measured or is above 0. A speed that is needed, not measured
  // and left at 0 starts nothing; entered as 25, it lets the measurement start.
  if (goOn && (!line.needed || line.measured || line.value > 0.0) &&
      (!speed.needed || speed.measured || speed.value > 0.0)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Detection ended; the measurement starts with its values");
    OnRestart(true);
  }
}

bool ScreenModul::TogglePause() {
  if (engine_ == nullptr) return false;
  if (engine_->IsPaused()) {
    engine_->Resume();
  } else {
    engine_->Pause();
  }
  return false;
}

// ---- Progress notice and bar

bool ScreenModul::CloseMeasProgress() {
  MeasProgressUi* progress = MeasProgressUi::Get();
  // True only if a notice was open. CloseProgressAndStop relies on this to stop the measurement
  // together with its notice and otherwise leave it running.
  if (progress == nullptr || !progress->HasNotifyWnd()) return false;
  progress->CloseNotifyWnds();
  return true;
}

bool ScreenModul::CloseProgressAndStop() {
  if (!CloseMeasProgress()) return false;
  StopMeasurement();
  return true;
}

void ScreenModul::HideMeasProgress() {
  if (MeasProgressUi* progress = MeasProgressUi::Get()) progress->CloseNotifyWnds();
}

void ScreenModul::ShowMeasNotice(const CString& text) {
  if (MeasProgressUi* progress = MeasProgressUi::Get()) progress->ShowNotifyWnd(text);
}

bool ScreenModul::SetMeasProgressKeys() {
  MeasProgressUi* progress = MeasProgressUi::Get();
  if (progress == nullptr || !progress->HasNotifyWnd()) return false;
  if (!SoftKeyMode) {
    progress->SetMeasKeys();
    return true;
  }
  SoftKeyBar& bar = GetSoftKeyBar();
  bar.SetKey(0, &g_TextsButtons.Continue, true, nullptr, &ftContinue);
  bar.SetKey(1, &g_TextsButtons.StopMeas, true, nullptr, &ftStop);
  bar.SetKey(kKeyEnter, nullptr, true, nullptr, &ftContinue);
  bar.SetKey(kKeyEsc, nullptr, true, nullptr, &ftStop);
  // Together with the four keys above, this sets each key from 0 to 18 once, so none keeps a page
  // command while the notice waits for continue or stop.
  for (int key : {2, 3, 4, 5, 6, 7, 8, 9, 11, 14, 12, 13, 18, 17, 16}) bar.SetKey(key, nullptr, false, nullptr, nullptr);
  return true;
}

void ScreenModul::DeleteProgressBar() { progressBar_.reset(); }

bool ScreenModul::GetProgressBarRect(RECT& out) {
  CMyStatusBar& bar = GetInstrumentGlobals().interfaceStyle >= 2 ? StatusBarNew() : StatusBar();
  if (bar.GetSafeHwnd() == nullptr || bar.GetPaneCount() == 0) return false;
  RECT pane{};
  bar.GetPaneRect(bar.GetLastPaneIndex(), pane);
  CRect line(pane);
  // The pane is given in the status bar's coordinates, but the waiting bar is created in the page.
  bar.MapWindowPoints(this, &line);
  const int half = line.Width() / kProgressBarWidthShare / 2;
  const int centre = line.CenterPoint().x;
  out = RECT{centre - half, line.top + kProgressBarMargin, centre + half, line.bottom - kProgressBarMargin};
  return out.right > out.left && out.bottom > out.top;
}

void ScreenModul::CreateCountDown() {
  // The old bar goes first, so a missing status line or a failed Create leaves no bar at all,
  // which RefreshProgressBar accepts.
  DeleteProgressBar();
  RECT area{};
  if (!GetProgressBarRect(area)) return;
  // The count-down is on for a measurement that takes at least the "minimal meas count down global" seconds
  // (its engine chose the processor to count); a shorter one gets the plain bar.
  const bool countDown = GetMeasCountDown().IsValid();
  std::unique_ptr<ProgresBar> bar;
  if (countDown) {
    bar = std::make_unique<MeasCountDownWnd>();
  } else {
    bar = std::make_unique<ProgresBar>();
  }
  if (!bar->Create(this, area.left, area.top, area.right, area.bottom,
                   &GetTheme().interfaceBrushes[Theme::kProgressBrush])) {
    return;
  }
  progressBar_ = std::move(bar);
  progressStart_ = GetTickCount();
  if (auto* window = dynamic_cast<MeasCountDownWnd*>(progressBar_.get())) {
    window->Reset();
    MainLog.WriteLog(Logger::kDefaultLevel, L"Count-down shown: %s", window->GetText());
  } else {
    RefreshProgressBar();
    MainLog.WriteLog(Logger::kDefaultLevel, L"Waiting bar shown");
  }
}

void ScreenModul::RefreshProgressBar() {
  if (!progressBar_) return;
  if (auto* window = dynamic_cast<MeasCountDownWnd*>(progressBar_.get())) {
    window->OnTimer();
    return;
  }
  // Without the count-down the bar still shows that the page waits: the time since the start over the time a
  // result is expected to take, round after round.
  const double expected = GetMeasCountDown().GetExpectedSeconds();
  // The unsigned difference stays right when the tick counter wraps to 0 after about 49.7 days.
  // With 4 seconds expected and 5 elapsed, the remainder is 1 and the bar shows 25%.
  const double elapsed = static_cast<DWORD>(GetTickCount() - progressStart_) / 1000.0;
  const int percent = expected > 0.0 ? static_cast<int>(std::fmod(elapsed, expected) * 100.0 / expected) : 0;
  // An unchanged percentage is not drawn again; the test for empty text lets the first 0% through.
  if (percent == progressBar_->GetPos() && !progressBar_->GetText().IsEmpty()) return;
  CString text;
  text.Format(L"%d%%", percent);
  progressBar_->SetPos(percent, text);
}

// ---- Number entry keys

void ScreenModul::ShowKeyboardSwitcher() {
  // Keeps entering and leaving in pairs: a second layer set pushed here would stay behind, as
  // HideKeyboardSwitcher pops one. SoftKeyMode must be the same at both calls.
  if (numberKeys_) return;
  if (SoftKeyMode) {
    GetSoftKeyBar().PushLayerSet();
    GetSoftKeyBar().RebuildNumeric();
  } else {
    keyboardSwitcher_.Enter();
    GetKeyboardPanel().LoadDigitPage(1, false);
  }
  numberKeys_ = true;
}

void ScreenModul::HideKeyboardSwitcher() {
  if (!numberKeys_) return;
  if (SoftKeyMode) {
    GetSoftKeyBar().PopLayerSet();
  } else {
    keyboardSwitcher_.Restore();
  }
  numberKeys_ = false;
}

// ---- Record preview

void ScreenModul::PlaceRecPreview(const RECT& area, RECT& rest) {
  // Read before the old strip is closed, so that the new one comes up shown or hidden as that was.
  const bool wasShown = recPreview_ != nullptr && recPreview_->IsShown();
  CloseRecPreview();
  RecordPlayer* record = GetInstrument().GetOpenRecord();
  // Set before the record is looked for: without a record, or if the strip cannot be created, the
  // caller gets the full area. An empty area stands for the page's work area.
  rest = area.right <= area.left || area.bottom <= area.top ? GetWorkRect() : area;
  if (record == nullptr) return;
  const auto [strip, below] = SplitRectTop(rest, GetRecPreviewHeight());
  recPreview_ = std::make_unique<LayerWndRecPreview>();
  if (!recPreview_->Create(record, this, strip, 0)) {
    MainLog.WriteLog(0, L"ScreenModul: the record preview could not be created");
    recPreview_.reset();
    return;
  }
  recPreview_->Show(wasShown, true);
  rest = below;
}

void ScreenModul::ShowRecPreview(CWnd* window, const RECT& area) {
  if (window == nullptr) {
    CloseRecPreview();
    return;
  }
  RECT rest{};
  PlaceRecPreview(area, rest);
  window->MoveWindow(&rest, TRUE);
  window->Invalidate(TRUE);
}

void ScreenModul::ShowRecPreviewAndRefresh(CWndDoubleBuffer* window, const RECT& area) {
  ShowRecPreview(window, area);
  if (window != nullptr) window->Redraw();
}

void ScreenModul::CreateRecPreview(RECT& out, const RECT& area) { PlaceRecPreview(area, out); }

void ScreenModul::CloseRecPreview() {
  if (recPreview_ == nullptr) return;
  // The window is destroyed before the object is deleted, while the object can still handle its
  // last messages.
  recPreview_->DestroyWindow();
  recPreview_.reset();
}

void ScreenModul::RefreshRecPreview() {
  if (recPreview_ != nullptr) recPreview_->Refresh();
}

bool ScreenModul::IsRecPreviewShown() const { return recPreview_ != nullptr && recPreview_->IsShown(); }

// ---- Export

void ScreenModul::ExportItem(m7100::DataBuffer* item, const CString& namePrefix) {
  const std::wstring root = WaitForFlashDisc();
  // An empty root ends the export before a folder is made or a name is asked for.
  if (root.empty()) return;
  const std::wstring folder = JoinPath(root, L"KT9analyser");
  ExportBuffers(folder, ReplaceKT9WithPX6(g_TextsMessages.SavingToHWB), item, namePrefix);
}

void ScreenModul::ExportBuffers(const std::wstring& folder, const CString& title, m7100::DataBuffer* item,
                                const CString& namePrefix) {
  if (item == nullptr) return;
  try {
    // The folder is made before a name is proposed in it, and it stays if the name entry is then
    // cancelled.
    CreateDirOrThrow(CString(folder.c_str()), true);
  } catch (const utils::UtilsError& error) {
    error.Show();
    return;
  }
  CString name = MakeNumberedName(CString(folder.c_str()), namePrefix);
  // Repeats until a name is both valid and free, or the entry is cancelled. A refused name is
  // offered again for editing, because name already holds it.
  for (;;) {
    CTextEditDlg dialog = CTextEditDlg::NameEntry(g_TextsMessages.EnterNewName, name, kMaxExportName, kFileNameExcluded);
    if (dialog.DoModal() != MyDialog::kOk) return;
    name = dialog.GetText();
    if (!IsValidFileName(name.GetString())) {
      ShowMessage(CString(), g_TextsMessages.InvalidName);
      continue;
    }
    CString path;
    JoinPathTo(folder.c_str(), name, path);
    // What a killed export left under the name, still marked, is replaced by the export.
    if (IsNameTaken(path.GetString())) {
      ShowMessage(CString(), GetRetText(kResultItemExists));
      continue;
    }
    break;
  }
  const CodedText description = MakeCodePageText(FormatMeasDescriptionOf(item->GetMeasDef(), true));
  // This renames the item itself, once the name entry can no longer be cancelled. The item keeps
  // the description even if the export then fails.
  item->SetItemName(description.text.c_str(), description.codePage);
  // Declared before the dialog that gets its address, so it is destroyed after the dialog.
  AnalyzerBufExporter job;
  job.SetJob(folder, name.GetString(), item);
  ProcessorsDlg dialog;
  dialog.SetProcessor(title, &job);
  dialog.DoModal();
}
