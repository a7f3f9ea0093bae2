#include "files/DataFileIndex.h"

#include <algorithm>

#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "files/DataFileRecord.h"

namespace {

std::uint64_t TimeOf(const DataFileIndexEntry& entry) { return FileTimeToU64(entry.header.time); }

// What the scan keeps of the item's definition.
struct ItemKind {
  int channels = 0;
  bool dc = false;
  bool valueType = false;
  bool binary = false;
  int keptValues = 0;
};

ItemKind KindOf(const MeasDef& def) {
  ItemKind kind;
  kind.channels = def.IsIrTemperature() ? 0 : RecordDescriptorChannels(def);
  kind.dc = def.IsDc();
  kind.valueType = def.IsValueType();
  kind.binary = def.IsBinary();
  kind.keptValues = std::clamp(def.GetValueKind(), 0, 3);
  return kind;
}

template <class Sensor>
bool ReadDescriptor(m7100::Stream& stream, std::vector<Sensor>& list, std::size_t index, const Sensor& zero) {
  if (list.size() <= index) list.resize(index + 1, zero);
  return list[index].ReadChunk(stream);
}

// Single values: up to the kept count of doubles while the payload holds them, the
// rest 0, then past the remainder.
bool ReadValuePayload(m7100::Stream& stream, DataFileIndexEntry& entry, int kept) {
  std::uint32_t left = entry.header.payloadSize;
  entry.values.assign(static_cast<std::size_t>(kept), 0.0);
  for (int i = 0; i < kept && left >= 8; ++i, left -= 8)
    if (!stream.ReadDouble(entry.values[static_cast<std::size_t>(i)])) return false;
  return left == 0 || stream.SeekCurrent(left);
}

bool ReadBinaryPayload(m7100::Stream& stream, DataFileIndexEntry& entry) {
  const std::uint32_t size = entry.header.payloadSize;
  if (size == 0) return true;
  if (!stream.ReadU8(entry.binaryValue)) return false;
  return size == 1 || stream.SeekCurrent(size - 1);
}

}  // namespace

void DataFileIndex::ResetLookup() {
  found_ = 0;
  foundIndex_ = 0;
  beforeIndex_ = -1;
  afterIndex_ = 0;
}

void DataFileIndex::Clear() {
  std::vector<DataFileIndexEntry>().swap(entries_);
  ResetLookup();
}

void DataFileIndex::ClearEntries() {
  entries_.clear();
  ResetLookup();
}

bool DataFileIndex::Stop(m7100::Stream& stream, DataFileStop why, std::int64_t offset, int code) {
  lastStop_ = why;
  lastStopOffset_ = offset;
  if (code != 0) stream.SetError(code);
  MainLog.WriteLog(0, L"Data file index: record at offset %I64d stops the scan (reason %d, code %d), %d records kept",
                   offset, static_cast<int>(why), stream.GetError(), Count());
  return false;
}

bool DataFileIndex::Load(m7100::Stream& stream, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
                         const std::vector<DcSensor>& dcSensors, std::uint32_t itemId) {
  ClearEntries();
  lastStop_ = DataFileStop::None;
  lastStopOffset_ = -1;
  const ItemKind kind = KindOf(itemDef);
  const std::int64_t fileSize = stream.Size();

  DataFileIndexEntry work;
  work.def = itemDef;
  work.acSensors = acSensors;
  work.dcSensors = dcSensors;
  work.headerOffset = stream.Tell();
  const AcSensor zeroAc = ZeroAcSensor();
  const DcSensor zeroDc = ZeroDcSensor();
  bool unordered = false;

  // A header cut short is the end of the file.
  auto readHeader = [&]() {
    if (fileSize >= 0 && work.headerOffset >= 0 && fileSize - work.headerOffset < MeasHeader::kSize) return false;
    const int before = stream.GetError();
    if (work.header.Read(stream)) return true;
    stream.SetError(before);
    return false;
  };

  while (readHeader()) {
    MeasHeader& header = work.header;
    const std::int64_t at = work.headerOffset;
    header.averages = std::max<std::uint32_t>(header.averages, header.averagesShort);
    if (header.itemId != itemId) return Stop(stream, DataFileStop::ForeignItem, at, m7100::InvalidItem);
    if (header.defFlag) {
      if (!work.def.Read(stream)) return Stop(stream, DataFileStop::BadDefinition, at, 0);
      if (work.def.type != itemDef.type) return Stop(stream, DataFileStop::ForeignType, at, m7100::CompatibilityError);
    }
    for (int channel = 1; channel <= std::min(kind.channels, 2); ++channel) {
      if ((channel == 1 ? header.channel1Flag : header.channel2Flag) == 0) continue;
      const std::size_t index = static_cast<std::size_t>(channel - 1);
      const bool ok = kind.dc ? ReadDescriptor(stream, work.dcSensors, index, zeroDc)
                              : ReadDescriptor(stream, work.acSensors, index, zeroAc);
      if (!ok) return Stop(stream, DataFileStop::BadDescriptor, at, 0);
    }
    work.payloadOffset = stream.Tell();
    bool payloadOk = true;
    if (kind.valueType)
      payloadOk = ReadValuePayload(stream, work, kind.keptValues);
    else if (kind.binary)
      payloadOk = ReadBinaryPayload(stream, work);
    else
      payloadOk = header.payloadSize == 0 || stream.SeekCurrent(header.payloadSize);
    if (!payloadOk) return Stop(stream, DataFileStop::BadPayload, at, 0);
    if (!entries_.empty() && TimeOf(work) <= TimeOf(entries_.back())) unordered = true;
    entries_.push_back(work);
    work.headerOffset = stream.Tell();
  }
  if (unordered) SortByTime();
  return true;
}

