#include "modules/recorder/ScreenModulRecorder.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "buffers/values/DataBufferRecord.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "controls/progress/MeasProgressUi.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextHelpers.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDef.h"
#include "dialogs/RecSettingsDlgHelper.h"
#include "engine/MeasEngine.h"
#include "graphs/live/CGraphRecActual.h"
#include "records/RecConverter.h"
#include "settings/InstrumentGlobals.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/ProcessorSetup.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/LayerWndRecPreviewAll.h"
#include "texts/DateTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValidationMessages.h"

const wchar_t ScreenModulRecorder::kNameExcluded[] = L"./\\|?*<>:\"";

namespace {

constexpr UINT kLiveGraphId = 0x5A1;
constexpr UINT kPreviewId = 0x5A2;
constexpr std::uint32_t kRecordBufferId = 1;

void Log(const wchar_t* text) { MainLog.WriteLog(Logger::kDefaultLevel, text); }

// A board the recording asked for cannot be reached (none is connected, or not that one).
bool AnyBoardUnreachable() {
  Instrument& instrument = GetInstrument();
  for (int i = 0; i < instrument.GetBoardCount(); ++i) {
    const BoardStatus* status = instrument.GetBoardStatus(i);
    if (status != nullptr && status->GetError() == BoardStatus::kErrNotConnectable) return true;
  }
  return false;
}

const std::wstring& RecorderDir() { return AppPaths::Get().RecorderDir; }

// Tells what became of a damaged header when the record was opened: its backup stands in
// for it, or the backup belongs to another recording and the record stays closed. True
// when a box was shown.
bool TellHeaderSource(const m7100::ProjectRecorder& project, const CString& name) {
  const CString header(JoinPath3(RecorderDir(), name.str(), kRecorderHeaderFileName));
  CString text;
  switch (project.GetHeaderSource()) {
    case RecorderHeaderSource::File: return false;
    case RecorderHeaderSource::Backup:
      text.Format(g_TextsMessages.DamagedBackupLoaded.GetString(), header);
      ShowMessage(g_TextsMessages.LoadingBackup, text);
      return true;
    case RecorderHeaderSource::ForeignBackup:
      text.Format(g_TextsMessages.BackupOfAnotherRecording.GetString(), header);
      ShowMessage(g_TextsMessages.CannotOpen, text);
      return true;
  }
  return false;
}

// The time a row shows: of "data" when the record has it, else of "header"; a row that is no
// record (a folder or a file the user put there) shows its own time, never the time of the
// listing. An entry gone since the listing has none (0).
FILETIME RecordTime(const std::wstring& name) {
  // One look at a file for each row of a long list: its attributes hold the time.
  const std::wstring entry = JoinPath(RecorderDir(), name);
  for (const std::wstring& path :
       {JoinPath(entry, kRecorderDataFileName), JoinPath(entry, kRecorderHeaderFileName), entry}) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return GetModifiedFileTimeOf(&data);
  }
  return FILETIME{};
}

MeasDef RecordDefinition(const RecorderHeader& header) {
  MeasDef def = MeasDef::Default();
  def.SetType(kMeasRecord);
  def.settings.record.recording = header.requestedChannels;
  def.settings.record.extra = header.trigger;
  return def;
}

}  // namespace

ScreenModulRecorder::ScreenModulRecorder(const CString& startName)
    : recordBuffer_(DataBufferHolder::FromMeasDef(MeasDef::Default(), kRecordBufferId)),
      player_(std::make_shared<RecordPlayer>()),
      startName_(startName) {
  Instrument& instrument = GetInstrument();
  // Without boards a demonstration, generator or file source is what there is to record;
  // only a replayed record must not be recorded again.
  if (instrument.HasRecSource()) {
    replaySource_ = instrument.GetSourceName();
    instrument.SetHwSource();
  }
}

ScreenModulRecorder::~ScreenModulRecorder() = default;

// ---- Life cycle

