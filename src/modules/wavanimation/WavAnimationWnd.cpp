/*
 * Runs one project's waveform page, showing the measured time signals either as graphs or as a
 * moving machine model over the same client area. On creation the stored document is matched with
 * the core's buffers, then the graph window and the animation window are built, and viewMode_
 * decides which one is seen. A moved graph cursor goes to the animation as a time, and the
 * animation's time comes back to the graphs as cursor indices. Settings pass from the dialog into
 * ApplySettings, which changes the parameters alone or replaces the measurements, and end in
 * StoreDocument. Reloading the graphs is followed by LinkGraphCursors, because the listeners are
 * set on the graph objects.
 */
#include "modules/wavanimation/WavAnimationWnd.h"

#include <cmath>

#include "analyser/AnalyzerCore.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferTime.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MyListBox.h"
#include "controls/widgets/CMyStatusBar.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/wavanimation/WavAnimationDialog.h"
#include "platform/base/WinTime.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/ScreenModulProject2.h"
#include "zepview/AnimationWnd.h"

namespace {

// Loading in OnCreate and StoreDocument must use the same key, or saved settings are not found
// again.
constexpr const char* kDocumentKey = "wav animation";
// Where a document that cannot be read is kept for a look; the next save keeps it there.
constexpr const char* kDamagedDocumentKey = "wav animation.damaged";
// The notices of loading and saving stay up long enough to be read.
constexpr DWORD kNoticeMs = 500;
// The values equal the Windows virtual key codes VK_LEFT to VK_DOWN, so the key code can be
// compared directly.
enum Arrow { kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };

// t / step rounded half away from zero, wrapped into 0..count-1; -1 when the buffer has no
// record or no usable step (never divided by).
int SampleIndexAt(double t, double step, int count) {
  // Written as !(step > 0.0) so that a NaN step is refused too; the test step <= 0.0 would let it
  // pass.
  if (count <= 0 || !(step > 0.0) || !std::isfinite(step) || !std::isfinite(t)) return -1;
  // With t = 1.3, step = 0.5 and count = 2 the quotient 2.6 rounds to 3 and wraps to index 1.
  double k = std::fmod(std::round(t / step), static_cast<double>(count));
  // A huge t over a tiny step can overflow to infinity, and fmod of infinity is NaN, which must
  // not reach the cast to int.
  if (!std::isfinite(k)) return -1;
  // fmod keeps the sign of its first argument: t = -0.5 with step 0.5 and count 4 gives -1, which
  // becomes 3, the last sample.
  if (k < 0) k += count;
  const int index = static_cast<int>(k);
  return index < count ? index : 0;
}

// The record's value count, read under the buffer's lock.
int ValueCountOf(m7100::DataBuffer& buffer) {
  buffer.Lock();
  const int count = buffer.GetValueCount();
  buffer.Unlock();
  return count;
}

// The result holds plain pointers without ownership, usable as long as the list keeps its buffers.
// A null list gives an empty vector, so callers need no test of their own.
std::vector<m7100::DataBuffer*> BuffersOf(const AnalyzerCore::BufferList* list) {
  std::vector<m7100::DataBuffer*> out;
  if (list != nullptr)
    for (const auto& buffer : *list) out.push_back(buffer.get());
  return out;
}

}  // namespace

// The core is used but not owned. setup_ gets the time type here because CurrentSetup hands it to
// the dialog when the project has no measurement yet.
WavAnimationWnd::WavAnimationWnd(CWnd* page, const CString& projectName, AnalyzerCore* core)
    : Project2Wnd(page, projectName), core_(core) {
  setup_.definition.SetType(kMeasTime);
}

// The animation window goes first: it holds a pointer to animation_, and its time listener reaches
// into the graph window. A window whose handle is already gone is just released.
WavAnimationWnd::~WavAnimationWnd() {
  if (animationWnd_ && animationWnd_->GetSafeHwnd() != nullptr) animationWnd_->DestroyWindow();
  animationWnd_.reset();
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  graphWnd_.reset();
}

// WS_CLIPCHILDREN keeps this window's own painting off the graph and animation windows that cover
// it.
BOOL WavAnimationWnd::CreateIn(CWnd* page) {
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), page, 1);
}

ScreenModul* WavAnimationWnd::Page() const { return GetParentScreen(); }