void DataFileIndex::RemoveEntry(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
  ResetLookup();
}

void DataFileIndex::SortByTime() {
  std::sort(entries_.begin(), entries_.end(),
            [](const DataFileIndexEntry& a, const DataFileIndexEntry& b) { return TimeOf(a) < TimeOf(b); });
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    const std::uint64_t previous = TimeOf(entries_[i - 1]);
    if (TimeOf(entries_[i]) <= previous) entries_[i].header.time = U64ToFileTime(previous + 1);
  }
}

bool DataFileIndex::FindExact(const FILETIME& time) {
  const std::uint64_t t = FileTimeToU64(time);
  int lower = 0;
  int upper = Count() - 1;
  while (lower <= upper) {
    const int middle = lower + (upper - lower) / 2;
    const std::uint64_t at = TimeOf(entries_[static_cast<std::size_t>(middle)]);
    if (at > t) {
      upper = middle - 1;
    } else if (at < t) {
      lower = middle + 1;
    } else {
      found_ = 1;
      foundIndex_ = middle;
      return true;
    }
  }
  found_ = 0;
  beforeIndex_ = upper;
  afterIndex_ = lower;
  return false;
}

int DataFileIndex::IndexAfter(const FILETIME& time) const {
  const std::uint64_t t = FileTimeToU64(time);
  const auto it = std::upper_bound(entries_.begin(), entries_.end(), t,
                                   [](std::uint64_t v, const DataFileIndexEntry& e) { return v < TimeOf(e); });
  return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

int DataFileIndex::IndexBefore(const FILETIME& time) const {
  const std::uint64_t t = FileTimeToU64(time);
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), t,
                                   [](const DataFileIndexEntry& e, std::uint64_t v) { return TimeOf(e) < v; });
  return static_cast<int>(it - entries_.begin()) - 1;
}

bool DataFileIndex::NextTimeAfter(const FILETIME& time, FILETIME& limit) const {
  const int index = IndexAfter(time);
  if (index < 0) return false;
  const FILETIME& found = Entry(index).header.time;
  if (FileTimeToU64(found) < FileTimeToU64(limit)) limit = found;
  return true;
}

bool DataFileIndex::PreviousTimeBefore(const FILETIME& time, FILETIME& limit) const {
  const int index = IndexBefore(time);
  if (index < 0) return false;
  const FILETIME& found = Entry(index).header.time;
  if (FileTimeToU64(found) > FileTimeToU64(limit)) limit = found;
  return true;
}

bool DataFileIndex::FindFirstNotBefore(const FILETIME& time, FILETIME& result) const {
  const std::uint64_t t = FileTimeToU64(time);
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), t,
                                   [](const DataFileIndexEntry& e, std::uint64_t v) { return TimeOf(e) < v; });
  if (it == entries_.end()) return false;
  result = it->header.time;
  return true;
}

bool DataFileIndex::FindLastNotAfter(const FILETIME& time, FILETIME& result) const {
  const std::uint64_t t = FileTimeToU64(time);
  const auto it = std::upper_bound(entries_.begin(), entries_.end(), t,
                                   [](std::uint64_t v, const DataFileIndexEntry& e) { return v < TimeOf(e); });
  if (it == entries_.begin()) return false;
  result = std::prev(it)->header.time;
  return true;
}

int DataFileIndex::ExtendTimeRange(FILETIME& first, FILETIME& last) const {
  if (entries_.empty()) return 0;
  if (TimeOf(entries_.front()) < FileTimeToU64(first)) first = entries_.front().header.time;
  if (TimeOf(entries_.back()) > FileTimeToU64(last)) last = entries_.back().header.time;
  return 1;
}
