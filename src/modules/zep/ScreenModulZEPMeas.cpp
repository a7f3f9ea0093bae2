// The ZEP page's measuring half: one block for the selected direction, measured live into the
// binder's buffer, stored into the project (optionally turned by 180 degrees), and the stored
// block of a direction shown when the user moves to it.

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
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/zep/ScreenModulZEP.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ChannelTexts.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "zepview/ZepWindow.h"

namespace {

// Puts the stored value before the current one, so the user reads a change from left to right. A
// line has the form "channel: phrase (stored - current)".
CString SensorLine(int channel, const CString& phrase, const CString& stored, const CString& current) {
  CString line;
  line.Format(L"%s: %s (%s - %s)", FormatAcChannelByIndex(channel).GetString(), phrase.GetString(),
              stored.GetString(), current.GetString());
  return line;
}

CString OnOffText(BYTE icp) {
  const bool on = icp != 0;
  return FormatOnOff4(&on);
}

}  // namespace

// SaveRecord relies on this test for the binder and the buffer being there and dereferences both
// without asking again. A block counts only when it holds data and is marked unsaved, so the mark
// on an empty buffer offers nothing to store.
bool ScreenModulZEP::HasUnsavedData() const {
  if (!binder_) return false;
  const m7100::DataBuffer* buffer = binder_->GetBuffer();
  return buffer != nullptr && buffer->HasData() && buffer->IsUnsaved();
}

// Runs after the engine was opened, whether that worked or not, and also when the checks before a
// start failed, so the boards are reset on each of these paths.
void ScreenModulZEP::PrepareInstrument() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoards();
  instrument.SetTrigMode(0);
}

// ---- Starting

bool ScreenModulZEP::CheckSensors() {
  // Compares the sensors stored in the project with those the instrument has now. A changed unit
  // forbids the measurement, while a changed sensitivity or ICP setting only asks the user.
  if (!binder_ || binder_->GetBuffer() == nullptr) return false;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  const MeasDef& def = binder_->GetBuffer()->GetMeasDef();
  const std::vector<AcSensor>& stored = project_.GetChannels();
  for (unsigned i = 0; i < stored.size(); ++i) {
    // The project's channels and those of the measurement definition are matched by position; the
    // channel number found there then picks the instrument's sensor. Positions without a
    // counterpart on either side are skipped, not reported.
    const std::uint8_t* channel = def.GetChannelPtrByIndexConst(i);
    if (channel == nullptr) continue;
    const AcSensor* current = GetInstrument().GetAcSensor(*channel);
    if (current == nullptr) continue;
    const AcSensor& block = stored[i];
    if (!(block.unit == current->unit)) {
      errors.push_back(SensorLine(*channel, g_TextsCommon.UnitChanged, FormatUnit(&block.unit),
                                  FormatUnit(&current->unit)));
    }
    if (block.sensitivity != current->sensitivity) {
      warnings.push_back(SensorLine(*channel, g_TextsCommon.SenssitivityChaged, FormatFloat5(&block.sensitivity),
                                    FormatFloat5(&current->sensitivity)));
    }
    if (block.icp != current->icp) {
      warnings.push_back(SensorLine(*channel, g_TextsCommon.IcpChanged, OnOffText(block.icp), OnOffText(current->icp)));
    }
  }
  // Errors end the check here, so warnings gathered in the same pass are not shown beside them.
  if (!errors.empty()) {
    CMsgDlg box(g_TextsMessages.Error, CMsgDlg::kStopMeas, 0, CString());
    box.SetTextLines(errors);
    MyDialog::DoModal(box);
    return false;
  }
  if (!warnings.empty()) {
    CMsgDlg box(g_TextsMessages.Warning, CMsgDlg::kRunMeas | CMsgDlg::kStopMeas, 0, CString());
    box.SetTextLines(warnings);
    if (MyDialog::DoModal(box) == CMsgDlg::kStopMeas) return false;
  }
  return true;
}

