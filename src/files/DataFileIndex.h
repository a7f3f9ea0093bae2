#pragma once
// The in-memory index of a record-structured data file (see DataFileRecord.h): one
// entry per record with the header, the definition and descriptors in force, the
// payload's offset and, for single-value and binary-input measurements, the values
// themselves. Built by one scan of the file that reads only what the index keeps and
// skips the payloads; entries are sorted by record time, equal times made unique one
// FILETIME unit apart.

#include <cstdint>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/Sensors.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

struct DataFileIndexEntry {
  std::int64_t headerOffset = 0;
  MeasHeader header;
  MeasDef def;
  std::vector<AcSensor> acSensors;
  std::vector<DcSensor> dcSensors;
  std::int64_t payloadOffset = 0;
  std::vector<double> values;  // leading payload values of single-value types
  BYTE binaryValue = 0;        // payload of a binary-input record
};

// Why the last Load stopped before the end of the file.
enum class DataFileStop {
  None,
  ForeignItem,        // a record of another item
  ForeignType,        // a definition of another measurement type
  BadDefinition,      // the definition could not be read
  BadDescriptor,      // a channel descriptor could not be read
  BadPayload,         // the payload could not be read or skipped
};

class DataFileIndex {
 public:
  DataFileIndex() = default;

  // Drops the entries and their storage and resets the lookup state.
  void Clear();
  // The same, keeping the storage.
  void ClearEntries();

  // Builds the index from the stream's position to the end. False when a record
  // stops the scan (LastStop tells why, the stream holds a code; the entries before
  // it stay, sorted as always); a header cut short ends the file. An empty file is an
  // empty index. Each record's descriptors are read as far as the definition in force
  // for it has channels (at most two).
  bool Load(m7100::Stream& stream, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
            const std::vector<DcSensor>& dcSensors, std::uint32_t itemId);
  DataFileStop LastStop() const { return lastStop_; }
  std::int64_t LastStopOffset() const { return lastStopOffset_; }
  // Reading the record that stopped the scan ran into the end of the file.
  bool LastStopReachedEnd() const { return lastStopReachedEnd_; }

  // Sorts by time and makes equal times strictly increasing (the file keeps its times).
  void SortByTime();

  int Count() const { return static_cast<int>(entries_.size()); }
  const DataFileIndexEntry& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  const std::vector<DataFileIndexEntry>& Entries() const { return entries_; }
  void Add(const DataFileIndexEntry& entry) { entries_.push_back(entry); }
  // Drops one entry (nothing for an index out of range); the lookup state is reset.
  void RemoveEntry(int index);

  // Binary search for exactly this time. Not found: the nearest entries before
  // (possibly -1) and after (possibly the count) are kept.
  bool FindExact(const FILETIME& time);
  bool IsFound() const { return found_ != 0; }
  int FoundIndex() const { return foundIndex_; }
  int BeforeIndex() const { return beforeIndex_; }
  int AfterIndex() const { return afterIndex_; }

  // First entry strictly later than the time / last entry strictly earlier; -1 for none.
  int IndexAfter(const FILETIME& time) const;
  int IndexBefore(const FILETIME& time) const;
  // Strict neighbours that narrow a limit: the first entry later than the time, when
  // earlier than the limit, becomes the limit (and the last earlier one, when later
  // than the limit). True when such an entry exists.
  bool NextTimeAfter(const FILETIME& time, FILETIME& limit) const;
  bool PreviousTimeBefore(const FILETIME& time, FILETIME& limit) const;
  // Including the equal time: the first entry at or after the time, the last at or
  // before it. True with its time in result when there is one; result kept otherwise.
  bool FindFirstNotBefore(const FILETIME& time, FILETIME& result) const;
  bool FindLastNotAfter(const FILETIME& time, FILETIME& result) const;
  // Widens [first, last] to the entries' range; 0 for an empty index, else 1.
  int ExtendTimeRange(FILETIME& first, FILETIME& last) const;

 private:
  void ResetLookup();
  // The records from the stream's position on, in file order; false at a record that
  // stops the scan.
  bool Scan(m7100::Stream& stream, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
            const std::vector<DcSensor>& dcSensors, std::uint32_t itemId);
  bool Stop(m7100::Stream& stream, DataFileStop why, std::int64_t offset, int code);

  std::vector<DataFileIndexEntry> entries_;
  BYTE found_ = 0;
  int foundIndex_ = 0;
  int beforeIndex_ = -1;
  int afterIndex_ = 0;
  DataFileStop lastStop_ = DataFileStop::None;
  bool lastStopReachedEnd_ = false;
  std::int64_t lastStopOffset_ = -1;
};
