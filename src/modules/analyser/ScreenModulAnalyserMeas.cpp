// The analyser page's measurement cycle: from the start key to the stored results.

#include <memory>
#include <vector>

#include "boards/Instrument.h"
#include "boards/RecordPlaylist.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendTimer.h"
#include "engine/DataProcessorRecord.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "files/ProjectItem.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/ManualValueEntry.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "texts/SettingStatusTexts.h"

namespace {

// Always Continue to the overwrite question holds for the program's run.
bool alwaysContinue = false;

bool IsImageType(const MeasDef& def) { return def.type == 30 || def.type == 31; }

// Hand-entered values and pictures are taken by the page, not acquired by the engine.
bool IsAcquired(const MeasDef& def) { return !def.IsManualEntry() && !IsImageType(def); }

// Shows the box; true unless the user cancelled it.
bool ShowStatusBox(const CString& text) {
  CMsgDlg box(text, CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
  return MyDialog::DoModal(box) != CMsgDlg::kCancel;
}

}  // namespace

// The flag belongs to the source file and not to an object, so this takes the answer back for
// every instance of the page.
void ScreenModulAnalyser::ResetAlwaysContinue() { alwaysContinue = false; }

bool ScreenModulAnalyser::AskOverwrite() {
  // The question appears only if the set holds data and Always Continue has not been chosen
  // before.
  if (alwaysContinue || !core_.ActualSetHasData()) return true;
  const CString& text =
      core_.IsSingleMeasurementSet() ? g_TextsMessages.MeasContainsData : g_TextsMessages.MeasPlaceContainsData;
  CMsgDlg box(text, CMsgDlg::kContinue | CMsgDlg::kStopMeas | CMsgDlg::kAlwaysContinue, 0, CString());
  const int answer = MyDialog::DoModal(box);
  // Only Stop Meas refuses; any other answer lets the measurement go on.
  if (answer == CMsgDlg::kStopMeas) return false;
  if (answer == CMsgDlg::kAlwaysContinue) alwaysContinue = true;
  return true;
}

void ScreenModulAnalyser::EnterManualValues(bool& allManual) {
  // Starts as true and is cleared by the first buffer the engine has to acquire. Two manual values
  // and a picture leave it true, and so does an empty set. An acquired buffer clears it even if it
  // is left out, because that test comes later.
  allManual = true;
  // With a graph window only the marked graphs count; without one, the whole actual set.
  if (graphWnd_) {
    EnterMarkedGraphValues(allManual);
    return;
  }
  std::vector<m7100::DataBuffer*> buffers;
  core_.GetActualBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    const MeasDef& def = buffer->GetMeasDef();
    if (IsAcquired(def)) allManual = false;
    if (!def.IsManualEntry() || IsLeftOut(*buffer)) continue;
    EnterManualValue(ItemName(buffer->GetItem()), *buffer);
  }
}

// In the graph view the graph asked for stands selected and the label names its number, so
// that the user sees which graph the value goes to (names need not differ).
void ScreenModulAnalyser::EnterMarkedGraphValues(bool& allManual) {
  std::vector<CGraph*> marked;
  graphWnd_->CollectMarkedGraphs(marked);
  struct Asked {
    m7100::DataBuffer* buffer;
    UINT graphId;
    CString label;
  };
  // Ids and labels are collected before the first dialog, so the loop below needs no CGraph
  // pointer while values are being entered.
  std::vector<Asked> asked;
  for (CGraph* graph : marked) {
    m7100::DataBuffer* buffer = graph->GetBuffer();
    if (IsAcquired(buffer->GetMeasDef())) allManual = false;
    if (!buffer->GetMeasDef().IsManualEntry() || IsLeftOut(*buffer)) continue;
    CString label;
    // The graph index counts from 0, so index 2 is shown as 3.
    label.Format(L"%s (%s%d)", ItemName(buffer->GetItem()), g_TextsAnalyzer.Graph, graph->GetGraphIndex() + 1);
    asked.push_back({buffer, static_cast<UINT>(graph->GetDlgCtrlID()), label});
  }
  for (const Asked& one : asked) {
    // The window may be gone after an entry, so it is tested before each question and again before
    // the graph is selected anew.
    if (!graphWnd_) return;
    graphWnd_->SelectGraphById(one.graphId);
    EnterManualValue(one.label, *one.buffer);
    if (graphWnd_) graphWnd_->SelectGraphById(one.graphId);
  }
}

