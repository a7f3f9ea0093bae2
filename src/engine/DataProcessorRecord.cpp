/*
 * Passes the board signals of a measurement to a record writer, which stores them in a recorder
 * project. Prepare settles the target folder and starts the writer; the project itself is made in
 * the first UpdateProgress, so that its name carries the real start time. Later UpdateProgress
 * calls hand the stream time to the writer until it is finished, and then write its status and
 * free its buffers. The project belongs either to the record buffer or to this processor, and
 * recorder_ points to whichever is in use.
 */
#include "engine/DataProcessorRecord.h"

#include <mutex>

#include "boards/RecordBoardModule.h"
#include "buffers/values/DataBufferRecord.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/ProcessorModul.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "projects/ProjectRecorder.h"

namespace {

// FILETIME counts in steps of 100 ns, so 10000 of them make one millisecond.
constexpr std::int64_t kOneMillisecond = 10000;
constexpr std::int32_t kLevelTrigger = 2;

// The lock and the folder are function statics, built on first use, so code that runs during
// static initialisation can call them too.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

std::wstring& FolderText() {
  static std::wstring folder;
  return folder;
}

// Fixed-width fields from year to millisecond make the names sort by time. Two starts within the
// same millisecond give the same name, which CreateProject resolves.
std::wstring ProjectName(const FILETIME& time) {
  SYSTEMTIME t{};
  FileTimeToSystemTime(&time, &t);
  CString name;
  name.Format(L"%04d_%02d_%02d_%02d_%02d_%02d_%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
              t.wMilliseconds);
  return name.GetString();
}

}  // namespace

void SetCurrentRecordsFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  FolderText() = folder;
}

// The text is returned as a copy made under the lock, so a later change of the folder does not
// touch the caller's string.
std::wstring GetCurrentRecordsFolder() {
  std::lock_guard<std::mutex> guard(FolderLock());
  return FolderText();
}

DataProcessorRecord::DataProcessorRecord() = default;

DataProcessorRecord::~DataProcessorRecord() = default;

bool DataProcessorRecord::UsesAcChannel(int channel) const {
  if (buffer_ == nullptr || channel < 0 || channel >= kAcChannelSlots) {
    return false;
  }
  const RecordSettings& settings = buffer_->GetMeasDef().settings.record;
  // A channel that serves just as the level trigger counts as used, even when it is not recorded.
  return settings.recording.acOn[channel] != 0 ||
         (settings.extra.triggerMode == kLevelTrigger && settings.extra.triggerChannel == channel);
}

bool DataProcessorRecord::UsesDcChannel(int channel) const {
  if (buffer_ == nullptr || channel < 0 || channel >= kDcChannelSlots) {
    return false;
  }
  return buffer_->GetMeasDef().settings.record.recording.dcOn[channel] != 0;
}

bool DataProcessorRecord::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                             std::vector<CString>*) {
  record_ = dynamic_cast<m7100::DataBufferRecord*>(buffer);
  return record_ != nullptr;
}

bool DataProcessorRecord::Prepare(int) {
  messages_.clear();
  if (record_ == nullptr) {
    return false;
  }
  m7100::ProjectRecorder* attached = record_->GetAttachedRecorder();
  // Once a first cycle has tried to make the project, a repeated Prepare leaves done_ alone and
  // skips the folder steps.
  if (!projectPrepared_) {
    done_ = 0;
  }
  // An attached recorder brings its own project, so no records folder is needed for it.
  if (!projectPrepared_ && attached == nullptr) {
    const std::wstring folder = GetCurrentRecordsFolder();
    CString text;
    if (folder.empty()) {
      messages_.push_back(CString(L"rec dir not specified"));
      return false;
    }
    if (!PathExists(folder.c_str())) {
      text.Format(L"%s not exists", folder);
      messages_.push_back(text);
      return false;
    }
    recordFolder_ = MakeItemRecordsPath(folder, record_->GetItem().id);
    if (!EnsureDir(recordFolder_)) {
      text.Format(L"%s not created", recordFolder_);
      messages_.push_back(text);
      return false;
    }
  }
  RecordBoardModule* board = modul_ != nullptr ? modul_->GetRecordBoard() : nullptr;
  const RecordSettings& settings = record_->GetMeasDef().settings.record;
  const AcqExtraParams& params = attached != nullptr ? attached->GetHeader().trigger : settings.extra;
  // An attached record is recorded with the channels chosen for it: its recording setup is what the
  // last recording had (nothing yet for a new record) until this one writes its own.
  const ChannelSetup& channels =
      attached != nullptr ? attached->GetHeader().requestedChannels : settings.recording;
  if (!writer_.Start(record_, board, params, channels)) {
    MainLog.WriteLog(0, L"DataProcessorRecord id = %d: the recording cannot start", header_.itemId);
    return false;
  }
  return true;
}

