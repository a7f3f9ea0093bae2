/*
 * Opens a measuring project from its folder, shows its model together with the graph of the
 * current record, and keeps project, model view and graph in step. OpenProjectFiles builds the
 * windows, OnProjectOpened then hands them layout, messages and stored state, and closing saves
 * that state before the windows are destroyed. The binder owns the link to the buffer that the
 * graph draws, so it is made before the graph window and released after it. layout_ decides which
 * windows are seen and which of them gets the keys. Failing project calls are reported by
 * ShowError, which has to run inside a catch block.
 */
#include "modules/zep/ScreenModulZEP.h"

#include <cmath>
#include <exception>

#include "controls/CWndFramed.h"
#include "controls/Theme.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "engine/MeasEngine.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "datamodel/units/Unit.h"
#include "buffers/DataBuffer.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/zep/ZepDialog.h"
#include "platform/base/TextCodec.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreview.h"
#include "texts/NumberTexts.h"
#include "texts/TextTable.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"
#include "zep/ZepException.h"
#include "zepview/ZepWindow.h"

namespace {

constexpr int kFrameWidth = 3;
constexpr int kGraphSelectedWord = 11;
constexpr int kGraphNotSelectedWord = 12;
// 180 divided by pi: a phase of 1.5708 rad becomes about 90 degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Longest part of a file or system error text that is taken into a message.
constexpr std::size_t kMaxMessageLength = 255;
// The amplitude the records keep (RMS).
constexpr int kStoredAmplitudeMode = 3;

CString Narrowed(const char* text) {
  CString out;
  // The cast through unsigned char keeps bytes above 127 positive: 0xE9 becomes U+00E9, where a
  // signed char would be extended to 0xFFE9. The text must not be null.
  for (const char* c = text; *c != '\0'; ++c) out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return out;
}

// The no-value text for what cannot be shown as a number.
CString OrNoValue(double x, const CString& text) { return std::isfinite(x) ? text : CString(kNoValueText); }

}  // namespace

// Turns the exception being handled into texts by throwing it again and sorting it by type. Call
// it from a catch block only: a bare throw without a current exception ends the program. The
// special types stand before std::exception, which would otherwise take whatever derives from it.
ExceptionTexts DescribeCurrentException() {
  ExceptionTexts texts;
  try {
    throw;
  } catch (const zep::Exception& e) {
    GetRetTextTo(texts.result, e.GetCode());
    texts.message = CString(pm::Utf8ToWide(e.what()));  // the project's texts are UTF-8
    texts.detail.Format(L"code: %ddetail: %s file: %s line: %d", e.GetCode(), texts.message.GetString(),
                        Narrowed(e.GetSourceName()).GetString(), e.GetLine());
  } catch (const utils::UtilsError& e) {
    texts.result = GetRetText(m7100::SystError);
    const std::wstring message = e.GetText().str();
    // Cut to 255 characters for the message box; a shorter text is kept whole.
    texts.message = CString(message.substr(0, kMaxMessageLength).c_str());
    texts.detail = texts.result + L" " + texts.message;
  } catch (const std::exception& e) {
    texts.result = GetRetText(m7100::Unknown);
    texts.message = Narrowed(e.what());
    texts.detail = texts.message;
  } catch (...) {
    texts.result = GetRetText(m7100::Unknown);
    // Nothing is known about such an exception, so message stays empty and the log alone gets this
    // text.
    texts.detail = L"unknown exception";
  }
  return texts;
}

CString FormatZepEntry(std::uint32_t direction, double amplitude, const CString& unit, double phaseRadians,
                       double frequency) {
  // Amplitude, phase and frequency are tested one by one, so a record without a usable phase still
  // shows its other two numbers.
  const double degrees = phaseRadians * kDegreesPerRadian;
  CString text;
  // The temporary strings live until the end of this statement, which keeps the pointers from
  // GetString valid while Format reads them.
  text.Format(L"%u: A = %s %s, P = %s\u00b0, f = %s %s", direction,
              OrNoValue(amplitude, FormatDisplayValueEng(amplitude)).GetString(), unit.GetString(),
              OrNoValue(degrees, FormatPhase(degrees)).GetString(),
              OrNoValue(frequency, FormatFrequencyNumber(frequency, 3, true)).GetString(),
              GetFrequencyUnitText().GetString());
  return text;
}