// Runs the whole start in one pass. A restart skips the checks, questions, reset and speed
// detection, because they were done at the first start. Failures do not return early but clear ok,
// so that they reach OnMeasFinished at the end, which cleans up.
void ScreenModulAnalyser::OnRestart(bool restart) {
  if (IsMeasuring()) return;
  if (CheckBattery(true)) return;  // "Battery Low": Stop Meas
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  std::vector<CString> errors;
  bool saveAfterwards = false;
  bool ok = restart || (CheckMeasHardware() && CheckSetLoaded());
  // Recording measurements store their records in the open project.
  SetCurrentRecordsFolder(core_.GetProjectFolder().str());
  if (ok && !restart) {
    // The overwrite question belongs to routes only, whereas AskSave is called in every mode; a
    // refusal of either ends the start.
    if (mode_.IsRoute() && !AskOverwrite()) ok = false;
    if (ok && !AskSave(1)) ok = false;
    if (ok) {
      // The order matters: this answer sets emptyOnly_, which IsLeftOut uses in the steps that
      // follow. The reset must come before the manual entry, or it would wipe the values just
      // typed in.
      AskMeasureAllOrEmpty();
      ResetChosenBuffers();
      bool allManual = false;
      EnterManualValues(allManual);
      // With nothing to acquire no engine is created. Clearing ok leads straight to the end, where
      // a modified set is passed on to be saved.
      if (allManual) {
        saveAfterwards = true;
        ok = false;
      } else {
        // The detected speed of an earlier run is dropped before the setting is read, so that it
        // does not count as the setting for this one.
        core_.ClearDetectedSpeed();
        bool fromPoint = false;
        const double speed = core_.GetSpeedSetting(fromPoint);
        std::vector<m7100::DataBuffer*> buffers;
        core_.GetActualBuffers(buffers);
        std::vector<m7100::DataBuffer*> chosen;
        for (m7100::DataBuffer* buffer : buffers) {
          if (!IsLeftOut(*buffer)) chosen.push_back(buffer);
        }
        // True means that a preceding run has been started, which later restarts the measurement
        // through this method, so nothing may be cleaned up here. On false the measurement starts
        // directly.
        if (StartMeas(chosen, core_.IsRunupSet(), core_.IsRunupSet() && core_.GetSetKind() == 2, speed)) return;
      }
    }
  }
  if (ok) {
    SetEngine(std::make_unique<MeasEngine>(
        ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
    if (!OpenEngine()) {
      errors.push_back(L"Engine not opened");
      ShowMessageLines(g_TextsMessages.Error, errors);
      ok = false;
    }
  }
  bool fromTrigger = false;
  // Read again, because a restart skips the block above and a detection may have supplied a speed
  // since then.
  const double speed = core_.GetSpeedSetting(fromTrigger);
  GetInstrument().SetBoardsMeasQuad(speed, fromTrigger ? 1 : 0);
  GetInstrument().SetBoardsMeasTime(GetDetectedLineFrequency().value);
  PrepareInstrument();
  // The order of the chain matters: ok comes first because adding buffers needs the opened engine,
  // and the first step that fails stops the rest.
  const bool buffersAdded = ok && WarnTachoSpeed() != 0 &&
                            (graphWnd_ ? AddGraphBuffersToEngine() : AddSetBuffersToEngine()) && PrepareTxtExport();
  if (buffersAdded) {
    MeasEngine& engine = *GetEngine();
    // Adding can succeed without giving the engine work, for example when every buffer was entered
    // by hand or left out.
    if (!engine.HasWork()) {
      ShowMessage(g_TextsMessages.NoMeasurableGraph, CString());
    } else {
      // Cleared only now, after the speed setting has been read and handed to the boards.
      core_.ClearDetectedSpeed();
      errors.clear();
      if (!engine.EndInitialisation(errors, 0)) {
        ShowMessageLines(g_TextsMessages.Error, errors);
      } else {
        if (const MeasPlaceSetup* setup = GetInstrument().GetMeasSettings(0)) core_.UpdatePointSetup(*setup);
        ChooseRecordPlayStart(restart);
        // Run-up sets and continuously measured points store while they measure.
        const ProjectItem* point = core_.GetSetPointItem();
        if (mode_.IsRunup() || (point != nullptr && point->node.measPlace.routeTriggerMode == 1)) {
          const RunupGlobals& runup = GetRunupGlobals();
          // Set up before the engine starts, because OnTimer asks this timer when to begin a new
          // stretch of storing; OnMeasFinished switches it off again.
          TrendTimer::Global().Setup(true, runup.GetMaxFileBytes(), static_cast<std::int64_t>(runup.GetDuration()),
                                     true);
        }
        MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, mode_.IsRunup());
        CreateCountDown();
        // After a successful start this method is done and the poll timer carries the cycle on. A
        // failed start falls through to OnMeasFinished, which removes the progress display and the
        // engine.
        if (engine.Start()) {
          if (progress != nullptr) progress->SetScreen(this, false);
          SetTimer(kPollTimer, kPollMs, nullptr);
          UpdateSoftKeys();
          return;
        }
        ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not started")});
      }
    }
  }
  // Saving is requested only for a set of purely manual values that was really changed; after a
  // refused or failed start nothing is saved.
  OnMeasFinished(saveAfterwards && core_.ActualSetModified());
}

bool ScreenModulAnalyser::HoldsData(const m7100::DataBuffer& buffer) const {
  // Values measured now, or stored in the project by an earlier measurement.
  return buffer.HasData() || core_.SubtreeHasData(buffer.GetItem().id, false);
}

bool ScreenModulAnalyser::IsLeftOut(const m7100::DataBuffer& buffer) const {
  // Evaluated anew on each call, so the answer can change within one cycle: an empty buffer is not
  // left out, but once it has received a value it is.
  return emptyOnly_ && HoldsData(buffer);
}

void ScreenModulAnalyser::AskMeasureAllOrEmpty() {
  // Reset first, so that the answer from an earlier start does not leak into this one; each early
  // return below then means "measure all".
  emptyOnly_ = false;
  if (!graphWnd_) return;
  std::vector<CGraph*> marked;
  graphWnd_->CollectMarkedGraphs(marked);
  graphWnd_->ApplyTrendSpan();
  if (!mode_.IsRoute()) return;
  bool filled = false;
  bool empty = false;
  // The conditional picks which of the two flags is set. With graphs holding data, data and
  // nothing, filled is set by the first and empty by the third, so the question is asked; if all
  // are alike there is nothing to choose.
  for (const CGraph* graph : marked) {
    (HoldsData(*graph->GetBuffer()) ? filled : empty) = true;
    if (filled && empty) break;
  }
  if (!filled || !empty) return;
  CMsgDlg box(g_TextsMessages.MeasureAllEmptyQuestion, CMsgDlg::kMeasureAll | CMsgDlg::kMeasureEmpty, 0, CString());
  // Any answer other than "measure empty" measures everything.
  emptyOnly_ = MyDialog::DoModal(box) == CMsgDlg::kMeasureEmpty;
}

void ScreenModulAnalyser::ResetChosenBuffers() {
  std::vector<m7100::DataBuffer*> buffers;
  core_.GetActualBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    // Buffers left out keep their data, which is why emptyOnly_ must be settled before this call.
    if (!IsLeftOut(*buffer)) buffer->Reset();
  }
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

bool ScreenModulAnalyser::AddSetBuffersToEngine() {
  std::vector<m7100::DataBuffer*> buffers;
  core_.GetActualBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    if (!IsAcquired(buffer->GetMeasDef()) || IsLeftOut(*buffer)) continue;
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    // The result code is not used here; only the graph version turns it into a status text.
    const bool added = AddBufferToEngine(buffer, code, errors, warnings);
    if (added && warnings.empty()) continue;
    CString caption;
    caption.Format(L"%s (%s)", added ? g_TextsMessages.Warning : g_TextsMessages.Error, ItemName(buffer->GetItem()));
    // If the user runs on, a buffer that could not be added is simply missing from the
    // measurement. An empty set returns true as well and is caught by the HasWork test in
    // OnRestart.
    if (!AskRunOn(caption, added ? warnings : errors)) return false;
  }
  return true;
}

