// The measurement road of a project module page: from the start key through the engine's
// set-up with the window's buffers to the end the poll timer sees.

#include <memory>
#include <vector>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/Project2Wnd.h"
#include "shell/ScreenModulProject2.h"

namespace {

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

}  // namespace

void ScreenModulProject2::StartMeasurement() {
  // Until the engine is set, each refusal just returns, as there is nothing to take down yet.
  if (IsMeasuring() || !projectWnd_) return;
  if (CheckBattery(true) || !CheckMeasHardware()) return;
  if (!projectWnd_->PrepareMeasurement()) return;
  UpdateHeader();
  Log(L"Starting meas");
  GetInstrument().ResetBoardStates();
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  // A failed start goes through the same clean-up as a finished measurement, so
  // RunMeasurementStart can return false at any step without undoing anything itself.
  if (!RunMeasurementStart()) OnMeasStopped();
}

bool ScreenModulProject2::RunMeasurementStart() {
  MeasEngine& engine = *GetEngine();
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = GetTitle();
  if (!engine.Open(conditions)) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    return false;
  }
  PrepareInstrument();
  // Comes after PrepareInstrument so that the project's own settings are applied last and are not
  // overwritten.
  projectWnd_->ConfigureInstrument();
  if (WarnTachoSpeed() == 0 || !AddWindowBuffers()) return false;
  // The user may have chosen to run on past buffers that were refused, or the window may have
  // given none, so the engine can reach this point with nothing to measure.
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
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), false, false);
  if (!engine.Start()) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not started")});
    return false;
  }
  // The display is tied to this page only once the engine runs; if Start fails, OnMeasStopped ends
  // and destroys it.
  if (progress != nullptr) progress->SetScreen(this, false);
  UpdateSoftKeys();
  return true;
}

// Hands the window's buffers to the engine one at a time. A refused buffer brings up its errors,
// an accepted one its warnings, and the user decides each time whether to go on. Going on after an
// error leaves that buffer out; declining ends the whole start.
bool ScreenModulProject2::AddWindowBuffers() {
  MeasEngine& engine = *GetEngine();
  std::vector<m7100::DataBuffer*> buffers;
  projectWnd_->GetMeasurementBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    const bool added = engine.AddBuffer(buffer, &engine, code, errors, warnings);
    if (added && warnings.empty()) continue;
    if (!AskRunOn(added ? g_TextsMessages.Warning : g_TextsMessages.Error, added ? warnings : errors)) return false;
  }
  return true;
}

void ScreenModulProject2::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  // Window and preview are refreshed before the end is looked for, so data from the last stretch
  // is still drawn on the tick that finds the engine finished.
  if (projectWnd_) projectWnd_->OnTimerUpdate();
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  MeasProgressUi* progress = MeasProgressUi::Get();
  // The progress display is shared, so it is driven only when it shows in this page's status bar.
  if (progress != nullptr && progress->ShowsIn(&StatusBar())) {
    progress->OnTimer();
    if (progress->IsStopRequested() && GetEngine() != nullptr) GetEngine()->Stop(0, true);
  }
  MeasEngine* engine = GetEngine();
  if (engine == nullptr || engine->IsThreadAlive()) return;
  // Stopped before the clean-up, so no further tick polls an engine that is being taken down.
  KillTimer(kPollTimer);
  OnMeasStopped();
}

void ScreenModulProject2::StopMeasurement() {
  // Only asks the engine to stop. The clean-up follows in OnTimer once the engine's thread has
  // ended.
  if (IsMeasuring()) GetEngine()->Stop(0, true);
}

// Ends a measurement that ran out, was stopped or never got going, so each part is tested for
// null. The engine is closed before it is deleted, and the window, keys and header are updated
// after that, so they show the idle state.
void ScreenModulProject2::OnMeasStopped() {
  if (LayerWndRecPreview* preview = GetRecPreview()) preview->Redraw();
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    progress->End();
    MeasProgressUi::Destroy();
  }
  if (MeasEngine* engine = GetEngine()) {
    engine->Close();
    DeleteEngine();
  }
  if (projectWnd_) projectWnd_->OnMeasurementStopped();
  UpdateSoftKeys();
  UpdateHeader();
  Log(L"Meas stopped");
}
