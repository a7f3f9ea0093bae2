#pragma once
// Writing records into a record-structured data file and reading single records back.
// A data file is records one after the other, no file header: each record is a
// MeasHeader, the measurement definition when the header's definition flag is set,
// the descriptors of the first two channels as far as their flags are set (DC chunks
// for DC measurements, AC chunks otherwise), then exactly the header's payload size
// in bytes. A record without definition or descriptors inherits those of the record
// before it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

struct DataFileIndexEntry;
class DataFileIndex;

// Channels whose descriptors travel with a record: the definition's channel count, 0
// for speed and binary-input measurements and for three channels or more.
int RecordDescriptorChannels(const MeasDef& def);

// Writes header, definition and descriptors at the stream's position and returns the
// bytes written (0 on failure, the stream holds the code). Sets the header's three
// flags and its short average count at 24 from the full one at 87 (at most 255), so
// the caller's header carries what was written. A descriptor list shorter than the
// channel count is written as if extended with zero-filled descriptors. The caller
// writes the payload next.
std::uint32_t AppendDataRecord(m7100::Stream& stream, MeasHeader& header, MeasDef& def,
                               const std::vector<AcSensor>& acSensors, const std::vector<DcSensor>& dcSensors);

// A following record of a stream of records of one measurement: only the header, its
// three flags cleared (the record inherits definition and descriptors). Returns the
// bytes written or 0.
std::uint32_t AppendHeaderOnlyRecord(m7100::Stream& stream, MeasHeader& header);

// Reads a header and the definition that follows it; false also for a record without
// a definition.
bool ReadRecordHeaderAndDef(m7100::Stream& stream, MeasHeader& header, MeasDef& def);

// Indexes a data file from the stream's position (DataFileIndex::Load) and leaves out
// the records that the file ends inside of, as an append cut off by a crash leaves the
// last one. completeEnd receives the offset where the last complete record ends (the
// start for none). False when a record stops the scan for another reason than the end
// of the file; the entries before it stay.
bool LoadCompleteRecords(DataFileIndex& index, m7100::Stream& stream, const MeasDef& itemDef,
                         const std::vector<AcSensor>& acSensors, const std::vector<DcSensor>& dcSensors,
                         std::uint32_t itemId, std::int64_t& completeEnd);

// Readies a data file for appending: a record that the file ends inside of (an append
// that a crash cut off) is cut off, logged, and the cut synced, so that the next record
// follows the last complete one; written behind the torn one it could never be read,
// nor could anything after it. A file whose scan stops for another reason is left as it
// is. True for a missing file and a file that needs no cut; false when the file cannot
// be read or cut.
bool CutTornRecord(const std::wstring& path, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
                   const std::vector<DcSensor>& dcSensors, std::uint32_t itemId);

// Zero-filled descriptors (size word kept), the stand-ins of missing list entries.
AcSensor ZeroAcSensor();
DcSensor ZeroDcSensor();

// The payload of one indexed record, read on demand into a buffer that only grows.
class RecordReadBuffer {
 public:
  // Remembers the entry (false for none), makes room for its payload and reads it
  // from the entry's payload offset. A payload larger than the bytes the file holds
  // from that offset fails with 2 before any allocation.
  bool Prepare(const DataFileIndexEntry* entry, m7100::Stream& stream);

  const BYTE* Data() const { return data_.get(); }
  std::uint32_t Size() const { return size_; }
  std::uint32_t Capacity() const { return capacity_; }
  const DataFileIndexEntry* Entry() const { return entry_; }

 private:
  std::unique_ptr<BYTE[]> data_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  const DataFileIndexEntry* entry_ = nullptr;
};

// A position within a data file as the file converters keep it.
struct DataFilePosition {
  std::uint32_t words[4] = {};
  void Clear() { words[0] = words[1] = words[2] = words[3] = 0; }
};