bool ScreenModulAnalyser::AddBufferToEngine(m7100::DataBuffer* buffer, std::uint32_t& code,
                                            std::vector<CString>& errors, std::vector<CString>& warnings) {
  MeasEngine& engine = *GetEngine();
  return engine.AddBuffer(buffer, &engine, code, errors, warnings);
}

bool ScreenModulAnalyser::OpenEngine() {
  // Created anew for each opening and shared with the engine, so the conditions may outlive this
  // call.
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = core_.GetProjectName();
  return GetEngine()->Open(conditions);
}

bool ScreenModulAnalyser::AddGraphBuffersToEngine() {
  std::vector<CGraph*> marked;
  // Needs a graph window; OnRestart chooses AddSetBuffersToEngine when there is none.
  graphWnd_->CollectMarkedGraphs(marked);
  graphWnd_->ApplyTrendSpan();
  // Unlike the set version, nothing to add counts as a failure here and ends the start.
  if (marked.empty()) return false;
  // Decides which error code is passed over without a question: 0 with fewer than two board
  // records, 3 with more. Code 3 on a single board still asks the user.
  const bool oneBoard = GetInstrument().GetBoardRecordCount() < 2;
  for (CGraph* graph : marked) {
    m7100::DataBuffer* buffer = graph->GetBuffer();
    if (!IsAcquired(buffer->GetMeasDef()) || IsLeftOut(*buffer)) continue;
    // Removes the error text of an earlier attempt, so that a graph that can be added now no
    // longer shows it.
    graph->SetStatusText(CString());
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    const bool added = AddBufferToEngine(buffer, code, errors, warnings);
    if (added && warnings.empty()) continue;
    if (!added) {
      graph->SetStatusText(FormatBufferErrorText(static_cast<int>(code)));
      graph->Rebuild();
      // Channels the boards do not have: the graph says so, the others measure.
      if ((oneBoard && code == 0) || (!oneBoard && code == 3)) continue;
      // Only a graph that failed is selected, to show the user which one the question is about; a
      // warning leaves the selection alone.
      graphWnd_->SelectGraphById(static_cast<UINT>(graph->GetDlgCtrlID()));
    }
    CString caption;
    caption.Format(L"%s (%s %d)", added ? g_TextsMessages.Warning : g_TextsMessages.Error, g_TextsAnalyzer.Graph,
                   graph->GetGraphIndex() + 1);
    if (!AskRunOn(caption, added ? warnings : errors)) return false;
  }
  return true;
}