void ScreenModulRecorder::Activate() {
  ScreenModul::Activate();
  if (!startName_.IsEmpty() && OpenRecord(startName_) && record_.IsOpen()) {
    ShowRecordOrSettings();
  } else {
    RefreshRecordList();
    if (MySelectDlg* list = RecordList()) {
      if (list->FindRowByText(replaySource_) >= 0) {
        list->SelectByText(replaySource_);
      } else if (list->GetCellCount() > 0) {
        list->SelectCellClamped(0);
      }
    }
    SetFocus();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulRecorder::Close(bool keepHardware) {
  DeleteProgressBar();
  MeasProgressUi::Destroy();
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  DeleteEngineNow();
  ClosePreview();
  CloseGraph();
  record_.Close();
  if (!replaySource_.IsEmpty() && !keepHardware) {
    GetInstrument().SetRecSource(RecorderDir(), replaySource_.str(), 1);
    replaySource_.Empty();
  }
}

void ScreenModulRecorder::OnDestroy() {
  // A page destroyed without Close (a module switch) still ends its recording whole. The
  // child windows go with the page's window; their objects with the page.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    MeasProgressUi::Destroy();
  }
  DeleteEngineNow();
  player_->Close();
  ScreenModul::OnDestroy();
}

// Stops a running engine and closes it before it goes, so that the record writer finishes
// the record's last whole block and writes its tail.
void ScreenModulRecorder::DeleteEngineNow() {
  MeasEngine* engine = GetEngine();
  if (engine == nullptr) return;
  if (engine->IsThreadAlive()) engine->Stop(1, true);
  engine->Close();
  DeleteEngine();
}

CString ScreenModulRecorder::GetTitle() { return record_.IsOpen() ? CString(record_.name) : CString(); }

// ---- The record list

MySelectDlg* ScreenModulRecorder::RecordList() const {
  MySelectDlg* list = GetListWindow();
  return list != nullptr && GetSecondList() == nullptr && list->GetDlgCtrlID() == kRecordList ? list : nullptr;
}

void ScreenModulRecorder::RefreshRecordList() {
  BusyNotifier busy(g_TextsMessages.Loading, false, false, 0, 100);
  if (!OpenList(kRecordList)) return;
  MySelectDlg* list = GetListWindow();
  if (list == nullptr) return;
  list->options.title = g_TextsMenuProject.ProjectList;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsMenu.MainScreen;
  list->options.moduleMenu = true;
  list->options.moduleMenuText = g_TextsMenu.Project;
  list->options.fileTimes = true;
  list->SetCheckOnSelect(true);
  const std::wstring& folder = RecorderDir();
  if (!PathExists(folder.c_str())) CreateDirTree(folder);
  std::vector<WIN32_FIND_DATAW> listing;
  RecConverter::ListRepaired(listing, folder);
  std::vector<CString> names;
  names.reserve(listing.size());
  for (const WIN32_FIND_DATAW& entry : listing) names.emplace_back(entry.cFileName);
  SortTexts(names);
  UINT id = 0;
  for (const CString& name : names) {
    const std::uint64_t tag = FileTimeToU64(RecordTime(name.str()));
    list->AddOptionWithTag(name, &tag, id++, CString(), CString(),
                           FormatNoticesMark(RecorderHasNotices(folder, name.str())));
  }
  ResetList();
  busy.CloseAndFlush();
}

std::vector<std::wstring> ScreenModulRecorder::CheckedRecords(int& first) const {
  std::vector<std::wstring> names;
  first = -1;
  if (MySelectDlg* list = RecordList()) list->GetCheckedTexts(names, first);
  return names;
}

CString ScreenModulRecorder::CurrentRecord() const {
  MySelectDlg* list = RecordList();
  if (list == nullptr || list->GetCellCount() == 0 || !list->HasCurrent()) return CString();
  return list->GetCurText();
}

void ScreenModulRecorder::RefreshAndSelect(const CString& name) {
  RefreshRecordList();
  if (MySelectDlg* list = RecordList()) list->SelectByText(name);
  UpdateHeader();
}

void ScreenModulRecorder::RefreshAndSelectIndex(int index) {
  RefreshRecordList();
  MySelectDlg* list = RecordList();
  if (list != nullptr && list->GetCellCount() > 0) list->SelectCellClamped(static_cast<UINT>(std::max(index, 0)));
  UpdateHeader();
}

// ---- Opening and closing a record

bool ScreenModulRecorder::OpenRecord(const CString& name) {
  m7100::Ret code = m7100::NoError;
  {
    BusyNotifier busy(g_TextsMessages.Loading, false, false, 0, 100);
    code = record_.Open(RecorderDir(), name.str());
  }
  TellHeaderSource(record_, name);
  if (code == m7100::NoError) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" opened", name);
    return true;
  }
  if (record_.GetHeaderSource() == RecorderHeaderSource::ForeignBackup) return false;
  if (code == m7100::BadVersionConvertable) {
    if (ShowYesNoMessage(g_TextsMessages.Convert, CString()) == CMsgDlg::kYes) {
      GuiLongProcessDlg dialog;
      RecConverter job(RecorderDir(), name.str(), &dialog);
      dialog.SetProcess(g_TextsMessages.Converting, &job);
      MyDialog::DoModal(dialog);
      RefreshAndSelect(name);
    }
    return false;
  }
  ShowMessage(g_TextsMessages.CannotOpen, GetRetText(code));
  return false;
}

