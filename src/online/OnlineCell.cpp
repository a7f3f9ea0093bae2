/*
 * Publishes the current record of a buffer through named shared memory. A write first has the
 * cell's data object convert the record to the old layout and adjust a byte copy of the header,
 * then copies status, header, a changed definition and the data into their blocks under a named
 * mutex, and last tells the regulator, if there is one. A cell whose shared memory could not be
 * made goes on without it, so its regulator still hears of new records.
 */
#include "online/OnlineCell.h"

#include <cstring>
#include <stdexcept>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferOld.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "datamodel/records/RecordStatus.h"
#include "files/ProjectItem.h"
#include "online/OnlineQueue.h"
#include "online/OnlineRegulator.h"
#include "settings/InstrumentGlobals.h"
#include "texts/DateTexts.h"

namespace {

// Byte positions in the header as ToBytes lays it out; prepare patches such fields in place, so a
// changed layout needs changed positions.
constexpr std::size_t kDataLengthAt = 57;
constexpr std::size_t kValueCountAt = 53;
constexpr std::size_t kHoldBackAt = 81;
constexpr std::size_t kStatusAt = 61;
constexpr std::size_t kAveragesAt = 87;
constexpr int kRawType = 23;

std::uint32_t GetU32(const MeasHeader::Bytes& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // The lowest byte comes first: 01 02 00 00 gives 513. Going byte by byte also suits fields that
  // start at odd positions.
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return v;
}

void SetU32(MeasHeader::Bytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// Write failures repeat with every record; one line an hour per text is enough.
void LogFailure(const wchar_t* text) { MainLog.WriteThrottled(0, FormatLastErrorText(text)); }

}  // namespace

OnlineData::OnlineData(m7100::DataBuffer* buffer) : buffer_(buffer) {
  if (!buffer_) throw std::runtime_error("OnlineData: null buf");
  definition_ = buffer_->GetMeasDef();
  old_ = m7100::DataBufferOld::Create(definition_.type, definition_.innerType);
  if (!old_) throw std::runtime_error("OnlineData: unknown data buffer");
  old_->Allocate(static_cast<std::uint32_t>(definition_.GetValueCount()));
  buffer_->GetItem().FormatName(opcname_, sizeof opcname_, true);
  MainLog.WriteLog(0, L"OnlineData: id = %d, opcname = %hs", static_cast<int>(buffer_->GetItem().id), opcname_);
  param_.assign(definition_.ChunkSize(), 0);
  m7100::StreamMem stream;
  if (param_.empty() || !stream.Attach(param_.data(), static_cast<std::uint32_t>(param_.size())))
    throw std::runtime_error("OnlineData: open stream memory");
  if (!definition_.Write(stream)) throw std::runtime_error("OnlineData: write param");
}

OnlineData::~OnlineData() = default;

std::uint32_t OnlineData::dataLength() const { return GetU32(header_, kDataLengthAt); }

bool OnlineData::prepare() {
  buffer_->GetHeader().ToBytes(header_);
  if (buffer_->IsConditionBlocking()) {
    // A blocked record is not published, but flag is set on the old record; the next call that
    // gets through copies flag into the header and then clears it.
    old_->flag = 1;
    return false;
  }
  buffer_->ExportToOld(*old_);
  SetU32(header_, kDataLengthAt, old_->GetDataSize());
  header_[kHoldBackAt] = old_->flag;
  old_->flag = 0;
  if (!definition_.IsValueType() && !definition_.IsBinary() && static_cast<int>(definition_.type) != kRawType) {
    const InstrumentGlobals& globals = GetInstrumentGlobals();
    if (m7100::HasOtherStatus(globals.LimitLevel1Enabled(), globals.LimitLevel2Enabled(), GetU32(header_, kStatusAt)) &&
        GetU32(header_, kAveragesAt) == 0) {
      // From here the header announces no values and no data, so publish leaves the data block
      // untouched.
      SetU32(header_, kValueCountAt, 0);
      SetU32(header_, kDataLengthAt, 0);
    }
  }
  return true;
}

void OnlineData::serializeParam(const MeasDef& definition) {
  // An unchanged definition is not serialized again; a changed one reaches the shared block with a
  // later publish, not here.
  if (definition == definition_) return;
  definition_ = definition;
  paramChanged = true;
  param_.resize(definition_.ChunkSize(), 0);
  m7100::StreamMem stream;
  if (param_.empty() || !stream.Attach(param_.data(), static_cast<std::uint32_t>(param_.size()))) {
    MainLog.WriteLog(0, L"OnlineData::serializeParam: error open stream (%d)", static_cast<int>(stream.GetError()));
    return;
  }
  if (!definition_.Write(stream))
    MainLog.WriteLog(0, L"OnlineData::serializeParam: error write structure (%d)", static_cast<int>(stream.GetError()));
}

OnlineCell::OnlineCell(m7100::DataBuffer* buffer) {
  if (!buffer) throw std::runtime_error("OnlineCell: null buf");
  data_ = std::make_unique<OnlineData>(buffer);
  // Made outside the try below, so failing shared memory costs the cell its blocks but not its
  // regulator, while an exception from the data object or the regulator leaves the constructor.
  if (GetOnlineQueue() != nullptr && buffer->GetItem().node.measurement.onlineOutput != 0)
    regulator_ = std::make_unique<OnlineRegulator>(*data_);
  try {
    createShared();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"OnlineCell %d: error while creating shared mem: %hs %s",
                     static_cast<int>(buffer->GetItem().id), e.what(), GetLastErrorText());
    dropShared();
  }
}

