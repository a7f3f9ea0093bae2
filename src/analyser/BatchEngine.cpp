/*
 * Runs a batch measurement as a chain of steps in a fixed order: open the record and the project,
 * load the set, hand its sensors to the instrument, fill and start the engine, wait for it, then
 * save. A step that fails calls SetError and returns false, which keeps the later steps from
 * running. The steps share the global instrument, the core that supplies the buffers, and the
 * engine that works on plain pointers to them. What the wait finds out about the record's end or
 * damage decides how saving is reported.
 */
#include "analyser/BatchEngine.h"

#include <unistd.h>

#include "analyser/BatchMeasEngine.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "buffers/DataBuffer.h"
#include "core/fs/AppPaths.h"
#include "core/fs/PathText.h"
#include "core/log/Logger.h"
#include "files/ProjectItem.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "texts/ValueFormatters.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Either slash at the front counts as absolute; an empty path counts as relative.
bool IsAbsolute(const CString& path) {
  const std::wstring& text = path.str();
  return !text.empty() && (text[0] == L'/' || text[0] == L'\\');
}

// Relative folders start at the current directory.
CString FromCurrentDirectory(const CString& folder) {
  if (IsAbsolute(folder)) return folder;
  char buffer[4096];
  // When the current directory cannot be read, or does not fit the buffer, the folder goes on
  // unchanged and still relative.
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return folder;
  return JoinPathText(CString(pm::Utf8ToWide(buffer)), folder);
}

}  // namespace

BatchEngine::BatchEngine(const CString& recordPath, const CString& projectPath, std::uint32_t id,
                         std::unique_ptr<BatchMeasEngine> engine)
    : recordPath_(recordPath), projectPath_(projectPath), id_(id), engine_(std::move(engine)) {}

BatchEngine::~BatchEngine() {
  // The engine was given plain pointers to the core's buffers, so it has to go before CloseAll.
  // The members' own destruction would come too late, as it follows this body.
  engine_.reset();
  core_.CloseAll();
}

const wchar_t* BatchEngine::GetErrorText(int code) {
  // Indexed by the Error values, so the order must match the enum: kNotSaved is 10 and picks the
  // eleventh text. A new code needs its text at the same position and a new upper bound in the
  // check below.
  static const wchar_t* const kTexts[] = {L"No error",
                                          L"Record path empty",
                                          L"Record could not be opened",
                                          L"Project path empty",
                                          L"Project could not be opened",
                                          L"Set could not be loaded",
                                          L"Meas engine begin init error",
                                          L"Nothing to measure",
                                          L"Meas engine end init error",
                                          L"Measuring could not be started",
                                          L"Data could not be saved",
                                          L"Record damaged"};
  return code >= 0 && code <= kRecordDamaged ? kTexts[code] : L"Unknown error";
}

const wchar_t* BatchEngine::GetBufferErrorName(int code) {
  // Indexed by the result of AddBuffer, a different number range from Error: 4 is a sensor setting
  // here but an unopened project there.
  static const wchar_t* const kNames[] = {L"BUFFER_ERROR_OK",
                                          L"BUFFER_ERROR_UNKNOWN_DATA_TYPE",
                                          L"BUFFER_ERROR_MEAS_SETTINGS",
                                          L"BUFFER_ERROR_CHANNELS_SETTINGS",
                                          L"BUFFER_ERROR_SENSOR_SETTINGS",
                                          L"BUFFER_ERROR_SENSOR_ANGLES",
                                          L"BUFFER_ERROR_TRIGGER_SETTINGS",
                                          L"BUFFER_ERROR_IMPROPER_FREQ_RANGES",
                                          L"BUFFER_ERROR_MORE_CHANNELS_OR_IMPROPER_FREQ_RANGES",
                                          L"BUFFER_ERROR_SIGNAL_SOURCE"};
  return code >= 0 && code <= 9 ? kNames[code] : L"BUFFER_ERROR_UNKNOWN";
}

void BatchEngine::SetError(int code) {
  error_ = code;
  MainLog.WriteLog(0, L"Engine error: %s", GetErrorText(code));
}