void ScreenModulAnalyser::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  // The reset comes before the trigger and speed modes, so that it cannot undo them.
  instrument.ResetBoards();
  if (mode_.IsRoute()) {
    const ProjectItem* point = core_.GetSetPointItem();
    // A route without a set point gets trigger mode 0, the same as a point whose own mode is 0.
    instrument.SetTrigMode(point != nullptr && point->node.measPlace.routeTriggerMode != 0 ? 1 : 0);
  } else if (mode_.IsRunup()) {
    instrument.ApplyTrigModes();
  } else {
    instrument.ApplyTrigEnabled();
  }
  // Stands outside the chain above, so it adds to whichever trigger choice was made.
  if (mode_.IsOctave()) instrument.SetSpeedMode(0);
}

void ScreenModulAnalyser::OnMeasCleanup() {
  const DetectedValue& speed = GetDetectedSpeed();
  // If no detection was needed, the stored speeds stay as they are.
  if (!speed.needed) return;
  const bool runup = core_.IsRunupSet();
  // A detection without a usable result clears the stored speed instead of leaving an old one.
  // Run-up sets keep their speed apart from the others, so the matching pair of calls is chosen.
  if (speed.value <= 0.0) {
    runup ? core_.ClearRunupDetectedSpeed() : core_.ClearDetectedSpeed();
  } else {
    runup ? core_.SetRunupDetectedSpeed(speed.value) : core_.SetDetectedSpeed(speed.value);
  }
}

