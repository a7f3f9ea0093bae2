#pragma once
// The published form of one measurement: a cell mutex "M5200_<opcname>" and four shared
// blocks "M5200_<opcname>_STATUS" (status word), "_PARAM" (the definition chunk), "_HEAD"
// (the 131-byte record header) and "_DATA" (the record in the old layout). The monitoring
// program on the same computer takes the cell mutex, then reads the blocks; every write
// here holds the cell mutex, so the reader never sees a HEAD of one record with the DATA
// of another. Waits for the mutexes are bounded (NamedMutex): a reader that hangs holding
// the cell mutex costs a record, never the measurement.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ipc/NamedMutex.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
class DataBufferOld;
}  // namespace m7100
class OnlineRegulator;

// What a cell publishes of its buffer, prepared before each write.
class OnlineData {
 public:
  explicit OnlineData(m7100::DataBuffer* buffer);
  ~OnlineData();
  OnlineData(const OnlineData&) = delete;
  OnlineData& operator=(const OnlineData&) = delete;

  // Takes the buffer's current record into the header copy and the old record; false
  // when the buffer's condition holds the record back (nothing is to be published).
  bool prepare();
  // Rewrites the definition bytes when the definition differs from the copy.
  void serializeParam(const MeasDef& definition);

  m7100::DataBuffer& buffer() { return *buffer_; }
  m7100::DataBufferOld& oldRecord() { return *old_; }
  const char* opcname() const { return opcname_; }
  MeasHeader::Bytes& header() { return header_; }
  std::vector<BYTE>& paramBytes() { return param_; }
  std::uint32_t dataLength() const;

  bool paramChanged = false;
  // The regulator's letter for the last published record ('X' evaluated and not stored);
  // 0 before the first. Read by other threads.
  std::atomic<char> reason{0};

 private:
  m7100::DataBuffer* buffer_;
  char opcname_[128] = {};
  std::unique_ptr<m7100::DataBufferOld> old_;
  MeasHeader::Bytes header_{};
  MeasDef definition_;
  std::vector<BYTE> param_;
};

// The log of one cell's measurement steps.
class OnlineLogger {
 public:
  virtual ~OnlineLogger() = default;
  virtual void Log(const CString& text) = 0;
};

// One processor's output, written after the processor has stored a record and released
// its buffer's lock. A cell whose shared memory could not be made stays in service and
// publishes nothing.
class OnlineCell {
 public:
  static constexpr DWORD kStatusSize = 4;
  static constexpr DWORD kParamSize = 176;
  static constexpr DWORD kHeadSize = MeasHeader::kSize;

  // Throws std::runtime_error for a null buffer or a buffer without an old layout.
  explicit OnlineCell(m7100::DataBuffer* buffer);
  virtual ~OnlineCell();
  OnlineCell(const OnlineCell&) = delete;
  OnlineCell& operator=(const OnlineCell&) = delete;

  virtual void write();
  // The regulator's log from its level 3 on, else none.
  virtual OnlineLogger* getLogger();
  // The processor's definition, which may have changed; PARAM follows at the next write.
  virtual void updateParam(const MeasDef& definition);
  // Marks the blocks released (readers see in-use 0) and drops them and the mutex.
  void release();

  bool hasSharedMemory() const { return memData_ != nullptr; }
  // Decides which published records become packets; only while the on-line queue exists
  // and the measurement has on-line output.
  OnlineRegulator* regulator() const { return regulator_.get(); }
  // The reason letter of the last published record (0 before the first).
  char reason() const { return data_ ? data_->reason.load() : 0; }
  std::uint32_t status() const { return status_; }

 protected:
  // A cell without buffer and shared memory, for stand-ins.
  OnlineCell();

 private:
  std::unique_ptr<SharedMemoryBlock> createSharedBlock(const std::string& prefix, const char* kind, DWORD capacity);
  void createShared();
  bool publish();
  void dropShared();

  std::uint32_t status_ = 0;
  std::unique_ptr<OnlineData> data_;
  NamedMutex mutex_;
  std::unique_ptr<SharedMemoryBlock> memStatus_;
  std::unique_ptr<SharedMemoryBlock> memParam_;
  std::unique_ptr<SharedMemoryBlock> memHead_;
  std::unique_ptr<SharedMemoryBlock> memData_;
  std::unique_ptr<OnlineRegulator> regulator_;
};