void ScreenModulRecorder::OpenChosenRecord(const CString& name) {
  ReleaseRecord();
  if (!OpenRecord(name)) return;
  CloseList(true);
  if (record_.IsOpen()) ShowRecordOrSettings();
  UpdateSoftKeys();
  UpdateHeader();
}

void ScreenModulRecorder::ShowRecordOrSettings() {
  OpenPreview();
  if (preview_ != nullptr) return;
  EditRecordSettings();
  UpdateHeader();
  UpdateSoftKeys();
}

void ScreenModulRecorder::CloseRecord() {
  if (!record_.IsOpen()) return;
  const CString name(record_.name);
  ReleaseRecord();
  SetViewMode(0);
  RefreshAndSelect(name);
  UpdateSoftKeys();
}

void ScreenModulRecorder::ReleaseRecord() {
  DeleteEngineNow();
  ClosePreview();
  CloseGraph();
  record_.Close();
}

void ScreenModulRecorder::ClosePreview() {
  if (preview_ != nullptr) {
    preview_->DestroyWindow();
    preview_.reset();
  }
  player_->Close();
}

void ScreenModulRecorder::CloseGraph() {
  if (liveGraph_ != nullptr) {
    liveGraph_->DestroyWindow();
    liveGraph_.reset();
  }
  recordBuffer_.ResetFromMeasDef(MeasDef::Default(), kRecordBufferId);
}

void ScreenModulRecorder::OpenPreview() {
  if (!record_.IsOpen() || record_.BlockCount() <= 0) return;
  if (!player_->OpenRecord(RecorderDir(), record_.name, true)) return;
  CloseGraph();
  if (preview_ != nullptr) {
    preview_->DestroyWindow();
    preview_.reset();
  }
  auto preview = std::make_unique<LayerWndRecPreviewAll>();
  if (!preview->Create(player_.get(), this, GetWorkRect(), kPreviewId)) {
    player_->Close();
    return;
  }
  preview_ = std::move(preview);
}

void ScreenModulRecorder::EditRecordSettings() {
  if (!record_.IsOpen()) return;
  StatusBarCaption caption(g_TextsRecordDlg.EditRecord);
  RecSettingsDlg dialog;
  const RecorderHeader& header = record_.GetHeader();
  dialog.SetSettings(&header.requestedChannels, &header.trigger);
  if (!dialog.DoModal(false)) return;
  record_.SetAcqExtraParams(&dialog.GetTrigger());
  record_.SetChannelSetup(&dialog.GetChannels());
  const m7100::Ret saved = record_.SaveHeader();
  if (saved != m7100::NoError) ShowMessage(GetRetText(saved), CString(record_.name));
}

// ---- Overrides

bool ScreenModulRecorder::OpenToolsMenu() {
  if (!record_.IsOpen()) return ScreenModul::OpenToolsMenu();
  if (IsMeasuring()) return true;
  EditRecordSettings();
  UpdateSoftKeys();
  UpdateHeader();
  return true;
}