void ScreenModulAnalyser::OnTimer(UINT_PTR id) {
  // While the preceding speed detection runs, the poll timer belongs to the base class; the code
  // below serves the main measurement only.
  if (id != kPollTimer || IsMeasRunning()) {
    ScreenModul::OnTimer(id);
    return;
  }
  MeasEngine* engine = GetEngine();
  TrendTimer& trend = TrendTimer::Global();
  // When a point is due, storing is stopped and started again with the engine locked, so that the
  // engine cannot work on the data between the two calls. The write count is reset under the same
  // lock.
  if (engine != nullptr && trend.IsEnabled() && trend.IsPointDue()) {
    engine->LockAll();
    core_.StopContinuousSaving();
    core_.StartContinuousSaving(mode_.IsRunup());
    trend.ResetWriteCount();
    engine->UnlockAll();
  }
  if (graphWnd_) graphWnd_->UpdateShownGraphs();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // Only asks the engine to stop; the end is noticed below, on this tick or a later one, once
    // its thread is gone.
    if (progress->IsStopRequested() && engine != nullptr) engine->Stop(0, true);
  }
  RefreshProgressBar();
  if (engine != nullptr && !engine->IsThreadAlive()) {
    // The timer is stopped first, because finishing can open message boxes, whose message loop
    // would deliver further ticks into this method. The local engine pointer is no longer valid
    // after OnMeasStopped, which deletes the engine.
    KillTimer(kPollTimer);
    OnMeasStopped();
  }
}

void ScreenModulAnalyser::StopMeasurement() {
  // Merely requests the stop; results are handled by OnTimer when the engine's thread has ended.
  if (!IsMeasuring()) return;
  if (IsMeasRunning()) {
    GetEngine()->Stop(0, true);
  } else if (RecordPlaylist* playlist = GetCurrentPlaylist()) {
    // A multirecord run ends after the record that is measured now, which is saved.
    playlist->Stop();
    // The playlist is stopped first, so that it is already marked when the engine ends and
    // OnMeasFinished asks for the next record.
    GetEngine()->Stop(0, true);
  } else {
    GetEngine()->Stop(1, true);
  }
}