OnlineCell::OnlineCell() = default;

OnlineCell::~OnlineCell() { release(); }

std::unique_ptr<SharedMemoryBlock> OnlineCell::createSharedBlock(const std::string& prefix, const char* kind,
                                                                 DWORD capacity) {
  const std::string part = prefix + "_" + kind;
  auto block = std::make_unique<SharedMemoryBlock>(part);
  if (!block->Create(capacity)) throw std::runtime_error("Online cell: could not create shared memory " + part);
  return block;
}

void OnlineCell::createShared() {
  const std::string prefix = std::string("M5200_") + data_->opcname();
  if (!mutex_.Create(prefix)) throw std::runtime_error("OnlineCell: could not create mutex");
  // The capacity is fixed here from the present size; publish refuses a record that has grown
  // beyond it.
  const DWORD dataCapacity = data_->buffer().GetOldDataSize(data_->oldRecord());
  memStatus_ = createSharedBlock(prefix, "STATUS", kStatusSize);
  memParam_ = createSharedBlock(prefix, "PARAM", kParamSize);
  memHead_ = createSharedBlock(prefix, "HEAD", kHeadSize);
  auto data = createSharedBlock(prefix, "DATA", dataCapacity);
  if (!mutex_.Lock()) throw std::runtime_error("OnlineCell: could not lock mutex");
  memStatus_->Write(&status_, kStatusSize);
  std::vector<BYTE>& param = data_->paramBytes();
  memParam_->Write(param.data(), static_cast<DWORD>(param.size()));
  mutex_.Unlock();
  // Handed over last, so a throw in the steps above leaves memData_ empty.
  memData_ = std::move(data);
}

void OnlineCell::write() {
  if (!data_) return;
  if (GetLogSwitches().logOpcSaves) {
    const MeasHeader& header = data_->buffer().GetHeader();
    MainLog.WriteLog(0, L"OnlineCell %d saving, %s %s", static_cast<int>(header.itemId), FormatFileTime(header.time),
                     header.status != 0 ? L"corrupt" : L"ok");
  }
  if (!data_->prepare()) return;
  // Set before publishing, so that the status block shows the bit together with the first record.
  status_ |= 1u;
  if (hasSharedMemory()) publish();
  // Reached even when publishing failed or there is no shared memory; for a blocked record the
  // method has already returned.
  if (regulator_) regulator_->onCellWrite();
}

OnlineLogger* OnlineCell::getLogger() { return regulator_ ? regulator_->getLogger() : nullptr; }

bool OnlineCell::publish() {
  const std::uint32_t length = data_->dataLength();
  // Checked before the lock and the first write, so an oversized record leaves the blocks as the
  // previous one filled them.
  if (length > memData_->GetCapacity()) {
    MainLog.WriteLog(0, L"OnlineCell %d data len > allocated data len", static_cast<int>(GetU32(data_->header(), 0)));
    return false;
  }
  if (!mutex_.Lock()) {
    LogFailure(L"OnlineCell::write: err m_mutex.Lock");
    return false;
  }
  bool ok = memStatus_->Write(&status_, kStatusSize);
  if (!ok) LogFailure(L"OnlineCell::write: err m_mem_status->Write");
  // After a failed status or header write the remaining blocks are skipped, but the mutex is still
  // unlocked at the end.
  if (ok && !(ok = memHead_->Write(data_->header().data(), kHeadSize)))
    LogFailure(L"OnlineCell::write: err m_mem_head->Write");
  // A failed definition write does not fail the record: paramChanged stays set and the next
  // publish tries again.
  if (ok && data_->paramChanged) {
    std::vector<BYTE>& param = data_->paramBytes();
    if (memParam_->Write(param.data(), static_cast<DWORD>(param.size())))
      data_->paramChanged = false;
    else
      LogFailure(L"OnlineCell::write: err m_mem_param->Write");
  }
  if (ok && length != 0 && !(ok = memData_->Write(data_->oldRecord().GetData(), length)))
    LogFailure(L"OnlineCell::write: err m_mem_data->Write");
  if (!mutex_.Unlock()) LogFailure(L"OnlineCell::write: err m_mutex.Unlock");
  return ok;
}

void OnlineCell::updateParam(const MeasDef& definition) {
  if (data_) data_->serializeParam(definition);
}

// A cell that failed half-way may have joined blocks of another live cell of its name;
// marking those released would silence that cell, so they are only let go (blocks this
// cell made itself vanish with their objects).
void OnlineCell::dropShared() {
  mutex_.Close();
  memStatus_.reset();
  memParam_.reset();
  memHead_.reset();
  memData_.reset();
}

void OnlineCell::release() {
  // The lock is tried but not required: the blocks are released even without it. After dropShared
  // no block is left, so a second call finds nothing to release.
  const bool locked = mutex_.GetHandle() && mutex_.Lock();
  for (auto* block : {&memStatus_, &memParam_, &memHead_, &memData_}) {
    if (*block) (*block)->Release();
  }
  // Unlocking has to come before dropShared, which closes the mutex.
  if (locked) mutex_.Unlock();
  dropShared();
  regulator_.reset();
}