ScreenModulZEP::ScreenModulZEP(const CString& startProject) {
  // The manager is a member of the page and is passed by address, so it stays the page's own.
  SetProjectManager(&manager_);
  SetStartProject(startProject);
}

// Goes from the users of data to their source: graph window, then binder, then project. The model
// view is destroyed before its frame, because destroying a parent window takes its children with
// it.
ScreenModulZEP::~ScreenModulZEP() {
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  graphWnd_.reset();
  binder_.reset();
  project_.Close();
  if (modelView_ && modelView_->GetSafeHwnd() != nullptr) modelView_->DestroyWindow();
  modelView_.reset();
  if (modelFrame_ && modelFrame_->GetSafeHwnd() != nullptr) modelFrame_->DestroyWindow();
  modelFrame_.reset();
}

// For use in a catch block only, as the texts come from the exception being handled. The log gets
// the full detail, the user the result and the message.
void ScreenModulZEP::ShowError() {
  const ExceptionTexts texts = DescribeCurrentException();
  MainLog.WriteLog(Logger::kDefaultLevel, L"ZEP ERROR: %s", texts.detail);
  ShowMessage(texts.result, texts.message);
}

std::uint32_t ScreenModulZEP::MeasType() const { return project_.GetMeasItem().node.measurement.definition.type; }

// A reference direction exists for frequency response measurements alone; with other types the
// answer is false whatever is selected.
bool ScreenModulZEP::IsReferenceSelected() const {
  return MeasType() == kMeasFrf && modelView_ &&
         modelView_->GetSelectedPoint() == static_cast<int>(project_.GetSettings().referenceDirection);
}

bool ScreenModulZEP::CheckSelectedDirection() {
  if (!modelView_) return false;
  // The selected number need not be a direction of the loaded model, so it is checked here and a
  // wrong one is named to the user.
  const int id = modelView_->GetSelectedPoint();
  if (modelView_->HasDirection(id)) return true;
  CString text;
  text.Format(g_TextsZEP.NoSuchDirection.GetString(), id);
  ShowMessage(g_TextsMessages.Error, text);
  return false;
}

// ---- Opening and closing

bool ScreenModulZEP::OpenProjectFiles(const CString& name) {
  BusyNotifier busy(g_TextsMessages.Loading, false, false);
  try {
    // The project has to be open first, since both windows are filled from its paths, settings and
    // measuring item.
    project_.Open(JoinPath(manager_.rootFolder, name.str()));
    windowSettings_ = true;
    phaseShift_ = false;
    CreateModelView();
    CreateGraphWindow();
    ShowPointRecord(-1);
    return true;
  } catch (...) {
    ShowError();
    // An exception may leave some windows built and others not. This clears either state and
    // closes the project, so a later opening starts afresh.
    CloseZepViews();
    return false;
  }
}