void ScreenModulZEP::StartMeasurement() {
  if (IsMeasuring() || !binder_ || binder_->GetBuffer() == nullptr) return;
  // A true result ends the start before any board state is reset or an engine is made.
  if (CheckBattery(true)) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  GetInstrument().ResetBoardStates();
  UpdateHeader();
  bool started = false;
  // An exception leaves started false, so a start that broke off halfway takes the same way out as
  // a refused one: OnMeasStopped releases whatever engine had been set up.
  try {
    const bool checked = CheckSensors() && CheckMeasHardware();
    // RunEngine resets the boards itself; when a check fails it is not called, so the comma
    // expression does the reset and then yields false.
    started = checked ? RunEngine() : (PrepareInstrument(), false);
  } catch (...) {
    ShowError();
  }
  SelectCurrentPoint(modelView_ ? modelView_->GetSelectedPoint() : 0);
  // Has to be noted before StopAnimation below, because OnMeasStopped decides from it whether the
  // animation is started again.
  animationWasRunning_ = IsAnimating();
  if (started) {
    StopAnimation();
    if (graphWnd_) graphWnd_->RebuildAll(false);  // waits for the first values
    UpdateSoftKeys();
  } else {
    OnMeasStopped();
  }
}

// Sets up the engine in a fixed order: open, add the binder's buffer, end the initialisation,
// start. A false return leaves the engine in place, and the caller must go on to OnMeasStopped to
// have it closed and deleted.
bool ScreenModulZEP::RunEngine() {
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = GetProjectName();
  const bool opened = engine.Open(conditions);
  // Stands before the test of the result, so the boards are reset even if the engine did not open.
  PrepareInstrument();
  if (!opened) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
    return false;
  }
  std::uint32_t code = 0;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  if (!engine.AddBuffer(binder_->GetBuffer(), &engine, code, errors, warnings)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  // AddBuffer may have put texts here although it succeeded; they must not appear as errors of the
  // next step.
  errors.clear();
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
  if (progress != nullptr) progress->SetScreen(this, true);
  // Polling begins only once the engine has started, so no tick can take an engine still being set
  // up for a finished one.
  SetTimer(kPollTimer, kPollMs, nullptr);
  StatusBar().SetPaneText(CString(), 1, CMyStatusBar::kMainText);
  return true;
}

// ---- While measuring

void ScreenModulZEP::OnTimer(UINT_PTR id) {
  // While this holds, the tick belongs to the base class and none of the polling below is done.
  if (IsMeasRunning()) {
    ScreenModul::OnTimer(id);
    return;
  }
  if (graphWnd_) graphWnd_->UpdateShownGraphs();
  MeasEngine* engine = GetEngine();
  // Values that came from the engine are a block the user has not stored yet.
  if (engine != nullptr && binder_ && binder_->GetBuffer() != nullptr) binder_->GetBuffer()->MarkUnsaved();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    // This only passes the request on. The clean-up waits until the thread is seen to have ended,
    // in this tick or a later one.
    if (progress->IsStopRequested() && engine != nullptr) engine->Stop(0, true);
  }
  RefreshProgressBar();
  // The engine's thread ending is the sign that the measurement is over, whether it finished by
  // itself or was stopped. OnMeasStopped deletes the engine, so the local pointer must not be used
  // after that call.
  if (engine != nullptr && !engine->IsThreadAlive()) {
    KillTimer(kPollTimer);
    OnMeasStopped();
  }
}

void ScreenModulZEP::StopMeasurement() {
  // The engine is not released here; the next ticks of OnTimer notice the end of its thread and do
  // that.
  if (IsMeasuring()) GetEngine()->Stop(0, true);
}

// Takes down the progress display first, then closes the engine and only then deletes it. Without
// a progress display or an engine those steps are skipped, so it also serves a start that failed
// early.
void ScreenModulZEP::ReleaseEngine() {
  DeleteProgressBar();
  if (MeasProgressUi::Get() != nullptr) {
    MeasProgressUi::Get()->End();
    MeasProgressUi::Destroy();
  }
  if (MeasEngine* engine = GetEngine()) {
    engine->Close();
    // Marked once more, so that values which arrived after the last tick also count as not yet
    // stored.
    if (binder_ && binder_->GetBuffer() != nullptr) binder_->GetBuffer()->MarkUnsaved();
  }
  DeleteEngine();
}

// The common end of a finished, a stopped and a never started measurement. The timer may therefore
// not be set at all when it is killed here.
void ScreenModulZEP::OnMeasStopped() {
  UpdateWindow();
  KillTimer(kPollTimer);
  ReleaseEngine();
  if (graphWnd_) graphWnd_->RebuildAll(true);
  // After a failed start the animation was never stopped, so the second test keeps it from being
  // started twice.
  if (animationWasRunning_ && !IsAnimating()) StartAnimation();
  UpdateSoftKeys();
  UpdateHeader();
  MainLog.WriteLog(Logger::kDefaultLevel, L"Meas stopped");
}