int BatchEngine::Run() {
  MainLog.WriteLog(0, L"Engine started (rec: %s; proj: %s; id: %u)", recordPath_, projectPath_, id_);
  // The && chain stops at the first false, so error_ keeps the code of the step that failed.
  if (OpenRecord() && OpenProject() && LoadSet() && SetEnviroment() && InitMeasEngine() && StartMeasuring() &&
      MeasLoop()) {
    // A damaged record ends the measurement as its end would; the results are kept.
    if (SaveData() && damagedBlock_ >= 0) SetError(kRecordDamaged);
  }
  return error_;
}

bool BatchEngine::OpenRecord() {
  if (recordPath_.IsEmpty()) {
    SetError(kRecordPathEmpty);
    return false;
  }
  // A bare name is a record of the records folder.
  CString folder = GetFolderPart(recordPath_);
  const CString name = GetFileNamePart(recordPath_);
  // A path such as "sub/a" is looked up below the current directory, while a plain "a" goes to the
  // records folder.
  folder = folder.IsEmpty() ? CString(AppPaths::Get().RecorderDir) : FromCurrentDirectory(folder);
  if (name.IsEmpty() || !GetInstrument().SetRecSource(folder.str(), name.str(), 1)) {
    SetError(kRecordNotOpened);
    return false;
  }
  MainLog.WriteLog(0, L"OpenRecord OK");
  return true;
}

bool BatchEngine::OpenProject() {
  const CString folder = GetFolderPart(projectPath_);
  const CString name = GetFileNamePart(projectPath_);
  // Unlike a record, a project has no default folder: a bare name is refused with the same code as
  // an empty path.
  if (projectPath_.IsEmpty() || folder.IsEmpty() || name.IsEmpty()) {
    SetError(kProjectPathEmpty);
    return false;
  }
  int code = 0;
  AnalyzerCore::MessageList messages;
  if (!core_.OpenProjectByPath(FromCurrentDirectory(folder).GetString(), name.GetString(), code, messages)) {
    // The messages are logged before SetError, so the details stand above the general error text.
    for (const CString& message : messages) MainLog.WriteLog(0, L"%s", message);
    SetError(kProjectNotOpened);
    return false;
  }
  MainLog.WriteLog(0, L"OpenProject OK");
  return true;
}

bool BatchEngine::LoadSet() {
  if (!core_.LoadSetById(id_)) {
    SetError(kSetNotLoaded);
    return false;
  }
  MainLog.WriteLog(0, L"LoadSet OK");
  return true;
}

bool BatchEngine::SetEnviroment() {
  // Needs the set loaded by LoadSet; without a point item the run ends with that step's code.
  const ProjectItem* point = core_.GetSetPointItem();
  if (point == nullptr) {
    SetError(kSetNotLoaded);
    return false;
  }
  Instrument& instrument = GetInstrument();
  const MeasPlaceSetup& setup = point->node.measPlace;
  instrument.SetMeasSettings(0, setup);
  for (int i = 0; i < 4; ++i) {
    instrument.SetAcSensor(i, &setup.ac[i]);
    instrument.SetDcSensor(i, &setup.dc[i]);
  }
  instrument.SetTachoSensor(0, &setup.tacho);
  GetInstrumentGlobals().ResetBatchMeasFlags();
  MainLog.WriteLog(0, L"SetEnviroment OK");
  return true;
}