void ScreenModulZEP::OnProjectOpened() {
  // The project list had the keys and the focus: the page takes them back.
  RefreshViews();
  // Each opening begins with the model over the whole work area, whatever layout the previous
  // project was left in.
  arrowMode_ = 0;
  SetLayout(0);
  std::vector<CString> restored;
  for (const std::wstring& path : project_.GetRestoredFiles()) {
    CString line;
    line.Format(g_TextsMessages.DamagedBackupLoaded.GetString(), path);
    restored.push_back(line);
  }
  if (!restored.empty()) ShowMessageLines(g_TextsMessages.LoadingBackup, restored);
  // The page goes on with the empty model; the user learns why the view is empty.
  if (!modelFailure_.GetText().IsEmpty()) {
    ShowMessage(modelFailure_.GetText(), CString(project_.GetMeshPath()) + L"\n" + modelFailure_.GetDetails());
    // Cleared once it has been told, so the same failure is not shown again.
    modelFailure_ = utils::UtilsError();
  }
  // A missing script file marks a project that has not been saved yet: it is written once and the
  // settings dialog follows at once.
  if (!FileExists(project_.GetScriptPath())) {
    // A failed write is told; the settings still open so that the user can set the project up.
    try {
      project_.Save();
    } catch (...) {
      ShowError();
    }
    EditSettings();
  }
  // The view takes the project's state unseen and is painted once with all of it.
  if (modelFrame_) modelFrame_->ShowWindow(SW_HIDE);
  UpdateReferenceDirection();
  UpdateMeasuredIds();
  RestoreViewFlags();
  // In layout 3 the graph fills the area, so the model frame stays hidden.
  if (modelFrame_ && layout_ != 3) {
    modelFrame_->ShowWindow(SW_SHOW);
    modelFrame_->UpdateWindow();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulZEP::CloseProjectFiles(bool /*force*/) {
  // Both stores read from the model view and the binder, so they must run before CloseZepViews
  // destroys them.
  StoreViewState();
  StoreWindowSettings();
  CloseZepViews();
}

void ScreenModulZEP::Close(bool force) {
  // Leaving the page while it measures: the engine ends here, not on a later poll.
  if (IsMeasuring()) {
    // Engine and poll timer are stopped before the base class closes the page, so that no poll
    // meets views that are gone.
    GetEngine()->Stop(0, true);
    ReleaseEngine();
  }
  KillTimer(kPollTimer);
  StopAnimation();
  ScreenModulProject::Close(force);
}

void ScreenModulZEP::CloseZepViews() {
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  graphWnd_.reset();
  binder_.reset();
  ShowButtonLabels(false);
  if (modelView_ && modelView_->GetSafeHwnd() != nullptr) modelView_->DestroyWindow();
  modelView_.reset();
  if (modelFrame_ && modelFrame_->GetSafeHwnd() != nullptr) modelFrame_->DestroyWindow();
  modelFrame_.reset();
  // Comes after the windows, because graph and model view show data that belong to the project.
  project_.Close();
}

// ---- Views

void ScreenModulZEP::CreateModelView() {
  if (modelFrame_ && modelFrame_->GetSafeHwnd() != nullptr) modelFrame_->DestroyWindow();
  modelFrame_ = std::make_unique<CWndFramed>();
  modelFrame_->SetFrameWidth(kFrameWidth);
  modelFrame_->SetFrameColour(GetTheme().Colour(kGraphNotSelectedWord));
  modelFrame_->Create(this, GetWorkRect());
  // Hidden until the layout places it: every step of handing the project to the view would
  // otherwise paint the whole model.
  modelFrame_->ShowWindow(SW_HIDE);
  // The old view was a child of the frame destroyed above, so its handle may already be gone; the
  // test covers that case.
  if (modelView_ && modelView_->GetSafeHwnd() != nullptr) modelView_->DestroyWindow();
  modelView_ = std::make_unique<zep::ZepWindow>(modelFrame_.get(), modelFrame_->GetInnerRect());
  modelFailure_ = utils::UtilsError();
  // A load failure is collected here and told by OnProjectOpened.
  modelView_->LoadModel(project_.GetMeshPath(), &modelFailure_);
  // The numbers and point names tell the user which direction is selected.
  modelView_->SetShowDirectionLabels(true);
  modelView_->SetScaleFraction(project_.GetSettings().vibrationScale);
  modelView_->FitModel();
  // Needs the loaded model, and writes the point that the view settled on back into the project.
  SelectCurrentPoint(static_cast<int>(project_.GetSettings().currentPoint));
}

void ScreenModulZEP::CreateBinder() {
  windowSettings_ = true;
  const ProjectItem& item = project_.GetMeasItem();
  // The new binder is kept aside until it is complete, so a constructor that throws leaves binder_
  // as it was. An unknown type ends with a null binder, which the users of binder_ test for.
  std::unique_ptr<zep::Binder> made;
  switch (MeasType()) {
    case kMeasOrda: made = std::make_unique<zep::BinderOrda>(item); break;
    case kMeasAps: made = std::make_unique<zep::BinderAps>(item); break;
    case kMeasFrf: made = std::make_unique<zep::BinderFresp>(item); break;
    default: break;  // a kind the page cannot measure: no binder, the settings are the way out
  }
  binder_ = std::move(made);
}

void ScreenModulZEP::CreateGraphWindow() {
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  // The old graph window is released before CreateBinder replaces the binder whose buffer it
  // draws. Without a binder or buffer the new window has no graph.
  graphWnd_.reset();
  CreateBinder();
  graphWnd_ = std::make_unique<CGraphWnd>(this, &StatusBar(), nullptr, GetWorkRect());
  if (binder_ && binder_->GetBuffer() != nullptr) graphWnd_->AddBufferGraph(binder_->GetBuffer());
}

// EditSettings calls this before a change that makes the record unusable, so that neither graph
// nor binder holds on to the old measuring item.
void ScreenModulZEP::DropGraphWindow() {
  if (graphWnd_ && graphWnd_->GetSafeHwnd() != nullptr) graphWnd_->DestroyWindow();
  graphWnd_.reset();
  binder_.reset();
  ShowButtonLabels(false);
}

// Layout 0 shows the model alone, 1 and 2 show the model above the graph, 3 shows the graph alone.
// Layouts 1 and 2 look alike but differ in who gets the keys: the model in 1, the graph in 2.
bool ScreenModulZEP::IsGraphActive() const { return graphWnd_ && (layout_ == 2 || layout_ == 3); }

bool ScreenModulZEP::IsModelViewActive() const { return modelFrame_ != nullptr && !IsGraphActive(); }

void ScreenModulZEP::SetLayout(int layout) {
  if (layout < 0 || layout >= kLayoutCount || !modelFrame_) return;
  // Read before layout_ changes, as IsGraphActive depends on it; the last line of the method
  // compares the two states.
  const bool wasActive = IsGraphActive();
  const RECT work = GetWorkRect();
  // A work area from 40 to 440 is split at 240, which is the bottom of the upper half and the top
  // of the lower one.
  const LONG middle = (work.top + work.bottom) / 2;
  RECT top = work;
  top.bottom = middle;
  RECT bottom = work;
  bottom.top = middle;
  auto place = [](CWnd* window, const RECT& rect, bool shown) {
    // A missing window is skipped, so a layout can be set before the graph exists. A hidden window
    // is not moved and gets its size when it is next shown.
    if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
    if (shown) window->MoveWindow(&rect, FALSE);
    window->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  };
  place(modelFrame_.get(), layout == 0 ? work : top, layout != 3);
  place(graphWnd_.get(), layout == 3 ? work : bottom, layout != 0);
  if (layout != 3) {
    modelFrame_->SetFrameColour(GetTheme().Colour(layout == 2 ? kGraphNotSelectedWord : kGraphSelectedWord));
  }
  if (modelView_ && modelView_->GetSafeHwnd() != nullptr) {
    const RECT inner = modelFrame_->GetInnerRect();
    // The view keeps the user's zoom and pan; its resize keeps the selected point where it was.
    modelView_->MoveWindow(&inner, FALSE);
  }
  // Set before the calls below, because ClearHiddenGraphPage reads it.
  layout_ = layout;
  if (graphWnd_) {
    graphWnd_->SetActive(layout == 2 || layout == 3);
    graphWnd_->RebuildAll(false);
  }
  // Follows RebuildAll, which can write the page counter even for a hidden graph.
  ClearHiddenGraphPage();
  modelFrame_->Invalidate();
  modelFrame_->UpdateWindow();
  // The view mode is reset when the keys pass between model and graph: from layout 1 to 2 and from
  // 3 to 0, but not from 0 to 1 or from 2 to 3.
  if (wasActive != IsGraphActive()) SelectViewMode(0);
}

bool ScreenModulZEP::OpenModuleMenu() {
  // Without an open project there is no model frame, and the key opens the base class's menu.
  // Otherwise it steps to the next layout and from the last one back to 0.
  if (!modelFrame_) return Screen::OpenModuleMenu();
  SetLayout((layout_ + 1) % kLayoutCount);
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

void ScreenModulZEP::OnLayout1() {
  if (graphWnd_) graphWnd_->RebuildAll(false);
  ClearHiddenGraphPage();
}

void ScreenModulZEP::OnLayout3() { OnLayout1(); }

void ScreenModulZEP::ResizeGraph() {
  OnLayout1();
  if (modelView_) modelView_->Invalidate();
}

void ScreenModulZEP::ResizeGraph2() {
  if (graphWnd_) graphWnd_->Relayout();
}

// The strip of a replayed record lives in the graph window.
LayerWndRecPreview* ScreenModulZEP::GetPreview() {
  return graphWnd_ ? GetStripPreview(graphWnd_->GetRecordPreview()) : nullptr;
}

// ---- Animation

bool ScreenModulZEP::IsAnimating() const { return modelView_ && modelView_->IsAnimating(); }

void ScreenModulZEP::StartAnimation() {
  // Without records there is nothing to move the model, so points and labels stay visible. The
  // index is handed over anew at each start and thus includes records added since the last one.
  if (!modelView_ || project_.GetRecordIndex().Empty()) return;
  modelView_->SetPointsVisible(false);
  modelView_->SetShowDirectionLabels(false);
  modelView_->SetRecordIndex(project_.GetRecordIndex());
  modelView_->StartAnimation();
}

// May be called when nothing is running, as Close and OpenToolsMenu do; labels and points then
// just stay on.
void ScreenModulZEP::StopAnimation() {
  if (!modelView_) return;
  modelView_->StopAnimation();
  modelView_->SetShowDirectionLabels(true);
  modelView_->SetPointsVisible(true);
}

// ---- Settings

bool ScreenModulZEP::OpenToolsMenu() {
  if (!modelView_) return true;
  animationWasRunning_ = IsAnimating();
  StopAnimation();
  EditSettings();
  // StartAnimation checks the record index again, so the animation stays off if the new settings
  // left the project without records.
  if (animationWasRunning_) StartAnimation();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

void ScreenModulZEP::EditSettings() {
  // Window settings live in the graph's buffer until stored. They go into the project first, so
  // that the dialog starts from them and the comparison below includes them.
  StoreWindowSettings();
  CString caption;
  MakeSingleLine(g_TextsZEP.ZEPSettings, caption);
  StatusBarCaption shown(caption);
  PrepareInstrument();
  zep::ZepDialog dialog;
  const MeasurementSetup& current = project_.GetMeasItem().node.measurement;
  dialog.SetMeasurementSetup(current, project_.GetSettings(), true);
  if (!dialog.DoModal(false)) return;
  MeasurementSetup edited;
  dialog.GetMeasurementSetup(edited, nullptr);
  const zep::ZepSettings& settings = dialog.GetSettings();
  // OK without a change ends here, leaving graph, data and files untouched.
  if (edited == current && settings == project_.GetSettings()) return;
  // Both flags are worked out before ApplySettings, since afterwards the project would already
  // hold the new values and show no difference.
  const bool incompatible = project_.MeasDefDiffers(edited);
  const bool referenceChanged = settings.referenceDirection != project_.GetSettings().referenceDirection;
  if (project_.HasDataFolder() && (incompatible || referenceChanged)) {
    CMsgDlg box(g_TextsZEP.ParamChanged, CMsgDlg::kYes | CMsgDlg::kNo, 0, CString());
    // Asked only if data exist that the change would make useless; anything but Yes leaves the
    // project as it is.
    if (MyDialog::DoModal(box) != CMsgDlg::kYes) return;
  }
  // The graph is dropped before the project changes, because it still draws the old measuring
  // item's buffer.
  if (incompatible || referenceChanged) DropGraphWindow();
  try {
    project_.ApplySettings(edited, settings);
  } catch (...) {
    ShowError();
  }
  // Read from the project and not from the dialog, so after a failed ApplySettings the view
  // follows what the project really holds.
  if (modelView_) modelView_->SetScaleFraction(project_.GetSettings().vibrationScale);
  if (!graphWnd_) {
    CreateGraphWindow();
    // The new graph window has no place yet; setting the current layout again sizes it and shows
    // or hides it.
    SetLayout(layout_);
  }
  ResetPointView();
  UpdateReferenceDirection();
  UpdateMeasuredIds();
}

// ---- Project and view in step

void ScreenModulZEP::SelectCurrentPoint(int id) {
  if (!modelView_) return;
  try {
    modelView_->SelectPoint(id);
    // The view is asked which point it selected, so project and view agree even if it settled on
    // another one than id.
    project_.SetCurrentPoint(static_cast<std::uint32_t>(modelView_->GetSelectedPoint()));
  } catch (...) {
    ShowError();
  }
}

// Both stores tell their own failure, so that one failed write neither skips the other
// nor the dialog or close that follows.
void ScreenModulZEP::StoreViewState() {
  if (!modelView_) return;
  // Starts from a copy of the project's settings, so that only the three values the view owns are
  // replaced.
  zep::ZepSettings settings = project_.GetSettings();
  settings.currentPoint = static_cast<std::uint32_t>(modelView_->GetSelectedPoint());
  settings.selectUnmeasuredOnly = modelView_->GetSelectUnmeasuredOnly() ? 1 : 0;
  settings.blinkUnmeasured = modelView_->GetBlinkUnmeasured() ? 1 : 0;
  try {
    project_.SetSettings(settings);
  } catch (...) {
    ShowError();
  }
}

void ScreenModulZEP::StoreWindowSettings() {
  // Nothing is stored while windowSettings_ is off or when no binder exists, as for a measurement
  // type without one.
  if (!windowSettings_ || !binder_) return;
  m7100::DataBuffer* buffer = binder_->GetBuffer();
  if (buffer == nullptr) return;
  const MeasDef& def = buffer->GetMeasDef();
  try {
    project_.SetWindows(def.GetWindowPtrConst(), def.GetSecondWindowPtrConst());
  } catch (...) {
    ShowError();
  }
}

// Reverse of the two flags in StoreViewState; the selected point is restored earlier, by
// CreateModelView.
void ScreenModulZEP::RestoreViewFlags() {
  if (!modelView_) return;
  modelView_->SetSelectUnmeasuredOnly(project_.GetSettings().selectUnmeasuredOnly != 0);
  modelView_->SetBlinkUnmeasured(project_.GetSettings().blinkUnmeasured != 0);
}

void ScreenModulZEP::UpdateMeasuredIds() {
  if (!modelView_) return;
  try {
    std::set<int> ids;
    for (std::uint32_t id : project_.GetIdsWithData()) ids.insert(static_cast<int>(id));
    // The set is complete before it is handed over, so a failure while reading keeps the former
    // marks in the view.
    modelView_->SetMeasuredIds(ids);
  } catch (...) {
    ShowError();
  }
}

void ScreenModulZEP::UpdateReferenceDirection() {
  if (!modelView_) return;
  // -1 tells the view that there is no reference; the stored direction counts for frequency
  // response measurements alone.
  modelView_->SetReferenceId(MeasType() == kMeasFrf ? static_cast<int>(project_.GetSettings().referenceDirection)
                                                    : -1);
}

// ---- Header

CString ScreenModulZEP::EntryText() {
  if (!modelView_ || !binder_) return CString();
  try {
    // Of the records found for the selected point, the first one supplies the numbers; a point
    // without records gives an empty text.
    const auto& entries = project_.GetRecordIndex().FindRecords(static_cast<std::uint32_t>(modelView_->GetSelectedPoint()));
    if (entries.empty()) return CString();
    const zep::RecordComponent& first = entries.front();
    const int mode = static_cast<int>(binder_->GetAmplitudeMode(0));
    const m7100::Unit unit = binder_->GetCommonUnit();
    // The unit with the detection the amplitude is shown in, as the graph names it.
    const CString unitText =
        unit.IsNone() ? CString() : FormatValueUnit(&unit, &mode, &mode, false, false, false, nullptr);
    // The stored RMS amplitude is scaled to the detection that the graph uses, so the number
    // matches the unit text built above.
    return FormatZepEntry(static_cast<std::uint32_t>(modelView_->GetSelectedPoint()),
                          first.amplitude * AmplitudeModeFactor(kStoredAmplitudeMode, mode), unitText, first.phase,
                          first.frequency);
  } catch (...) {
    // No message here: the text is a mere addition to the header, which is refreshed often, so a
    // failure just leaves the pane empty.
    return CString();
  }
}

CString ScreenModulZEP::NoteText() {
  if (!modelFrame_) return CString();
  if (!IsGraphActive() && !IsAnimating()) {
    // With both flags set, the note on hidden directions wins over the one on blinking.
    if (modelView_->GetSelectUnmeasuredOnly()) return g_TextsZEP.DirsHidden;
    if (modelView_->GetBlinkUnmeasured()) return g_TextsZEP.DirsBlinking;
    return CString();
  }
  // The three conditions together choose the text: the graph has the keys, the phase shift is on,
  // and the data are not saved yet. Otherwise the note is empty.
  return IsGraphActive() && phaseShift_ && HasUnsavedData() ? g_TextsZEP.PhaseShift180 : CString();
}

void ScreenModulZEP::UpdateHeader() {
  // During a measurement the header is left alone, so the texts shown then are not overwritten.
  if (IsMeasuring()) return;
  // The result tells which pane has been written already: 0 leaves pane 0 alone, 1 leaves pane 1
  // alone, and any other value has both filled here.
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  if (written != 0) bar.SetPaneTextAndPaint(modelFrame_ ? GetProjectName() : CString(), 0, CMyStatusBar::kMainText);
  if (written != 1) bar.SetPaneText(EntryText(), 1, CMyStatusBar::kMainText);
  bar.SetPaneText(NoteText(), 1, CMyStatusBar::kRightText);
  ClearHiddenGraphPage();
}

void ScreenModulZEP::ClearHiddenGraphPage() {
  // In layout 0 no graph is seen, so a graph page number in the status bar would refer to nothing;
  // the other layouts keep it.
  if (modelFrame_ && layout_ == 0) StatusBar().SetPaneText(CString(), 0, CMyStatusBar::kRightText);
}