int WavAnimationWnd::OnCreate(LPCREATESTRUCT create) {
  // A nonzero result from the base class is passed on, and none of the child windows is made then.
  if (const int result = Project2Wnd::OnCreate(create); result != 0) return result;
  const ProjectItem* node = core_->GetNode();
  // The set must be loaded before its buffers are asked for, and the buffers must be there before
  // the document is read, since its waveforms are matched with them. Without a node the id 0 is
  // used.
  core_->LoadSetById(node != nullptr ? node->id : 0);
  std::vector<m7100::DataBuffer*> buffers;
  core_->GetActualBuffers(buffers);
  const Json::Value document = core_->GetProjectExtension(kDocumentKey);
  std::string why;
  // A damaged document does not stop the creation: it is set aside and the page goes on.
  if (!animation_.LoadProjectWaveforms(document, buffers, &why)) SetAsideDamagedDocument(document, why);
  CRect client;
  GetClientRect(&client);
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  ScreenModul* page = Page();
  graphWnd_ = std::make_unique<CGraphWnd>(this, page != nullptr ? &page->StatusBar() : nullptr, core_, client);
  graphWnd_->ReloadItemGraphs();
  LinkGraphCursors();
  if (animationWnd_ && animationWnd_->GetSafeHwnd() != nullptr) animationWnd_->DestroyWindow();
  // The window works on animation_ by address. In the class animation_ is declared before
  // animationWnd_, so it is destroyed after it and outlives the pointer.
  animationWnd_ = std::make_unique<zep::AnimationWnd>(this, client, &animation_);
  animationWnd_->SetTimeListener([this](double t) { OnAnimationTimeChanged(t); });
  animationWnd_->SetShowLegend(true);
  return 0;
}

void WavAnimationWnd::SetAsideDamagedDocument(const Json::Value& document, const std::string& why) {
  MainLog.WriteLog(0, L"waveform animation: the document of project %s is damaged (%hs); kept as \"%hs\"",
                   GetProjectName().GetString(), why.c_str(), kDamagedDocumentKey);
  core_->ForwardToTree(kDamagedDocumentKey, document);
  // The null value replaces the main entry after the copy has been handed over; in the reverse
  // order a failure in between could lose the content.
  core_->ForwardToTree(kDocumentKey, Json::Value());
  ShowMessage(g_TextsMessages.Error, CString(L"The animation settings of this project are damaged; "
                                             L"the project opens without them."));
}

void WavAnimationWnd::OnSize(UINT type, int cx, int cy) {
  Project2Wnd::OnSize(type, cx, cy);
  // The window is created with an empty rectangle, so sizes of zero do occur; laying out the views
  // waits for a real area.
  if (cx > 0 && cy > 0) ShowAnimation();
}

// ---- Views

bool WavAnimationWnd::IsGraphView() const { return graphWnd_ != nullptr && viewMode_ == 1; }

// The window keeps no flag of its own for this state. It is read from the record browse data at
// each call, so it cannot drift from what the graphs show.
bool WavAnimationWnd::IsReferenceView() const { return graphWnd_ != nullptr && GetRecordBrowse().recordMode; }

void WavAnimationWnd::ShowAnimation() {
  // A size message can arrive before OnCreate has built both windows; nothing is laid out then.
  if (!graphWnd_ || !animationWnd_) return;
  // The graph window's own flag: the view mode has already been switched by the caller.
  const bool wasActive = graphWnd_->IsActive();
  CRect client;
  GetClientRect(&client);
  if (viewMode_ == 1) {
    // In both branches the outgoing window is hidden before the other is shown, so the two do not
    // overlap on the shared area.
    animationWnd_->ShowWindow(SW_HIDE);
    graphWnd_->MoveWindow(&client);
    graphWnd_->SetActive(true);
    graphWnd_->ShowWindow(SW_SHOW);
  } else {
    graphWnd_->ShowWindow(SW_HIDE);
    graphWnd_->SetActive(false);
    animationWnd_->MoveWindow(&client);
    animationWnd_->ShowWindow(SW_SHOW);
  }
  // The page's view mode is reset only when the graph window gained or lost its active state. A
  // plain resize leaves it as the user set it.
  if (wasActive != graphWnd_->IsActive() && Page() != nullptr) Page()->SelectViewMode(0);
  animationWnd_->FitModel();
  graphWnd_->RebuildAll(false);
  // Has to follow RebuildAll, which writes the page counter that is removed here.
  ClearPageTextOverModel();
  animationWnd_->Invalidate(TRUE);
}