bool ScreenModulRecorder::Exit() {
  if (!record_.IsOpen()) return ScreenModul::Exit();
  CloseRecord();
  return true;
}

bool ScreenModulRecorder::OnStartKey() {
  if (CloseMeasProgress()) return true;
  if (!record_.IsOpen()) return false;
  StartRecording();
  return true;
}

bool ScreenModulRecorder::OnStopKey() {
  if (IsMeasuring()) {
    StopMeasurement();
  } else {
    CloseRecord();
  }
  return true;
}

bool ScreenModulRecorder::OnGraphKey1() {
  if (preview_ == nullptr) return false;
  preview_->NextViewMode();
  UpdateSoftKeys();
  return true;
}

bool ScreenModulRecorder::OnGraphKey2() {
  if (preview_ == nullptr) return false;
  SaveSelectionAs();
  UpdateSoftKeys();
  return true;
}

bool ScreenModulRecorder::OnGraphKey3() {
  if (!record_.IsOpen()) return false;
  ShowRecorderProperties(&record_);
  return true;
}

bool ScreenModulRecorder::ShowProjectProperties() {
  MySelectDlg* list = RecordList();
  if (list == nullptr || list->GetCellCount() == 0) return ScreenModul::ShowProjectProperties();
  m7100::ProjectRecorder project;
  const m7100::Ret code = project.Open(RecorderDir(), list->GetCurText().str());
  const bool told = TellHeaderSource(project, list->GetCurText());
  if (code == m7100::NoError) {
    ShowRecorderProperties(&project);
  } else if (!told) {
    ShowMessage(g_TextsMessages.CannotOpen, GetRetText(code));
  }
  return true;
}

bool ScreenModulRecorder::OnArrowKey(int vk) {
  if (preview_ == nullptr) return false;
  switch (vk) {
    case VK_UP: PreviewUp(); break;
    case VK_DOWN: PreviewDown(); break;
    case VK_LEFT: PreviewLeft(); break;
    case VK_RIGHT: PreviewRight(); break;
    default: break;
  }
  return true;
}

void ScreenModulRecorder::OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) {
  if (listKind != kRecordList) {
    ScreenModul::OnUpdateCommand(notice, listKind, id, row, text);
    return;
  }
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    OpenChosenRecord(text);
  } else if (notice == MyCellBox::kNoticeCancel) {
    ExitToParent();
  }
}

void ScreenModulRecorder::ResizeGraph() {
  if (liveGraph_ != nullptr) liveGraph_->Redraw();
  if (preview_ != nullptr) preview_->Refresh();
}

// ---- Header

CString ScreenModulRecorder::FormatRecordingStatus(std::int64_t recorded, std::int64_t limit, bool waiting) {
  CString text = FormatHms(static_cast<std::uint64_t>(std::max<std::int64_t>(recorded, 0)));
  if (limit > 0) {
    CString both;
    both.Format(L"%s (%s)", text, FormatHms(static_cast<std::uint64_t>(limit)));
    text = both;
  }
  if (waiting) text += CString(L" ") + g_TextsDeviceMsg.WaitingTrig;
  return text;
}

void ScreenModulRecorder::UpdateHeader() {
  const int written = UpdateListHeader();
  CMyStatusBar& bar = StatusBar();
  if (written != 0) {
    CString left;
    if (record_.IsOpen() && preview_ != nullptr) {
      left.Format(L"%s - %s (%s)", CString(record_.name), FormatFileTime(record_.GetStartTime()),
                  FormatHms(static_cast<std::uint64_t>(std::max<std::int64_t>(record_.Duration(), 0))));
    } else if (record_.IsOpen()) {
      left = CString(record_.name);
    }
    bar.SetPaneTextAndPaint(left, 0, CMyStatusBar::kMainText);
  }
  if (written == 1) return;
  // While recording the poll owns the second pane: it writes the elapsed time there only when
  // the time changed, so a pane emptied here (after any key) would stay blank until then.
  if (!IsMeasuring()) bar.SetPaneText(CString(), 1, CMyStatusBar::kMainText);
}