void ScreenModulAnalyser::OnMeasStopped() {
  OnMeasFinished(true);
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

void ScreenModulAnalyser::OnMeasFinished(bool save) {
  UpdateWindow();
  DeleteProgressBar();
  if (MeasProgressUi::Get() != nullptr) {
    MeasProgressUi::Get()->End();
    MeasProgressUi::Destroy();
  }
  KillTimer(kPollTimer);
  // Must come before the engine is deleted below: only the detection is over, and the measurement
  // itself is still to start.
  if (IsMeasRunning()) {
    // The speed detection ends with its own engine and restarts the measurement.
    StopMeas();
    UpdateSoftKeys();
    UpdateHeader();
    return;
  }
  // The engine is closed and deleted first, so nothing more is acquired when continuous saving and
  // the trend timer are switched off.
  if (MeasEngine* engine = GetEngine()) engine->Close();
  DeleteEngine();
  core_.StopContinuousSaving();
  TrendTimer::Global().Setup(false, 0, 0, false);
  if (graphWnd_) graphWnd_->RebuildAll(true);
  if (RecordPlaylist* playlist = GetCurrentPlaylist()) {
    // Records of a playlist are saved whatever the save argument says.
    SaveResults();
    if (playlist->Next()) {
      ResizeGraph2();
      // Starts the next record from within this method. If that start fails, OnRestart calls
      // OnMeasFinished again, nested in this call.
      OnRestart(true);
    } else {
      ShowMessage(L"Multirecord done", CString());
    }
    UpdateSoftKeys();
    UpdateHeader();
    return;
  }
  bool keepSet = false;
  const bool routeSave = GetInstrumentGlobals().routeSave;
  // Automatic saving needs all three: a wish to save, a route, and the "route save" setting.
  if (save && mode_.IsRoute() && routeSave) {
    CheckRecordStatusAndSave();
    keepSet = core_.ActualSetModified();  // a failed or skipped save keeps the values
  }
  MySelectDlg* items = ShownList(kItemList);
  // Only the item list is handled here; in the graph view the set stays open with its new values.
  if (items != nullptr && !keepSet) {
    // Without "route save" the values are not thrown away unasked.
    const bool closeSet = routeSave || !mode_.IsSavingMode() || core_.AskSaveActualSet(true);
    if (closeSet) {
      // The id is read before the set is closed and the list built anew, and the old list pointer
      // is not used after that.
      const UINT current = items->GetCurItemId();
      core_.CloseActualSet();
      ShowItemList();
      if (MySelectDlg* list = ShownList(kItemList)) {
        // After a measurement the selection moves on to the next item; after an aborted start it
        // returns to the same one. The cast gives both branches the type void.
        save ? list->SelectNextAfterId(current) : static_cast<void>(list->SelectById(current));
      }
    }
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulAnalyser::CheckRecordStatusAndSave() {
  std::uint32_t all = 0;
  bool anySpeed = false;
  std::vector<m7100::DataBuffer*> buffers;
  core_.GetActualBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    // Only data from this measurement counts, so the status of older records raises no message.
    if (!buffer->HasData() || !buffer->IsNewData()) continue;
    const MeasHeader& header = buffer->GetLiveHeader();
    all |= header.status;
    // Separates "too slow" from "no speed at all". Two low-speed records with speeds 0 and 12 give
    // the low-speed text; with 0 and 0 the text says there is no speed.
    if (m7100::IsLowSpeed(header.status) && header.speed > 0.0) anySpeed = true;
  }
  std::vector<CString> texts;
  if ((all & m7100::kStatusStreamError) != 0) texts.push_back(g_TextsError.Stream);
  if (m7100::HasOverload(all)) texts.push_back(g_TextsError.Overload);
  // Low speed wins over high speed, so at most one speed message appears even if different records
  // report both.
  if (m7100::IsLowSpeed(all)) {
    texts.push_back(anySpeed ? g_TextsError.LoSpeed : g_TextsError.NoSpeed);
  } else if (m7100::IsHighSpeed(all)) {
    texts.push_back(g_TextsError.HiSpeed);
  }
  for (const CString& text : texts) {
    if (!ShowStatusBox(text)) return;  // Cancel: this save is skipped, the values stay
  }
  SaveResults();
}

bool ScreenModulAnalyser::SaveResults() {
  // An unchanged set counts as saved, so callers need not test for it.
  if (!core_.ActualSetModified()) return true;
  BusyNotifier busy(g_TextsMessages.Saving, false, true, 0, 100);
  // Blocks the thread for half a second with the notice up, so that the notice does not merely
  // flash by on a quick save.
  Sleep(500);
  const bool saved = core_.SaveActualSet();
  if (!saved) {
    // The notice is closed before the message box opens, so that the two do not stand on the
    // screen together.
    busy.Close();
    CMsgDlg box(GetRetText(m7100::Write), CMsgDlg::kOk | CMsgDlg::kCancel, 0, CString());
    // The answer is not used: both buttons lead to the result false, and OnMeasFinished keeps the
    // set open as long as it is still modified.
    MyDialog::DoModal(box);
  } else if (mode_.IsRoute() && GetInstrumentGlobals().routeForward && graphWnd_ && core_.IsMultiPoint() &&
             core_.AllMeasured() && !core_.ActualSetModified()) {
    busy.Close();
    // With route forwarding on, a multi-point set in the graph view that is fully measured and
    // saved is left as if the user had pressed the stop key.
    OnStopKey();
  }
  // Reached on every path that opened the notice, including those that have already closed it.
  busy.CloseAndFlush();
  return saved;
}