void WavAnimationWnd::ClearPageTextOverModel() {
  // The hidden graphs still write their page counter ("Graph 1 / 4") whenever they are
  // rebuilt; over the model it means nothing.
  if (viewMode_ == 1 || !graphWnd_) return;
  if (CMyStatusBar* bar = graphWnd_->GetStatusBar()) bar->SetPaneText(CString(), 0, CMyStatusBar::kRightText);
}

void WavAnimationWnd::Refresh() {
  if (graphWnd_) graphWnd_->RebuildAll(false);
  ClearPageTextOverModel();
}

void WavAnimationWnd::OnLayoutChanged() {
  if (graphWnd_) graphWnd_->Relayout();
  ClearPageTextOverModel();
}

bool WavAnimationWnd::OnToolsMenuKey() {
  // Toggles between 1 (graphs) and 0 (model). The mode is changed first because ShowAnimation
  // reads it to choose the window.
  viewMode_ = (viewMode_ + 1) % 2;
  ShowAnimation();
  return true;
}

// ---- Keys

int WavAnimationWnd::SetupSoftKeys() {
  ScreenModul* page = Page();
  // Without a page there is no key target to point at. The helpers called below rely on this test,
  // as SetIdleSoftKeys uses the page unchecked.
  if (page == nullptr) return 0;
  SoftKeyBar& bar = GetSoftKeyBar();
  bar.SetKey(6, GetModuleMenuKeyText(), !page->IsMeasuring(), nullptr, &page->ftModuleMenu);
  bar.SetKey(8, GetToolsMenuKeyText(), !page->IsMeasuring(), nullptr, &page->ftToolsMenu);
  if (IsGraphView()) {
    SetGraphWndSoftKeys(page, graphWnd_.get(), page->GetViewMode());
  } else if (animationWnd_ && animationWnd_->IsWindowVisible()) {
    SetAnimationSoftKeys(page, animationWnd_.get(), page->GetViewMode());
  } else {
    // IsWindowVisible is also false while a parent window is hidden, so this branch serves that
    // case as well as a missing animation window.
    SetIdleSoftKeys();
  }
  return 0;
}

void WavAnimationWnd::SetIdleSoftKeys() {
  ScreenModul* page = Page();
  SoftKeyBar& bar = GetSoftKeyBar();
  bar.SetKey(0, GetRecPreviewHeight() != 0 ? &g_TextsSignalSource.Record : nullptr, page->GetRecPreview() != nullptr,
             nullptr, &page->ftMode1);
  // Takes away labels and targets that the graph or animation view may have left on these keys.
  // Keys 6 and 8 are not in the list because SetupSoftKeys has just set them.
  for (int key : {1, 2, 3, 4, 5, 11, 12, 13, 14, 16, 17, 18}) bar.ClearKey(key);
  bar.SetKey(15, nullptr, CanStartMeasurement(), nullptr, &page->ftStart);
  bar.SetKey(10, nullptr, true, nullptr, &page->ftStop);
}

void WavAnimationWnd::SetupFunctionKeys() {
  if (IsGraphView()) {
    graphWnd_->RefreshMode();
  } else if (animationWnd_ && animationWnd_->IsWindowVisible()) {
    animationWnd_->SetupButtons();
  }
}

// The key goes to the view in front, and false tells the caller that it was not used. The graphs
// move by the page's step count, or by 1 without a page; the model view takes no count.
bool WavAnimationWnd::OnArrowKey(int vk) {
  if (IsGraphView()) {
    ScreenModul* page = Page();
    const int steps = page != nullptr ? page->GetArrowStepCount() : 1;
    switch (vk) {
      case kLeft: return graphWnd_->OnArrowLeft(steps);
      case kUp: return graphWnd_->OnArrowUp(steps);
      case kRight: return graphWnd_->OnArrowRight(steps);
      case kDown: return graphWnd_->OnArrowDown(steps);
      default: return false;
    }
  }
  if (animationWnd_ && animationWnd_->IsWindowVisible()) {
    switch (vk) {
      case kLeft: return animationWnd_->OnArrowLeft();
      case kUp: return animationWnd_->OnArrowUp();
      case kRight: return animationWnd_->OnArrowRight();
      case kDown: return animationWnd_->OnArrowDown();
      default: return false;
    }
  }
  return false;
}