// ---- Recording

void ScreenModulRecorder::StartRecording() {
  if (IsMeasuring()) return;
  UpdateHeader();
  if (CheckBattery(true) || !CheckMeasHardware()) return;
  Log(L"Starting meas");
  GetInstrument().ResetBoardStates();
  RecorderHeader header = record_.GetHeader();
  std::vector<CString> lines;
  if (!ValidateRecordingSetup(header.trigger, header.requestedChannels, lines, true)) {
    ShowMessageLines(g_TextsMessages.RecordError, lines);
    return;
  }
  if (record_.HasData() &&
      ShowYesNoMessage(g_TextsMessages.RecordContainsDataRewrite, CString()) != CMsgDlg::kYes) {
    return;
  }
  ClosePreview();
  CloseGraph();
  startBefore_ = record_.GetStartTime();
  recordBuffer_.ResetFromMeasDef(RecordDefinition(header), kRecordBufferId);
  auto* buffer = dynamic_cast<m7100::DataBufferRecord*>(recordBuffer_.Get());
  if (buffer != nullptr) buffer->AttachRecorder(&record_);
  if (buffer != nullptr) {
    liveGraph_ = std::make_unique<CGraphRecActual>(buffer, this, GetWorkRect(), kLiveGraphId);
  }
  if (!StartEngine()) OnMeasStopped();
  UpdateSoftKeys();
}

bool ScreenModulRecorder::StartEngine() {
  SetEngine(std::make_unique<MeasEngine>(
      ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}));
  MeasEngine& engine = *GetEngine();
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = CString(record_.name);
  const bool opened = engine.Open(conditions);
  if (!opened) ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not opened")});
  Instrument& instrument = GetInstrument();
  instrument.SetTrigMode(0);
  instrument.SetSpeedMode(0);
  instrument.SetBoardsAuxMode(0);
  if (!opened) return false;
  std::uint32_t code = 0;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  if (!engine.AddBuffer(recordBuffer_.Get(), &engine, code, errors, warnings)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  errors.clear();
  if (!engine.EndInitialisation(errors, 0)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    return false;
  }
  ChooseRecordPlayStart(false);
  MeasProgressUi* progress = MeasProgressUi::Create(&StatusBar(), true, false);
  if (!engine.Start()) {
    ShowMessageLines(g_TextsMessages.Error, {CString(L"Engine not started")});
    return false;
  }
  if (progress != nullptr) progress->SetScreen(this, false);
  SetTimer(kPollTimer, kPollMs, nullptr);
  return true;
}

void ScreenModulRecorder::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    ScreenModul::OnTimer(id);
    return;
  }
  MeasEngine* engine = GetEngine();
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    progress->OnTimer();
    if (progress->IsStopRequested() && engine != nullptr) engine->Stop(1, true);
  }
  ShowRecordingStatus();
  if (engine != nullptr && !engine->IsThreadAlive()) {
    KillTimer(kPollTimer);
    OnMeasStopped();
  } else if (!tellingNoBoard_ && WaitsForAbsentBoard()) {
    TellNoBoardAnswers();
  }
}

std::int64_t ScreenModulRecorder::RecordedDuration() {
  auto* record = dynamic_cast<m7100::DataBufferRecord*>(recordBuffer_.Get());
  if (record == nullptr) return 0;
  record->Lock();
  const std::int64_t recorded = record->GetRecording().recorded;
  record->Unlock();
  return recorded;
}

bool ScreenModulRecorder::WaitsForAbsentBoard() {
  MeasEngine* engine = GetEngine();
  if (engine == nullptr || !engine->IsRunRequested() || RecordedDuration() > 0) return false;
  return AnyBoardUnreachable();
}