bool BatchEngine::InitMeasEngine() {
  Instrument& instrument = GetInstrument();
  // The boards are reset before the engine opens, and the speed and trigger modes are set before
  // the first buffer is added.
  instrument.ResetBoardStates();
  if (!engine_ || !engine_->Open(core_.GetProjectName())) {
    SetError(kEngineBeginInit);
    return false;
  }
  instrument.SetSpeedMode(0);
  instrument.SetTrigMode(0);
  std::vector<m7100::DataBuffer*> buffers;
  // The buffers are borrowed from the core and must stay alive until the engine is closed.
  core_.GetActualBuffers(buffers);
  for (m7100::DataBuffer* buffer : buffers) {
    std::vector<CString> texts;
    const int result = engine_->AddBuffer(buffer, texts);
    CString joined;
    for (const CString& text : texts) joined = joined.IsEmpty() ? text : joined + L"\n" + text;
    const CString name = FormatItemName(&buffer->GetItem());
    // A refused buffer is only logged and the others are still added. With three buffers and one
    // refusal the run goes on with two; it fails only when HasWork finds nothing left.
    if (result != 0) {
      MainLog.WriteLog(0, L"Error meas: %s (%s)\n%s", name, GetBufferErrorName(result), joined);
    } else if (!texts.empty()) {
      MainLog.WriteLog(0, L"Warning meas: %s (%s)\n%s", name, GetBufferErrorName(result), joined);
    } else {
      MainLog.WriteLog(0, L"Meas OK: %s", name);
    }
  }
  if (!engine_->HasWork()) {
    SetError(kNothingToMeasure);
    return false;
  }
  // Comes after the last AddBuffer and before Start, once it is known that there is work.
  if (!engine_->EndInitialisation()) {
    SetError(kEngineEndInit);
    return false;
  }
  MainLog.WriteLog(0, L"InitMeasEngine OK");
  return true;
}

bool BatchEngine::StartMeasuring() {
  // The constructor accepts a null engine and the steps can be called singly, so each step that
  // uses the engine checks it again.
  if (!engine_ || !engine_->Start()) {
    SetError(kNotStarted);
    return false;
  }
  MainLog.WriteLog(0, L"StartMeasuring OK");
  return true;
}

bool BatchEngine::MeasLoop() {
  if (!engine_) {
    SetError(kNotStarted);
    return false;
  }
  // The replay stops the measurement at the end of the record, or at a block of it that
  // cannot be decoded.
  while (engine_->IsRunning()) Sleep(kPollMs);
  // Asked before Close, while the engine still has its sources.
  endOfRecord_ = engine_->IsAnySourceAtEnd();
  engine_->Close();
  const RecordPlayer* record = GetInstrument().GetOpenRecord();
  // Block 0 can be the damaged one, so -1 stands for no damage and the tests use >= 0. A damaged
  // record still returns true here, which lets SaveData keep the results obtained before it.
  damagedBlock_ = record != nullptr ? record->GetDamagedBlock() : -1;
  MainLog.WriteLog(0, L"MeasLoop OK");
  if (endOfRecord_) MainLog.WriteLog(0, L"END OF RECORD!!!");
  if (damagedBlock_ >= 0) MainLog.WriteLog(0, L"Record damaged at block %u", static_cast<std::uint32_t>(damagedBlock_));
  return true;
}

int BatchEngine::CountResults() const {
  std::vector<m7100::DataBuffer*> buffers;
  core_.GetActualBuffers(buffers);
  int count = 0;
  for (const m7100::DataBuffer* buffer : buffers) {
    // Both conditions are needed: a buffer whose data is already stored has data too, but is no
    // result of this run.
    if (buffer->HasData() && buffer->IsUnsaved()) ++count;
  }
  return count;
}

bool BatchEngine::SaveData() {
  // Writing nothing succeeds, yet a point left without one finished measurement is a
  // failed run: the caller must not take it for a measured point.
  // A damaged record keeps its own code, which already tells that results stop at the damage.
  if (CountResults() == 0) {
    // Damage is tested before the end of the record, so a run without results returns 11 for a
    // damaged record and 10 otherwise.
    if (damagedBlock_ >= 0) {
      MainLog.WriteLog(0, L"SaveData: no measurement was finished before the damaged block %u; nothing was stored",
                       static_cast<std::uint32_t>(damagedBlock_));
      SetError(kRecordDamaged);
      return false;
    }
    // Only the log text differs here; both cases end with kNotSaved.
    if (endOfRecord_) {
      MainLog.WriteLog(0, L"SaveData: the record ended before any measurement was finished; nothing was stored");
    } else {
      MainLog.WriteLog(0, L"SaveData: no measurement was finished; nothing was stored");
    }
    SetError(kNotSaved);
    return false;
  }
  // A failed save outranks damage: Run sets kRecordDamaged only after a true result, so a damaged
  // record with results gives 10 when saving fails and 11 when it succeeds.
  if (!core_.SaveActualSet()) {
    SetError(kNotSaved);
    return false;
  }
  MainLog.WriteLog(0, L"SaveData OK");
  return true;
}