// The graph keys share one pattern: the graph view is asked first, then a visible animation
// window, and false means that neither took the key.
bool WavAnimationWnd::OnGraphKey1() {
  if (IsGraphView()) return graphWnd_->OnNextMode();
  if (animationWnd_ && animationWnd_->IsWindowVisible()) return animationWnd_->NextArrowMode();
  return false;
}

bool WavAnimationWnd::OnGraphKey4() {
  if (IsGraphView()) return graphWnd_->OnNextSubMode();
  if (animationWnd_ && animationWnd_->IsWindowVisible()) return animationWnd_->Fit();
  return false;
}

bool WavAnimationWnd::OnGraphKey2() {
  if (IsGraphView()) return graphWnd_->ToggleSingleGraph();
  if (animationWnd_ && animationWnd_->IsWindowVisible()) return animationWnd_->StartStopAnimation();
  return false;
}

// Key 3 acts in the graph view alone; over the model it is reported as unused.
bool WavAnimationWnd::OnGraphKey3() { return IsGraphView() ? graphWnd_->OpenGraphProperties() : false; }

bool WavAnimationWnd::OnStopKey() {
  // One press undoes one thing. If the animation runs while reference data are shown, the first
  // press stops the animation and the second returns to the actual data.
  if (animationWnd_ && animationWnd_->IsAnimating()) {
    animationWnd_->StopAnimation();
    return true;
  }
  if (IsReferenceView()) {
    ShowActualData();
    return true;
  }
  return false;
}

// ---- Measurement

bool WavAnimationWnd::CanStartMeasurement() {
  // Not a pure query: collecting the buffers also copies the instrument's settings into the core,
  // and SetIdleSoftKeys triggers this each time it sets the start key.
  std::vector<m7100::DataBuffer*> buffers;
  GetMeasurementBuffers(buffers);
  return !buffers.empty();
}

bool WavAnimationWnd::PrepareMeasurement() {
  // The question comes before any change, so a refusal leaves view and data as they were. After
  // it, the graphs are brought to the front and the reference data are left, so the measurement
  // runs on the actual set.
  if (!core_->AskSaveActualSet(true)) return false;
  viewMode_ = 1;
  ShowAnimation();
  LeaveReferenceView();
  return true;
}

void WavAnimationWnd::ConfigureInstrument() { GetInstrument().ApplyTrigEnabled(); }

void WavAnimationWnd::GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) {
  // The core takes over the instrument's settings before the buffers are collected, so they are
  // gathered under the current setup. Without settings for place 0 the core keeps what it has.
  if (const MeasPlaceSetup* place = GetInstrument().GetMeasSettings(0)) core_->UpdatePointSetup(*place);
  core_->GetActualBuffers(out);
}

void WavAnimationWnd::OnTimerUpdate() {
  if (graphWnd_) graphWnd_->UpdateShownGraphs();
  ClearPageTextOverModel();
}

bool WavAnimationWnd::IsBusy() { return !core_->AskSaveActualSet(true); }

// ---- Menus

const CString* WavAnimationWnd::GetModuleMenuKeyText() { return &g_TextsMenu.Project; }

const CString* WavAnimationWnd::GetToolsMenuKeyText() { return &g_TextsWavAnimation.View; }

void WavAnimationWnd::FillModuleMenu(MyListBox& menu) {
  menu.AddCommandItem(g_TextsMenu.Settings, kSettings);
  menu.AddCommandItem(g_TextsMenuAnalyzer.SaveData, kSaveData, core_->ActualSetModified());
  menu.AddCommandItem(g_TextsMenuProject.ClearData, kClearData, core_->ActualPointHasData(false));
  // Just one of the two view commands is offered, depending on the data shown, so the menu leads
  // to the other state.
  if (IsReferenceView()) {
    menu.AddCommandItem(GetSingleLine(g_TextsButtons.ViewActual), kViewActual);
  } else {
    menu.AddCommandItem(GetSingleLine(g_TextsButtons.ViewTrend), kViewTrend, core_->ActualPointHasData(false));
  }
}

void WavAnimationWnd::OnModuleMenuCommand(int id) {
  switch (id) {
    case kSettings: EditSettings(); break;
    case kViewTrend: ShowReferenceData(); break;
    case kViewActual: ShowActualData(); break;
    case kSaveData: SaveData(); break;
    case kClearData:
      // Graphs and animation are moved back to the actual buffers first, so the user sees the data
      // that the command works on.
      LeaveReferenceView();
      core_->ValidateActualSet(true);
      break;
    default: break;
  }
}

