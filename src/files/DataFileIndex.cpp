#include "files/DataFileIndex.h"

#include <algorithm>
#include <cstring>

#include "core/io/PayloadReadWindow.h"
#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "files/DataFileRecord.h"

namespace {

// The scan reads headers, definitions and descriptors through windows that start this
// small (they grow when a record's leading chunks need more); payloads that are skipped
// are not read.
constexpr std::uint32_t kHeadWindow = 512;
// The most entries the scan makes room for at once.
constexpr std::int64_t kReservedEntries = 1 << 16;

std::uint64_t TimeOf(const DataFileIndexEntry& entry) { return FileTimeToU64(entry.header.time); }

// What the scan keeps of the item's definition; a record's definition has the item's
// type, so these hold for every record.
struct ItemKind {
  bool dc = false;
  bool valueType = false;
  bool binary = false;
  int keptValues = 0;
};

ItemKind KindOf(const MeasDef& def) {
  // A min/max measurement stores the records of the type it wraps (its buffer is that
  // type's), so it keeps their values too.
  MeasDef stored = def;
  if (def.type == kMeasMinMax) stored.type = def.innerType;
  ItemKind kind;
  kind.dc = def.IsDc();
  kind.valueType = stored.IsValueType();
  kind.binary = stored.IsBinary();
  kind.keptValues = std::clamp(stored.GetValueKind(), 0, 3);
  return kind;
}

// The channels whose descriptors a record may carry, by the definition in force for it.
int DescriptorChannels(const MeasDef& def) {
  return def.IsIrTemperature() ? 0 : std::min(RecordDescriptorChannels(def), 2);
}

// The stored bytes of the chunk last read into one place of the working entry (its
// definition, a descriptor). Records appended one by one repeat their definition and
// descriptors, and reading a chunk depends on nothing but its bytes: a chunk equal to
// the last one leaves the place as it is, and only a new one is read.
class ChunkMemo {
 public:
  static constexpr std::uint32_t kLargest = 1u << 16;

  // Reads the chunk at the stream's position into target with read(stream, target)
  // unless it repeats the last one; either way the stream ends behind the chunk. False
  // when the chunk could not be read.
  template <class Target, class ReadChunk>
  bool Read(m7100::Stream& stream, Target& target, ReadChunk read) {
    const std::int64_t start = stream.Tell();
    if (Repeats(stream)) return true;
    bytes_.clear();
    if (!stream.SeekBegin(start) || !read(stream, target)) return false;
    // Kept for the next record; a chunk that cannot be kept is read again next time.
    const std::int64_t end = stream.Tell();
    if (end - start <= std::int64_t{kLargest}) {
      const int code = stream.GetError();
      bytes_.resize(static_cast<std::size_t>(end - start));
      if (!stream.SeekBegin(start) || !stream.Read(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()))) {
        bytes_.clear();
        stream.SetError(code);
      }
      stream.SeekBegin(end);
    }
    return true;
  }

 private:
  // A chunk that cannot be compared is read as any other, so the comparison leaves no
  // code behind.
  bool Repeats(m7100::Stream& stream) {
    const int code = stream.GetError();
    std::uint32_t length = 0;
    if (bytes_.size() < 4 || !stream.ReadU32(length) || length != bytes_.size()) {
      stream.SetError(code);
      return false;
    }
    // A chunk of its length word alone repeats whenever the length does.
    if (length == 4) return true;
    scratch_.resize(length - 4);
    if (stream.Read(scratch_.data(), length - 4))
      return std::memcmp(scratch_.data(), bytes_.data() + 4, scratch_.size()) == 0;
    stream.SetError(code);
    return false;
  }

  std::vector<unsigned char> bytes_;  // empty: nothing read into the place yet
  std::vector<unsigned char> scratch_;
};