// The boards go on trying while the box stands, and it goes by itself once they answer; the
// user's OK gives up: the recording ends with nothing recorded and the record keeps what it
// held. That one box is all the user hears of it.
void ScreenModulRecorder::TellNoBoardAnswers() {
  tellingNoBoard_ = true;
  ShowMessageWhile(CString(record_.name.c_str()), g_TextsRecorder.NoBoard,
                   [this] { return WaitsForAbsentBoard(); });
  // Home or the window's close may have taken the page meanwhile.
  if (GetSafeHwnd() == nullptr) return;
  tellingNoBoard_ = false;
  if (WaitsForAbsentBoard()) {
    Log(L"recorder: no board answers, the recording is given up");
    toldNoBoard_ = true;
    StopMeasurement();
  }
}

void ScreenModulRecorder::ShowRecordingStatus() {
  m7100::DataBuffer* buffer = recordBuffer_.Get();
  auto* record = dynamic_cast<m7100::DataBufferRecord*>(buffer);
  if (record == nullptr) return;
  record->Lock();
  if (record->IsNewData()) {
    const m7100::DataBufferRecord::Recording& state = record->GetRecording();
    StatusBar().SetPaneText(FormatRecordingStatus(state.recorded, state.lengthLimit, state.waitingForTrigger), 1,
                            CMyStatusBar::kMainText);
    if (liveGraph_ != nullptr) liveGraph_->Redraw();
    record->SetNewData(false);
  }
  record->Unlock();
}

void ScreenModulRecorder::StopMeasurement() {
  if (MeasEngine* engine = GetEngine()) engine->Stop(1, true);
}

void ScreenModulRecorder::OnMeasStopped() {
  // A recording no board ever answered is told once, in the record's own words: the boards'
  // error and the word that nothing was recorded would only say it again.
  const bool noBoard = RecordedDuration() == 0 && AnyBoardUnreachable();
  const bool tellNoBoard = noBoard && !toldNoBoard_;
  toldNoBoard_ = false;
  if (MeasProgressUi* progress = MeasProgressUi::Get()) {
    if (!noBoard) progress->End();
    MeasProgressUi::Destroy();
  }
  CMyStatusBar& bar = StatusBar();
  bar.SetPaneText(CString(), bar.GetLastPaneIndex(), CMyStatusBar::kRightText);
  DeleteEngineNow();
  OpenPreview();
  ForgetEmptyRecording(!noBoard);
  UpdateHeader();
  UpdateSoftKeys();
  Log(L"Meas stopped");
  // Last: the page may be gone when the box returns (Home).
  if (tellNoBoard) ShowMessage(CString(record_.name.c_str()), g_TextsRecorder.NoBoard);
}

// A recording that got no whole block (a trigger that never came, a stop within the first
// block, a start the boards refused) leaves nothing to show: the last live waveform must not
// stay as if it were the record, and the record goes back to what a new one is (its header
// and the user's notices), saying so.
//
// A recording that wrote nothing over a record with data (its boards never answered, its
// trigger never came) leaves that data as it was, and says so as well.
void ScreenModulRecorder::ForgetEmptyRecording(bool tell) {
  if (!record_.IsOpen()) return;
  const bool emptyRecord = preview_ == nullptr && record_.BlockCount() == 0;
  // The record writer gives the record the start of the new recording when it writes.
  const FILETIME start = record_.GetStartTime();
  const bool rewritten =
      start.dwLowDateTime != startBefore_.dwLowDateTime || start.dwHighDateTime != startBefore_.dwHighDateTime;
  if (!emptyRecord && rewritten) return;
  const std::wstring name = record_.name;
  if (emptyRecord) RemoveRecordedFiles();
  if (!tell) return;
  // The box stands over the page as it is now, not over the recording's last status.
  UpdateHeader();
  ShowMessage(CString(name.c_str()), g_TextsMessages.NothingRecorded);
}

void ScreenModulRecorder::RemoveRecordedFiles() {
  const std::wstring name = record_.name;
  CloseGraph();
  for (const wchar_t* recorded : {kRecorderDataFileName, kRecorderPreviewFileName, kRecorderTailFileName}) {
    const std::wstring path = JoinPath3(RecorderDir(), name, recorded);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const m7100::Ret deleted = DeletePathPlain(path);
    if (deleted != m7100::NoError) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"recorder: %s of the empty recording stays (code %d)", recorded,
                       static_cast<int>(deleted));
    }
  }
}