void WavAnimationWnd::ShowReferenceData() {
  BusyNotifier notice(g_TextsMessages.Loading, false, true, 0, 100);
  // Paints the window before Sleep blocks this thread, which handles no messages until the notice
  // time is over.
  UpdateWindow();
  Sleep(kNoticeMs);
  core_->OpenReferenceFromTree();
  graphWnd_->ReloadRecordGraphs();
  // The animation is bound to the reference buffers just opened. If there is no reference set, the
  // map is built from an empty list.
  animation_.BuildWaveformMap(BuffersOf(core_->GetReferenceSetItems()));
  LinkGraphCursors();
  notice.CloseAndFlush();
}

void WavAnimationWnd::ShowActualData() {
  std::vector<m7100::DataBuffer*> buffers;
  core_->GetActualBuffers(buffers);
  animation_.BuildWaveformMap(buffers);
  graphWnd_->ReloadItemGraphs();
  // Closed after the waveform map and the graphs have moved to the actual buffers, so neither
  // still refers to reference data at this point.
  core_->CloseReference();
  LinkGraphCursors();
}

void WavAnimationWnd::LeaveReferenceView() {
  if (IsReferenceView()) ShowActualData();
}

void WavAnimationWnd::SaveData() {
  if (!core_->ActualSetModified()) return;
  BusyNotifier notice(g_TextsMessages.Saving, false, true, 0, 100);
  Sleep(kNoticeMs);
  // A failed save is logged and told, but the method goes on to refresh the reference view below.
  if (!core_->SaveActualSet()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"waveform animation: saving the data failed");
    CMsgDlg box(GetRetText(24), 33, 0, CString());
    box.DoModal();
  }
  // The saved record belongs to the data on show here, so the reference is loaded again; otherwise
  // the view would stay at the state before saving.
  if (IsReferenceView() && core_->GetReferenceSetItems() != nullptr) {
    core_->LoadReferenceData();
    ShowReferenceData();
  }
  notice.CloseAndFlush();
}

// ---- Cursor coupling

void WavAnimationWnd::LinkGraphCursors() {
  if (!graphWnd_) return;
  std::vector<CGraph*> graphs;
  graphWnd_->CollectMarkedGraphs(graphs);
  for (CGraph* graph : graphs) {
    // Old listeners are removed first, so linking the same graph twice still gives one call per
    // cursor move.
    graph->ClearCursorListeners();
    graph->AddCursorListener([this](CGraph* moved) { OnGraphCursorMoved(moved); });
  }
}

void WavAnimationWnd::OnGraphCursorMoved(CGraph* graph) {
  if (graph == nullptr || graph->GetBuffer() == nullptr || !animationWnd_) return;
  const int* index = graph->GetCursorIndexRef();
  if (index == nullptr) return;
  // Index times step gives the time: index 6 at a step of 0.5 is time 3. OnAnimationTimeChanged
  // does the reverse.
  animationWnd_->SetTime(graph->GetBuffer()->GetAbscissaStep() * *index);
}

void WavAnimationWnd::OnAnimationTimeChanged(double t) {
  if (!graphWnd_) return;
  std::vector<CGraph*> graphs;
  graphWnd_->CollectMarkedGraphs(graphs);
  for (CGraph* graph : graphs) {
    m7100::DataBuffer* buffer = graph->GetBuffer();
    // The index is worked out per graph, as steps and lengths may differ. At time 3, a step of 0.5
    // with 8 values gives index 6, while a step of 0.25 gives 12, wrapped to 4. A graph without a
    // record gets -1 and keeps its cursor.
    const int k = SampleIndexAt(t, buffer->GetAbscissaStep(), ValueCountOf(*buffer));
    if (k >= 0) graph->SetCursorIndex(k);
  }
}

// ---- Settings

MeasurementSetup WavAnimationWnd::CurrentSetup() const {
  // The first measurement can stand for the whole place because RebuildMeasurements makes them
  // from one setup that differs in the channel alone.
  const AnalyzerCore::BufferList* items = core_->GetActualSetItems();
  if (items != nullptr && !items->empty() && items->front() != nullptr) {
    MeasurementSetup setup;
    const ProjectItem& item = items->front()->GetItem();
    setup.definition = item.node.measurement.definition;
    setup.evalSettings = item.node.measurement.evalSettings;
    return setup;
  }
  return setup_;
}

