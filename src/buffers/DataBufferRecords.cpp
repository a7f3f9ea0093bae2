// The record path of every buffer: new data from processors, the live record's reset,
// the item's data file (opened, indexed, selected from, appended to, shortened) and the
// base forms of the payload operations.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferOld.h"
#include "buffers/ItemOwnerProject.h"
#include "core/fs/FileOps.h"
#include "core/io/StreamFileBuffered.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/records/TrendTimer.h"
#include "datamodel/units/Unit.h"
#include "files/DataFileRecord.h"
#include "files/ItemNames.h"

namespace m7100 {

namespace {

// Payload sizes are computed in 64 bits but stored in the header as 32 bits, so both write paths
// compare against this limit, 4294967295, before they narrow the value. A size of 4294967296 would
// otherwise be stored as 0.
constexpr std::uint64_t kMaxPayload = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// ---- Base forms of the payload operations

std::uint32_t DataBuffer::GetExtraDataSize() const { return 0; }

// Reports success because having no extra data is not a failure, which matches the size of 0 given
// by GetExtraDataSize.
bool DataBuffer::WriteExtraData(Stream& stream) {
  (void)stream;
  return true;
}

// The base form gives every channel the same unit. It reads currentDef_, so the answer follows the
// selected record and not necessarily the live one.
Unit DataBuffer::GetUnit(int channel) const {
  (void)channel;
  return currentDef_->GetUnitOrDefault();
}

// With this 0 and the 0 from WriteData, IsPayloadWritten compares 0 with 0, so a buffer without
// its own payload still writes valid records consisting of a header alone. A class overriding one
// of the two must keep the other in step.
std::uint64_t DataBuffer::GetDataSize(std::uint32_t count) const {
  (void)count;
  return 0;
}

// A minimum of 0 makes IsRecordReadable accept the record without looking at its payload, so a
// class that reads payloads relies on its own override for that check.
std::uint64_t DataBuffer::GetMinimumDataSize(std::uint32_t count) const {
  (void)count;
  return 0;
}

bool DataBuffer::ExportToOld(DataBufferOld& old) {
  (void)old;
  return false;
}

bool DataBuffer::ImportFromOld(DataBufferOld& old) {
  (void)old;
  return false;
}

std::uint32_t DataBuffer::GetOldDataSize(DataBufferOld& old) const { return old.GetDataSize(); }

double* DataBuffer::GetDataPointer() { return nullptr; }

std::uint64_t DataBuffer::WriteData(Stream& stream) {
  (void)stream;
  return 0;
}

// The base form demands an exact match: 400 bytes announced and 396 written counts as a failed
// record, and the caller then cuts it off.
bool DataBuffer::IsPayloadWritten(std::uint64_t expected, std::uint64_t written) const { return written == expected; }

bool DataBuffer::ReadRecord(int index) {
  (void)index;
  return false;
}

void DataBuffer::ClearLiveTrend() {
  if (liveTrend_) liveTrend_->Clear();
}

// ---- New data and the live record

bool DataBuffer::NewData(const MeasHeader& header, bool finalFlag, bool restartFlag) {
  liveHeader_ = header;
  // A restart that arrives with a count of 0 is taken as one average. Without the restart flag a 0
  // stays 0.
  if (restartFlag && liveHeader_.averages == 0) liveHeader_.averages = 1;
  // The short count saturates instead of wrapping: 300 averages become 255, where a plain cast
  // would give 44.
  liveHeader_.averagesShort = static_cast<BYTE>(std::min<std::uint32_t>(liveHeader_.averages, 255));
  hasData_ = 1;
  newData_ = 1;
  displayChanged_ = 1;
  final_ = finalFlag ? 1 : 0;
  lastDataTime_ = liveHeader_.time;
  lastAverageCount_ = liveHeader_.averages;

  bool result = true;
  // An open stream means records are written as they arrive. Otherwise the data is marked unsaved,
  // which is what AppendToFile later looks for.
  if (dataStream_.IsOpen()) {
    // Records go behind the last one, wherever a reader left the stream.
    const bool atEnd = dataStream_.SeekEnd(0);
    // Remembered as the rollback point. If writing fails, the file is cut back to here, so that no
    // partial record stays between the earlier records and the next one.
    const std::int64_t position = dataStream_.Tell();
    result = atEnd && position >= 0 && WriteLiveRecord();
    if (!result) {
      if (position >= 0) {
        dataStream_.SeekBegin(position);
        dataStream_.Truncate(position);
      }
      TrendTimer::Global().SetHold(1);
      MainLog.WriteLog(0, L"DataBuffer::NewData: record of item %u not written to \"%s\" (code %d)", item_.id,
                       dataStreamPath_, dataStream_.GetError());
    }
  } else {
    unsaved_ = 1;
  }

  // Interim data never reaches the trend; a point is added, or the trend cleared, when a result is
  // final.
  if (liveTrend_ && final_ != 0) {
    if (trendEnabled_ != 0 && liveHeader_.status != 0)
      liveTrend_->Clear();
    else
      PushTrendPoint();
  }
  return result;
}

// Writes the live record at the stream's present position and leaves cleanup to NewData, which
// truncates after a false result.
bool DataBuffer::WriteLiveRecord() {
  // Interim data is not stored, and that counts as success, so the caller neither rolls back nor
  // logs.
  if (final_ == 0) return true;
  const std::uint64_t size = GetDataSize(liveHeader_.valueCount);
  if (size > kMaxPayload) return false;
  liveHeader_.payloadSize = static_cast<std::uint32_t>(size);
  std::uint64_t headerBytes = 0;
  // The first record since OpenOutputFile carries the full definition and sensor descriptors,
  // which the following ones rely on.
  const bool first = recordsAppended_ == 0;
  if (first) {
    MeasDef def = GetMeasDef();
    headerBytes = AppendDataRecord(dataStream_, liveHeader_, def, liveAc_, liveDc_);
  } else {
    // A following record inherits definition and descriptors: its flags say none follow.
    headerBytes = AppendHeaderOnlyRecord(dataStream_, liveHeader_);
  }
  if (headerBytes == 0) return false;
  const std::uint64_t payloadBytes = WriteData(dataStream_);
  if (!IsPayloadWritten(size, payloadBytes)) return false;
  // Set after header and payload have both gone out. If the first record fails and is cut off, the
  // next attempt writes the definition again instead of a header that inherits from nothing.
  if (first) recordsAppended_ = 1;
  TrendTimer::Global().AddWrite(headerBytes + payloadBytes);
  return true;
}

void DataBuffer::Reset() { ResetLiveState(); }

void DataBuffer::UpdateMeasDef(const MeasDef& def) {
  // An incompatible definition is dropped silently: nothing changes and the project is not told.
  if (!MeasDef::IsCompatible(GetMeasDef(), def)) return;
  // Any changed setting of the record (another input or window included) makes the data
  // shown so far data of other settings.
  const bool sameSettings = GetMeasDef().HasSameSettings(def);
  GetMeasDef() = def;
  displayChanged_ = 1;
  const int count = def.GetValueCount();
  // A negative count becomes 0; cast directly, -1 would turn into 4294967295 values.
  const std::uint32_t valueCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
  if (!sameSettings || valueCount != liveHeader_.valueCount) {
    liveHeader_.valueCount = valueCount;
    Reset();
  }
  if (project_ != nullptr) project_->ReplaceItem(item_, 1);
}

// ---- The item's data file

bool DataBuffer::OpenFile(const std::wstring& folder, const std::wstring& fileName) {
  index_.ClearEntries();
  FinishOutput();
  CloseDataStream();
  // SelectRecord leaves the current pointers aimed at index entries, and those entries have just
  // been cleared, so the pointers go back to the live record.
  PointAtLiveRecord();
  fileName_ = fileName;

  const std::wstring path = MakeDataFilePath(folder, item_.id);
  // Write access is tried first and read access second, so a file that cannot be written can still
  // be shown.
  if (!OpenDataStream(path, StreamMode::ReadWrite) && !OpenDataStream(path, StreamMode::Read)) {
    if (CheckPathExists(path) != NoError) return true;  // an item without records
    MainLog.WriteLog(0, L"DataBuffer::OpenFile: data file \"%s\" exists but cannot be opened", path);
    return false;
  }
  // The file may end inside its last record: that is left out and the records before it
  // stay readable (the next opening for appending cuts it off).
  std::int64_t completeEnd = 0;
  const bool loaded = LoadCompleteRecords(index_, dataStream_, GetMeasDef(), liveAc_, liveDc_, item_.id, completeEnd);
  // If the last complete record ends at 900 in a file of 1000 bytes, the 100 bytes behind it are
  // reported here and the load still succeeds.
  if (loaded && completeEnd < dataStream_.Size()) {
    MainLog.WriteLog(0, L"DataBuffer::OpenFile: the record at offset %I64d of \"%s\" is cut short and left out",
                     completeEnd, path);
  }
  return loaded;
}

bool DataBuffer::OpenOutputFile(const std::wstring& folder) {
  // Makes the next record written a full one with its definition, even if the file already holds
  // records.
  recordsAppended_ = 0;
  const std::wstring path = MakeDataFilePath(folder, item_.id);
  // A torn tail has to go before the file is opened for appending, or new records would be placed
  // behind the fragment.
  if (!CutTornRecord(path, GetMeasDef(), liveAc_, liveDc_, item_.id)) return false;
  return OpenDataStream(path, StreamMode::Append);
}

bool DataBuffer::CloseOutputFile() {
  FinishOutput();
  CloseDataStream();
  return true;
}

// Selects by exact time. Without a match the buffer falls back to an empty live record, so data of
// the former selection is not shown under the new time.
void DataBuffer::Select(const FILETIME& time) {
  if (index_.FindExact(time)) {
    SelectRecord(index_.FoundIndex());
    return;
  }
  hasData_ = 0;
  PointAtLiveRecord();
  ResetLiveState();
}

// Checks a record's claims before memory is allocated for it. The index must already be in range,
// which SelectRecord ensures.
bool DataBuffer::IsRecordReadable(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  const std::uint32_t count = entry.header.valueCount;
  // The count is later passed to Allocate as an int, where a larger value could turn negative.
  if (count > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return false;
  const std::uint64_t needed = GetMinimumDataSize(count);
  if (needed == 0) return true;
  // The claimed values must fit the payload: if a class needs 4 bytes per value, 1000 values in a
  // payload of 3000 bytes are refused.
  if (needed > entry.header.payloadSize || !dataStream_.IsOpen()) return false;
  const std::int64_t fileSize = dataStream_.Size();
  // The sum is formed in 64 bits, so an offset plus a payload near 4 GB does not wrap and pass as
  // small.
  return entry.payloadOffset >= 0 && entry.payloadOffset + std::int64_t{entry.header.payloadSize} <= fileSize;
}

bool DataBuffer::SelectRecord(int index) {
  displayChanged_ = 1;
  if (index < 0 || index >= index_.Count()) {
    hasData_ = 0;
    return false;
  }
  // Tested before the current pointers move, so a refused record leaves them where they were and
  // just clears hasData_.
  if (!IsRecordReadable(index)) {
    const MeasHeader& header = index_.Entry(index).header;
    MainLog.WriteLog(0, L"DataBuffer::SelectRecord: record %d of item %u claims %u values in %u payload bytes",
                     index, item_.id, header.valueCount, header.payloadSize);
    hasData_ = 0;
    return false;
  }
  const DataFileIndexEntry& entry = index_.Entry(index);
  // These point into the index and are not copies. Code that clears or removes entries has to move
  // them away, as OpenFile and DeleteLastRecord do.
  currentHeader_ = &entry.header;
  currentDef_ = &entry.def;
  currentAc_ = &entry.acSensors;
  currentDc_ = &entry.dcSensors;
  if (!Allocate(static_cast<int>(entry.header.valueCount))) {
    hasData_ = 0;
    return false;
  }
  ReadRecord(index);
  PostRead();
  hasData_ = 1;
  return true;
}

bool DataBuffer::ReadRawPayload(int index, RecordReadBuffer& buffer) {
  if (index < 0 || index >= index_.Count()) return false;
  return buffer.Prepare(&index_.Entry(index), dataStream_);
}

int DataBuffer::ExtendTimeRange(FILETIME& first, FILETIME& last) const { return index_.ExtendTimeRange(first, last); }

bool DataBuffer::FindFirstRecordNotBefore(const FILETIME& time, FILETIME& result) const {
  return index_.FindFirstNotBefore(time, result);
}

bool DataBuffer::FindLastRecordNotAfter(const FILETIME& time, FILETIME& result) const {
  return index_.FindLastNotAfter(time, result);
}

bool DataBuffer::FindFirstRecordAfter(const FILETIME& time, FILETIME& limit) const {
  return index_.NextTimeAfter(time, limit);
}

bool DataBuffer::FindLastRecordBefore(const FILETIME& time, FILETIME& limit) const {
  return index_.PreviousTimeBefore(time, limit);
}

// Saves the unsaved live record under the given time. Returns true when there is nothing to save,
// so true does not prove that a record was written.
bool DataBuffer::AppendToFile(const std::wstring& folder, const FILETIME& time, const std::wstring& fileName) {
  fileName_ = fileName;
  if (item_.node.measurement.valid == 0 || unsaved_ == 0 || hasData_ == 0) return true;

  const std::wstring path = MakeDataFilePath(folder, item_.id);
  StreamFileBuffered file;
  if (!CutTornRecord(path, GetMeasDef(), liveAc_, liveDc_, item_.id) || !file.OpenAppend(path.c_str())) {
    MainLog.WriteLog(0, L"DataBuffer::AppendToFile: data file \"%s\" cannot be opened; the record stays unsaved", path);
    return false;
  }
  const std::uint64_t size = GetDataSize(liveHeader_.valueCount);
  bool ok = size <= kMaxPayload;
  // Taken after the torn tail is cut, so this is the end of the last complete record and the place
  // to return to if writing fails.
  const std::int64_t position = file.Tell();
  if (ok) {
    liveHeader_.payloadSize = static_cast<std::uint32_t>(size);
    liveHeader_.time = time;
    if (FileTimeIsZero(liveHeader_.measTime)) liveHeader_.measTime = time;
    MeasDef def = GetMeasDef();
    // Stored means on the disc: the record is synced before it counts as saved.
    ok = position >= 0 && AppendDataRecord(file, liveHeader_, def, liveAc_, liveDc_) != 0 &&
         IsPayloadWritten(size, WriteData(file)) && file.Commit();
  }
  if (ok) {
    StoreCurrentValue();
    // Cleared on success alone; after a failure the flag stays set and a later call can try again.
    unsaved_ = 0;
  } else {
    // Bytes still buffered go out (or are dropped) before the cut, so that nothing of the
    // record reaches the file after it.
    file.Flush();
    if (position >= 0) file.Truncate(position);
    MainLog.WriteLog(0, L"DataBuffer::AppendToFile: record of item %u not written to \"%s\" (code %d)", item_.id,
                     path, file.GetError());
  }
  if (project_ != nullptr) project_->ReplaceItem(item_, 0);
  file.Close();
  return ok;
}

// Removes the record if its time is that of the last index entry. With no entries or another time
// there is nothing to do, and that returns true.
bool DataBuffer::DeleteLastRecord(const FILETIME& time, const std::wstring& folder) {
  const int count = index_.Count();
  if (count == 0 || !FileTimeEqual(index_.Entry(count - 1).header.time, time)) return true;
  const DataFileIndexEntry& last = index_.Entry(count - 1);
  // Only the record at the end of the file can be cut off without taking others along.
  for (const DataFileIndexEntry& entry : index_.Entries()) {
    // Index order and file order may differ: if the last entry starts at 500 and another at 800,
    // cutting at 500 would destroy both.
    if (entry.headerOffset > last.headerOffset) {
      MainLog.WriteLog(0, L"DataBuffer::DeleteLastRecord: the latest record of item %u is not the last in its file",
                       item_.id);
      return false;
    }
  }
  bool cut = false;
  if (dataStream_.IsOpen()) {
    cut = dataStream_.Truncate(last.headerOffset);
  } else {
    StreamFile file;
    cut = file.OpenReadWrite(MakeDataFilePath(folder, item_.id).c_str()) && file.Truncate(last.headerOffset);
  }
  // The file is cut before anything else changes, so a failure here leaves images, item values and
  // index as they were.
  if (!cut) return false;

  DeleteDir(MakeImageFilePath(folder, item_.id, time));
  DeleteDir(MakeImageFilePathIn(folder, item_.id, time));
  ItemValue& value = item_.node.measurement.currentValue;
  value.Clear();
  value.MarkInvalid();
  // The record shown may be the one removed.
  if (currentHeader_ == &last.header) {
    hasData_ = 0;
    PointAtLiveRecord();
  }
  index_.RemoveEntry(count - 1);
  const int left = index_.Count();
  if (left > 0) {
    // With three records left, entry 1 becomes the previous value and entry 2 the current one.
    // With one left no previous value is set here, and with none the current value stays cleared
    // and invalid.
    if (left >= 2) {
      ItemValue previous;
      FillItemValue(previous, index_.Entry(left - 2));
      item_.node.measurement.KeepAsPreviousInBuffer(previous);
    }
    FillItemValue(value, index_.Entry(left - 1));
  }
  if (project_ != nullptr) project_->ReplaceItem(item_, 0);
  return true;
}

bool DataBuffer::StoreItemToProject() {
  if (project_ == nullptr) return false;
  const ItemValue& value = item_.node.measurement.currentValue;
  // The stored value belongs to the data shown when their times are equal. A valid value with
  // another time is passed on as one to keep.
  const bool ofCurrentData = hasData_ != 0 && FileTimeEqual(currentHeader_->time, value.time);
  const bool keep = value.HasValidFlags() && !ofCurrentData;
  // The project signals success with 0, which is turned into true here.
  return project_->StoreMeasuredItem(item_, keep, 0) == 0;
}

}  // namespace m7100