template <class Sensor>
bool ReadDescriptor(m7100::Stream& stream, std::vector<Sensor>& list, std::size_t index, const Sensor& zero,
                    ChunkMemo& memo) {
  if (list.size() <= index) list.resize(index + 1, zero);
  return memo.Read(stream, list[index], [](m7100::Stream& s, Sensor& sensor) { return sensor.ReadChunk(s); });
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

// A record without its byte (a damaged one) holds 0, as single values the payload lacks
// do, and not the state of the record before it.
bool ReadBinaryPayload(m7100::Stream& stream, DataFileIndexEntry& entry) {
  const std::uint32_t size = entry.header.payloadSize;
  entry.binaryValue = 0;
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
  lastStopReachedEnd_ = false;
  const bool complete = Scan(stream, itemDef, acSensors, dcSensors, itemId);
  // A first record much smaller than the others made room for far too many.
  if (entries_.capacity() > 2 * entries_.size() + static_cast<std::size_t>(kReservedEntries / 64))
    entries_.shrink_to_fit();
  // Whatever ended the scan, the searches need strictly increasing times.
  const auto notLater = [](const DataFileIndexEntry& a, const DataFileIndexEntry& b) { return TimeOf(b) <= TimeOf(a); };
  if (std::adjacent_find(entries_.begin(), entries_.end(), notLater) != entries_.end()) SortByTime();
  return complete;
}

bool DataFileIndex::Scan(m7100::Stream& stream, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
                         const std::vector<DcSensor>& dcSensors, std::uint32_t itemId) {
  const ItemKind kind = KindOf(itemDef);
  PayloadReadWindow file(stream, kHeadWindow);

  DataFileIndexEntry work;
  work.def = itemDef;
  work.acSensors = acSensors;
  work.dcSensors = dcSensors;
  work.headerOffset = stream.Tell();
  int channels = DescriptorChannels(work.def);
  const AcSensor zeroAc = ZeroAcSensor();
  const DcSensor zeroDc = ZeroDcSensor();
  ChunkMemo defMemo;
  ChunkMemo descriptorMemos[2];
  // A stop takes the code the window's read left, unless it names one.
  auto stop = [&](DataFileStop why, std::int64_t at, int code) {
    lastStopReachedEnd_ = file.ReachedEnd();
    return Stop(stream, why, at, code != 0 ? code : file.GetError());
  };

  // A header cut short is the end of the file.
  while (work.headerOffset >= 0 && file.SeekBegin(work.headerOffset) && work.header.Read(file)) {
    MeasHeader& header = work.header;
    const std::int64_t at = work.headerOffset;
    header.averages = std::max<std::uint32_t>(header.averages, header.averagesShort);
    if (header.itemId != itemId) return stop(DataFileStop::ForeignItem, at, m7100::InvalidItem);
    if (header.defFlag) {
      if (!defMemo.Read(file, work.def, [](m7100::Stream& s, MeasDef& def) { return def.Read(s); }))
        return stop(DataFileStop::BadDefinition, at, 0);
      if (work.def.type != itemDef.type) return stop(DataFileStop::ForeignType, at, m7100::CompatibilityError);
      // The record's own definition says how many descriptors it carries, whatever the
      // item's says now.
      channels = DescriptorChannels(work.def);
    }
    for (int channel = 1; channel <= channels; ++channel) {
      if ((channel == 1 ? header.channel1Flag : header.channel2Flag) == 0) continue;
      const std::size_t index = static_cast<std::size_t>(channel - 1);
      const bool ok = kind.dc ? ReadDescriptor(file, work.dcSensors, index, zeroDc, descriptorMemos[index])
                              : ReadDescriptor(file, work.acSensors, index, zeroAc, descriptorMemos[index]);
      if (!ok) return stop(DataFileStop::BadDescriptor, at, 0);
    }
    work.payloadOffset = file.Tell();
    bool payloadOk = true;
    if (kind.valueType)
      payloadOk = ReadValuePayload(file, work, kind.keptValues);
    else if (kind.binary)
      payloadOk = ReadBinaryPayload(file, work);
    else
      payloadOk = file.SeekCurrent(header.payloadSize);
    if (!payloadOk) return stop(DataFileStop::BadPayload, at, 0);
    entries_.push_back(work);
    work.headerOffset = file.Tell();
    // Room for as many records as the first one's size suggests: a growing array would
    // copy every entry again and again.
    if (entries_.size() == 1 && work.headerOffset > at) {
      const std::int64_t estimate = (file.Size() - at) / (work.headerOffset - at) + 1;
      entries_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(estimate, kReservedEntries)));
    }
  }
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
  // Equal times are made one step apart upwards; at the largest time that goes no
  // further, downwards from there, so that the times stay strictly rising.
  constexpr std::uint64_t kLast = ~std::uint64_t{0};
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    const std::uint64_t previous = TimeOf(entries_[i - 1]);
    if (TimeOf(entries_[i]) <= previous) entries_[i].header.time = U64ToFileTime(previous == kLast ? kLast : previous + 1);
  }
  for (std::size_t i = entries_.size(); i-- > 1;) {
    const std::uint64_t next = TimeOf(entries_[i]);
    if (TimeOf(entries_[i - 1]) >= next) entries_[i - 1].header.time = U64ToFileTime(next - 1);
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