void WavAnimationWnd::EditSettings() {
  // Taken before the dialog opens, since ApplySettings compares the choice with this state to
  // decide whether the measurements can stay.
  const MeasurementSetup before = CurrentSetup();
  StatusBarCaption caption(g_TextsMenu.Settings);
  WavAnimationDialog dialog;
  dialog.FillModelChoices(before, animation_.GetName(), animation_.GetModel(), animation_.GetParameters(),
                          core_->ActualPointHasData(true));
  if (!dialog.DoModal(false)) return;
  Choice choice;
  dialog.GetMeasurementSetup(choice.setup, nullptr);
  choice.modelName = dialog.GetChosenModelName();
  choice.model = dialog.GetPreviewModel();
  choice.channels = dialog.GetChannelMap();
  choice.parameters = dialog.GetParameters();
  ApplySettings(choice, before);
}

bool WavAnimationWnd::ApplySettings(const Choice& choice, const MeasurementSetup& before) {
  // Setup, geometry and channel map must all be unchanged for the measured data to stay valid. A
  // model with another name but equal geometry therefore keeps its waveforms.
  const bool bindingKept = choice.setup == before && choice.model.EqualGeometry(animation_.GetModel()) &&
                           animation_.MatchesChannelMap(choice.channels);
  if (bindingKept) {
    animation_.SetParameters(choice.modelName, choice.parameters);
  } else {
    // Every direction needs its channel before anything is deleted.
    for (const MeshDirection& direction : choice.model.dirs) {
      // This check is also what lets RebuildMeasurements use channels.at() without an exception
      // halfway through the replacement.
      if (choice.channels.count(static_cast<std::uint32_t>(direction.id)) == 0) {
        MainLog.WriteLog(Logger::kDefaultLevel, L"waveform animation: direction %d has no channel", direction.id);
        ShowNamedMessage(g_TextsMenu.Settings, CString(L"No channel for direction ") + CString(std::to_wstring(direction.id).c_str()));
        return false;
      }
    }
    // Measured but not yet saved waveforms would be lost as well.
    if ((core_->ActualPointHasData(true) || core_->ActualSetHasData()) &&
        ShowYesNoMessage(g_TextsMenu.Settings, g_TextsZEP.ParamChanged) != CMsgDlg::kYes) {
      return false;
    }
    RebuildMeasurements(choice);
  }
  // Reached after both kinds of change, so the stored document follows the parameters as well as a
  // new binding.
  StoreDocument();
  return true;
}

void WavAnimationWnd::RebuildMeasurements(const Choice& choice) {
  // The graphs are emptied before the measurements are removed, because they draw from the buffers
  // that go away.
  if (graphWnd_) graphWnd_->ClearGraphs();
  animation_.SetModel(choice.modelName, choice.model, choice.parameters);
  core_->RemoveAllMeasurements();
  // Id of the measurement added last, 0 for the first one. A failed direction leaves it alone: if
  // the second of three fails, the third is added with the id of the first.
  std::uint32_t previous = 0;
  for (const MeshDirection& direction : choice.model.dirs) {
    const auto d = static_cast<std::uint32_t>(direction.id);
    MeasurementSetup setup = choice.setup;
    // A definition without a channel field gives null and is used as it is. The map holds int
    // while the field has one byte; kNoChannel, 255, still fits.
    if (std::uint8_t* channel = setup.definition.GetChannelPtr())
      *channel = static_cast<std::uint8_t>(choice.channels.at(d) & 0xFF);
    m7100::DataBuffer* buffer = core_->AddActualMeasurement(setup, previous, CString(), nullptr);
    if (buffer == nullptr) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"waveform animation: no measurement for direction %d", direction.id);
      continue;
    }
    previous = buffer->GetItem().id;
    // A buffer that is not a time waveform turns into a null pointer in this cast.
    animation_.AssignWaveform(d, dynamic_cast<m7100::DataBufferTime*>(buffer));
  }
  if (graphWnd_) {
    graphWnd_->ReloadItemGraphs();
    LinkGraphCursors();
  }
}

void WavAnimationWnd::StoreDocument() {
  // Written from an empty object each time, so no entries of an earlier model remain in the stored
  // document.
  Json::Value document(Json::objectValue);
  animation_.SaveAnimationFile(document);
  core_->ForwardToTree(kDocumentKey, document);
}