// ---- Storing

void ScreenModulZEP::Toggle180() {
  // Only the wish is kept; the values in the buffer stay as measured until SaveRecord turns them.
  // Storing the block or resetting the point view clears it.
  phaseShift_ = !phaseShift_;
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulZEP::SaveRecord() {
  if (!HasUnsavedData() || !CheckSelectedDirection()) return;
  // True only while the buffer holds turned values that are not yet stored; the catch block undoes
  // the turn by this flag alone.
  bool negated = false;
  try {
    if (phaseShift_) {
      binder_->NegateArrays();
      negated = true;
    }
    // Without a board record the default measuring place is stored.
    const MeasPlaceSetup* place = GetInstrument().GetMeasSettings(0);
    const MeasPlaceSetup fallback{};
    project_.AddRecord(static_cast<std::uint32_t>(modelView_->GetSelectedPoint()), *binder_,
                       binder_->GetFirstCharacteristic(), place != nullptr ? *place : fallback);
    // From here the turned sign is the stored one, so an exception in the steps below must not
    // turn the buffer back.
    negated = false;
    binder_->GetBuffer()->ClearUnsaved();
    phaseShift_ = false;
    UpdateMeasuredIds();
    // Layouts 1 and 2 both lead to 1, any other to 0: from layout 2 the page goes to 1, from
    // layout 3 to 0.
    SetLayout(layout_ == 1 || layout_ == 2 ? 1 : 0);
  } catch (...) {
    // The buffer goes back to the measured sign, so that a later store saves it right.
    if (negated) binder_->NegateArrays();
    ShowError();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// ---- Showing a stored block

CGraph* ScreenModulZEP::BinderGraph() const {
  // The window's one graph, also while the window is hidden (layout 0) and nothing is selected.
  if (!graphWnd_ || graphWnd_->GetGraphList().empty()) return nullptr;
  return graphWnd_->GetGraphList().front().get();
}

// Empties the view for the selected point. An unsaved block is dropped without a question, so
// whoever wants to keep it must store it before calling this.
void ScreenModulZEP::ResetPointView() {
  // The window's settings are stored first, before the buffer is emptied and the graphs are
  // rebuilt.
  StoreWindowSettings();
  windowSettings_ = true;
  if (binder_ && binder_->GetBuffer() != nullptr) {
    m7100::DataBuffer& buffer = *binder_->GetBuffer();
    buffer.SetHasData(false);
    buffer.ClearUnsaved();
    binder_->ZeroArrays();
  }
  phaseShift_ = false;
  if (modelView_) {
    if (CGraph* graph = BinderGraph()) {
      graph->recordText = CString();
      graph->SetTitle(FormatItemNumber(modelView_->GetSelectedPoint()) + L" ");
    }
  }
  if (binder_ && binder_->GetBuffer() != nullptr)
    binder_->GetBuffer()->GetItem().node.measurement = project_.GetMeasItem().node.measurement;
  if (graphWnd_) graphWnd_->RebuildAll(false);
}

// Shows the stored block of a direction, or an empty one when there is none. An id of -1 stands
// for the selected point. The old block is cleared even if there turns out to be no graph window
// to draw in.
void ScreenModulZEP::ShowPointRecord(int id) {
  if (!modelView_) return;
  if (id == -1) id = modelView_->GetSelectedPoint();
  ResetPointView();
  windowSettings_ = false;
  if (!graphWnd_ || !binder_) return;
  CGraph* graph = BinderGraph();
  const bool reference =
      MeasType() == kMeasFrf && id == static_cast<int>(project_.GetSettings().referenceDirection);
  if (graph != nullptr) graph->averagesTextOn = !reference;
  try {
    const auto direction = static_cast<std::uint32_t>(id);
    // The sign is tested before the converted number is used: -5 would become 4294967291 as an
    // unsigned direction. Such an id leaves the view empty.
    if (id >= 0 && project_.HasRecordData(direction)) {
      project_.LoadRecord(direction, *binder_);
      binder_->GetBuffer()->SetHasData(true);
      binder_->GetBuffer()->PostRead();
    }
  } catch (...) {
    // A load that broke off may have filled part of the arrays, so the block counts as empty. The
    // reason appears as the graph's record text instead of in a message box.
    binder_->GetBuffer()->SetHasData(false);
    if (graph != nullptr) graph->recordText = DescribeCurrentException().result;
  }
  graphWnd_->RebuildAll(false);
}