// Without a module there is no stream clock and the local time is used.
FILETIME DataProcessorRecord::StartTime() const {
  if (modul_ != nullptr) {
    FILETIME time{};
    std::uint32_t blockIndex = 0;
    modul_->GetStreamTime(time, blockIndex);
    return time;
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME time{};
  SystemTimeToFileTime(&now, &time);
  return time;
}

bool DataProcessorRecord::CreateProject() {
  // The attached recorder stays the property of the record buffer; ownRecorder_ is filled for a
  // new project alone.
  if (m7100::ProjectRecorder* attached = record_->GetAttachedRecorder()) {
    recorder_ = attached;
  } else {
    FILETIME time = StartTime();
    std::wstring name = ProjectName(time);
    m7100::Ret code = CreateRecorderProject(recordFolder_, name);
    // A taken name moves the start on by one millisecond until a free one is found. The step is
    // made on the time, not on the text, so a name ending in 09_999 is followed by 10_000. Any
    // other error ends the loop.
    while (code == m7100::ItemExists) {
      FileTimeAddTo(time, kOneMillisecond);
      name = ProjectName(time);
      code = CreateRecorderProject(recordFolder_, name);
    }
    if (code != m7100::NoError) {
      return false;
    }
    ownRecorder_ = std::make_unique<m7100::ProjectRecorder>();
    if (ownRecorder_->Open(recordFolder_, name) != m7100::NoError) {
      ownRecorder_.reset();
      return false;
    }
    const RecordSettings& settings = record_->GetMeasDef().settings.record;
    ownRecorder_->SetAcqExtraParams(&settings.extra);
    ownRecorder_->SetChannelSetup(&settings.recording);
    recorder_ = ownRecorder_.get();
  }
  // The writer needs its recorder before the first ProcessBlock, which UpdateProgress calls right
  // after this.
  writer_.SetRecorder(recorder_);
  return true;
}

void DataProcessorRecord::FailRecording() {
  // Nothing can be recorded: the board ends the measurement with a writing error instead of running on.
  MainLog.WriteLog(0, L"DataProcessorRecord id = %d: the record project cannot be made in %s", header_.itemId,
                   recordFolder_);
  if (modul_ != nullptr && modul_->GetRecordBoard() != nullptr) {
    modul_->GetRecordBoard()->RaiseWriteError();
  }
  done_ = 1;
}

void DataProcessorRecord::UpdateProgress() {
  if (done_ != 0 || record_ == nullptr) {
    return;
  }
  if (!projectPrepared_) {
    // The flag is set before the attempt, so a failed creation is not repeated in each following
    // cycle.
    projectPrepared_ = true;
    if (!CreateProject()) {
      FailRecording();
      return;
    }
  }
  FILETIME time{};
  std::uint32_t blockIndex = 0;
  if (modul_ != nullptr) {
    modul_->GetStreamTime(time, blockIndex);
  }
  writer_.ProcessBlock(time);
  record_->Lock();
  // A recording has no averages to count; 1 says that something has been recorded.
  header_.averages = record_->GetRecording().recorded > 0 ? 1 : 0;
  record_->Unlock();
  if (writer_.IsFinished()) {
    // The qualified name calls this class's version directly, even if a derived class overrides
    // FreeBuffers.
    DataProcessorRecord::FreeBuffers();
    done_ = 1;
  }
}

void DataProcessorRecord::FreeBuffers() {
  // The status is written while the writer still has its buffers.
  writer_.WriteStatus();
  writer_.FreeBuffers();
}

// A failed recording sets done_ as well, so the writer's own state decides whether it counts as
// completed.
bool DataProcessorRecord::IsCompleted() const { return done_ != 0 && writer_.IsFinished(); }
