// The data file of a ZEP project: records of one measuring direction each, in place.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/io/Chunk.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "platform/base/LastError.h"
#include "zep/Project.h"
#include "zep/ZepException.h"

namespace zep {

namespace {

// The length word counts itself. The fields around the unit take 4 + 4 + 1 + 4 + 4 + 1 = 18 bytes,
// so the unit chunk has to fill the other 36.
constexpr std::uint32_t kChannelBlockSize = 54;
// As an averages count this marks a reference record that AddRecord leaves as it is. Adding one to
// it would also wrap the 32-bit count to 0.
constexpr std::uint32_t kNoAveraging = 0xFFFFFFFFu;
// With this estimator ComputeIndexEntry takes the stored response as it is, without scaling it by
// the reference amplitude.
constexpr std::uint32_t kPasEstimator = 3;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Upper limit for a definition or sensor chunk, so that a damaged length word cannot ask for a
// huge buffer.
constexpr std::uint32_t kMaxChunkBytes = 1u << 20;
// Far above any record the instrument measures (three arrays of 25 601 lines take 600 KB):
// a definition asking for more comes from a damaged file and allocates nothing.
constexpr std::uint64_t kMaxRecordPayload = 32u << 20;
// The copy of the data file in which a record measured again is rewritten.
constexpr wchar_t kRewriteSuffix[] = L".tmp";

// The stream's own error code goes into the exception; Read is only the fallback for a stream that
// recorded none, on writes too.
void CheckStream(m7100::Stream& stream, bool ok, int line) {
  if (!ok) throw Exception(stream.ErrorOr(m7100::Read), line);
}

void Fail(int code, int line) { throw Exception(code, line); }

// The leading fields of the AC sensor chunk, without name and axis.
bool WriteChannelBlock(m7100::Stream& stream, const AcSensor& sensor) {
  // The block is built in memory and its size checked before a byte reaches the file. IsTornRecord
  // counts exactly 54 bytes per channel, so a unit chunk of another length would shift everything
  // after it.
  unsigned char bytes[kChannelBlockSize];
  m7100::StreamMem memory;
  memory.Attach(bytes, sizeof(bytes));
  const bool built = memory.WriteU32(kChannelBlockSize) && memory.WriteU32(sensor.leadingWord) &&
                     memory.WriteU8(sensor.icp) && memory.WriteFloat(sensor.sensitivity) &&
                     memory.WriteFloat(sensor.position) && sensor.unit.WriteChunk(memory) &&
                     memory.WriteU8(sensor.dcGapChannel) && memory.Tell() == kChannelBlockSize;
  if (!built) {
    stream.SetError(m7100::StructSizeError);
    return false;
  }
  return stream.Write(bytes, sizeof(bytes));
}

// A chunk (length word first) read whole into memory and parsed there: one read of the
// file instead of one per field. The length is checked against the file first.
template <class Parse>
bool ReadChunkInMemory(m7100::StreamFile& stream, Parse parse) {
  // The length word counts its own four bytes, so a length below 4 cannot be right.
  std::uint32_t length = 0;
  const std::int64_t start = stream.Tell();
  if (!stream.ReadU32(length)) return false;
  // Measured from the start of the chunk, as the length is. With 200 bytes left from there, a
  // length of 200 is accepted and 201 gives Eof.
  const std::int64_t left = stream.Size() - start;
  if (length < 4 || length > kMaxChunkBytes || static_cast<std::int64_t>(length) > left) {
    stream.SetError(length < 4 ? m7100::StructSizeError : m7100::Eof);
    return false;
  }
  std::vector<unsigned char> bytes(length);
  // The parser expects the length word first, so it is put back in front in the file's
  // little-endian order; a big-endian host has to turn its bytes round.
  std::memcpy(bytes.data(), &length, 4);
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes.begin(), bytes.begin() + 4);
  // After this read the file stands at start + length, however many of the bytes the parser uses.
  // The next part is therefore found even if a chunk has extra fields at its end.
  if (!stream.Read(bytes.data() + 4, length - 4)) return false;
  m7100::StreamMem memory;
  memory.Attach(bytes.data(), length);
  if (!parse(memory)) {
    // Callers ask the file stream for the error, so the code of the memory stream is handed over
    // to it.
    stream.SetError(memory.ErrorOr(m7100::StructSizeError));
    return false;
  }
  return true;
}

bool WriteDoubles(m7100::Stream& stream, const double* values, std::uint32_t count) {
  // The file holds little-endian doubles, so on such a host the array goes out in one write. The
  // product count * 8 stays within 32 bits because the callers have had PayloadSize accept the
  // whole record.
  if constexpr (std::endian::native == std::endian::little) {
    return stream.Write(values, count * 8);
  } else {
    for (std::uint32_t i = 0; i < count; ++i)
      if (!stream.WriteDouble(values[i])) return false;
    return true;
  }
}

bool ReadDoubles(m7100::Stream& stream, double* values, std::uint32_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    return stream.Read(values, count * 8);
  } else {
    for (std::uint32_t i = 0; i < count; ++i)
      if (!stream.ReadDouble(values[i])) return false;
    return true;
  }
}

// Seeks to a known part position, or takes the current position for an unknown one.
bool PlacePart(m7100::Stream& stream, std::uint64_t& position) {
  // 0 can stand for "unknown" because a part always follows its record's header and so cannot
  // start at offset 0. The position found here is kept in the caller's entry, and the next access
  // seeks straight to it.
  if (position == 0) {
    const std::int64_t here = stream.Tell();
    if (here < 0) return false;
    position = static_cast<std::uint64_t>(here);
    return true;
  }
  return stream.SeekBegin(static_cast<std::int64_t>(position));
}

// The one place that tells which header field holds the measuring direction; WriteRecordParts
// fills the same field.
std::uint32_t DirectionOf(const MeasHeader& header) { return header.proc82; }

// The bytes of arrayCount arrays of n doubles; false when they do not fit a 32-bit payload size.
bool PayloadSize(std::uint32_t arrayCount, std::uint32_t n, std::uint32_t& size) {
  // Widened before multiplying, or the product would wrap unnoticed. Three arrays of 25 601 values
  // give 614 424 bytes; three of 200 000 000 give 4 800 000 000, which is over the limit and
  // refused.
  const std::uint64_t bytes = static_cast<std::uint64_t>(arrayCount) * n * 8;
  if (bytes > 0xFFFFFFFFu) return false;
  size = static_cast<std::uint32_t>(bytes);
  return true;
}

// True when the record at position runs past the end of the file: a store that was cut
// off. Reads the header and the definition's length word only.
// A header that disagrees with the project's counts is no torn record: reading it
// fails with its own code.
bool IsTornRecord(m7100::StreamFile& stream, std::int64_t position, std::int64_t size, std::uint32_t arrayCount,
                  std::uint32_t n) {
  // Not even the header is complete.
  if (size - position < MeasHeader::kSize) return true;
  MeasHeader::Bytes bytes{};
  if (!stream.SeekBegin(position) || !stream.Read(bytes.data(), MeasHeader::kSize)) return true;
  MeasHeader header;
  header.FromBytes(bytes);
  std::uint32_t payload = 0;
  // Returning false sends the scan on to ReadRecordFile, which makes the same comparison and
  // throws CompatibilityError. Treated as torn, such a record and all that follow it would be cut
  // off at the next store.
  if (header.valueCount != n || !PayloadSize(arrayCount, n, payload) || header.payloadSize != payload) return false;
  std::int64_t end = position + MeasHeader::kSize;
  if (header.defFlag == 1) {
    std::uint32_t length = 0;
    if (size - end < 4 || !stream.ReadU32(length)) return true;
    // The length includes the word just read, so it is added to the end of the header and not to
    // the current position.
    end += length;
  }
  // This must add up the same parts that WriteRecordParts lays down: header, definition, channel
  // blocks, arrays. With two channels and three arrays of 100 values, 108 + 2400 bytes follow the
  // definition.
  end += (header.channel1Flag == 1 ? kChannelBlockSize : 0) + (header.channel2Flag == 1 ? kChannelBlockSize : 0);
  end += header.payloadSize;
  // A record that ends exactly at the end of the file is complete.
  return end > size;
}

}  // namespace

// ---- Record files

void Project::CheckRecordWrite(std::uint32_t direction, const MeasHeader& header, int defValueCount, std::uint32_t n,
                               std::uint32_t arrayCount, std::uint32_t channelCount, const RecordEntry* entry) const {
  // Shared by AddRecord, which calls it before it changes anything, and WriteRecordFile, which
  // calls it again just before writing. A null entry means that the direction has no place in the
  // table yet.
  if (entry != nullptr && entry->invalid) Fail(m7100::CorruptedData, __LINE__);
  const bool stored = entry != nullptr && entry->HasData();
  if (stored && DirectionOf(entry->header) != direction) Fail(m7100::CompatibilityError, __LINE__);
  std::uint32_t payload = 0;
  // The sign is tested before the cast, since -1 would turn into 4294967295. Header, definition
  // and arrays must all agree on the number of values.
  if (header.valueCount != n || defValueCount < 0 || static_cast<std::uint32_t>(defValueCount) != n ||
      !PayloadSize(arrayCount, n, payload)) {
    Fail(m7100::CompatibilityError, __LINE__);
  }
  if (stored) {
    // A rewrite keeps the stored flags and part positions, so the channels must be the same in
    // number. A record stored with one channel cannot be replaced by one with two: there is no
    // room for the second block before the arrays.
    const bool first = entry->header.channel1Flag != 0;
    const bool second = entry->header.channel2Flag != 0;
    if (first != (channelCount > 0) || second != (channelCount > 1)) Fail(m7100::CompatibilityError, __LINE__);
  }
}

void Project::WriteRecordFile(m7100::StreamFile& stream, std::uint32_t direction, IRecord& record,
                              RecordEntry& entry) {
  if (entry.invalid) Fail(m7100::CorruptedData, __LINE__);
  try {
    CheckRecordWrite(direction, record.GetHeaderConst(), record.GetMeasDefConst().GetValueCount(),
                     record.GetArrayLength(), record.GetArrayCount(), record.GetChannelCount(), &entry);
    // The parts are written against a copy of the entry, so positions found during a failed write
    // do not get into the caller's entry.
    RecordEntry written = entry;
    WriteRecordParts(stream, direction, record, written);
    // The record is on the disc before the table points at it.
    CheckStream(stream, stream.Commit(), __LINE__);
    entry = written;
  } catch (const Exception&) {
    // The file may now hold part of a record. The mark makes each later read or write through this
    // entry fail with CorruptedData until a scan builds the table anew.
    entry.invalid = true;
    throw;
  }
}

void Project::WriteRecordParts(m7100::StreamFile& stream, std::uint32_t direction, IRecord& record,
                               RecordEntry& entry) {
  // Lays down header, definition, channel blocks and arrays in that order. A fresh entry goes to
  // the end of the file and learns its positions on the way; a stored one is overwritten part by
  // part at the positions it already has.
  const std::uint32_t n = record.GetArrayLength();
  MeasHeader header = record.GetHeaderConst();
  header.proc82 = direction;
  // The result needs no test here: CheckRecordWrite has already refused a payload that does not
  // fit.
  PayloadSize(record.GetArrayCount(), n, header.payloadSize);
  const bool fresh = !entry.HasData();
  if (fresh) {
    header.defFlag = 1;
    header.channel1Flag = record.GetChannelCount() > 0 ? 1 : 0;
    header.channel2Flag = record.GetChannelCount() > 1 ? 1 : 0;
  } else {
    // The stored flags describe which parts lie in the file. They are kept because a rewrite
    // cannot add or remove a part.
    header.defFlag = entry.header.defFlag;
    header.channel1Flag = entry.header.channel1Flag;
    header.channel2Flag = entry.header.channel2Flag;
  }
  // The one-byte field saturates: 12 averages are stored as 12, and 300 as 255, where a plain cast
  // would give 44.
  header.averagesShort = static_cast<BYTE>(std::min<std::uint32_t>(header.averages, 255));
  entry.header = header;
  if (fresh) {
    // Appending relies on the file ending with a complete record, which is why AddRecord cuts a
    // torn tail first.
    CheckStream(stream, stream.SeekEnd(0), __LINE__);
    entry.headerPos = static_cast<std::uint64_t>(stream.Tell());
  } else {
    CheckStream(stream, stream.SeekBegin(static_cast<std::int64_t>(entry.headerPos)), __LINE__);
  }
  CheckStream(stream, header.Write(stream), __LINE__);
  // On a rewrite the definition stays as it was first stored; the seek to the first channel
  // position below steps over it.
  if (fresh && header.defFlag == 1) CheckStream(stream, record.GetMeasDef().Write(stream), __LINE__);
  const BYTE flags[2] = {header.channel1Flag, header.channel2Flag};
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Placed even when the channel has no block, so that the entry gets a position for every part;
    // an absent part then shares its position with the one after it.
    CheckStream(stream, PlacePart(stream, entry.channelPos[i]), __LINE__);
    if (flags[i] == 1) CheckStream(stream, WriteChannelBlock(stream, record.GetChannelConst(i)), __LINE__);
  }
  CheckStream(stream, PlacePart(stream, entry.dataPos), __LINE__);
  for (std::uint32_t j = 0; j < record.GetArrayCount(); ++j) {
    const double* values = record.GetArrayConst(j);
    if (values == nullptr) Fail(m7100::CompatibilityError, __LINE__);
    CheckStream(stream, WriteDoubles(stream, values, n), __LINE__);
  }
}

void Project::ReadRecordFile(m7100::StreamFile& stream, std::uint32_t& direction, IRecord& record,
                             RecordEntry& entry) {
  // Serves two callers. ScanData passes an empty entry, and the direction and the part positions
  // are taken from the file; LoadRecord passes a stored entry, whose direction must match. The
  // record must come with the right type, count and arrays. It is filled step by step, so after an
  // exception it may hold a mixture.
  if (entry.invalid) Fail(m7100::CorruptedData, __LINE__);
  const bool stored = entry.HasData();
  if (stored) {
    if (direction != DirectionOf(entry.header)) Fail(m7100::CompatibilityError, __LINE__);
    CheckStream(stream, stream.SeekBegin(static_cast<std::int64_t>(entry.headerPos)), __LINE__);
  } else {
    entry.headerPos = static_cast<std::uint64_t>(stream.Tell());
  }
  MeasHeader header;
  header.Clear();
  CheckStream(stream, header.Read(stream), __LINE__);
  // The larger of the two counts holds: 0 in the wide field and 12 in the byte give 12.
  if (header.averages < header.averagesShort) header.averages = header.averagesShort;
  if (!stored) {
    direction = DirectionOf(header);
  } else if (direction != DirectionOf(header)) {
    Fail(m7100::CompatibilityError, __LINE__);
  }
  const BYTE flags[2] = {header.channel1Flag, header.channel2Flag};
  // Each channel the record has must be in the file. The reverse is allowed: a block the record
  // has no channel for is read and dropped below.
  for (std::uint32_t i = 0; i < record.GetChannelCount() && i < 2; ++i)
    if (flags[i] != 1) Fail(m7100::CompatibilityError, __LINE__);
  const std::uint32_t n = record.GetArrayLength();
  std::uint32_t payload = 0;
  // Checked before any array is read, as the arrays were allocated for n values.
  if (header.valueCount != n || !PayloadSize(record.GetArrayCount(), n, payload) || header.payloadSize != payload)
    Fail(m7100::CompatibilityError, __LINE__);
  entry.header = header;
  record.GetHeader() = header;
  if (header.defFlag == 1) {
    MeasDef def;
    CheckStream(stream, ReadChunkInMemory(stream, [&](m7100::Stream& memory) { return def.Read(memory); }), __LINE__);
    const MeasDef& own = record.GetMeasDefConst();
    // Only type and value count must agree, since they fix the layout; the record then takes over
    // the stored definition with its other settings.
    if (def.type != own.type || def.GetValueCount() != own.GetValueCount()) Fail(m7100::CompatibilityError, __LINE__);
    record.GetMeasDef() = def;
  }
  for (std::uint32_t i = 0; i < 2; ++i) {
    CheckStream(stream, PlacePart(stream, entry.channelPos[i]), __LINE__);
    if (flags[i] != 1) continue;
    AcSensor sensor;
    // Read even when the record has no such channel, because during a scan the next part is found
    // only from where this read ends.
    CheckStream(stream, ReadChunkInMemory(stream, [&](m7100::Stream& memory) { return sensor.ReadChunk(memory); }),
                __LINE__);
    if (i < record.GetChannelCount()) record.GetChannel(i) = sensor;
  }
  CheckStream(stream, PlacePart(stream, entry.dataPos), __LINE__);
  for (std::uint32_t j = 0; j < record.GetArrayCount(); ++j) {
    double* values = record.GetArray(j);
    if (values == nullptr) Fail(m7100::CompatibilityError, __LINE__);
    CheckStream(stream, ReadDoubles(stream, values, n), __LINE__);
  }
  record.SetUnits(header.GetAnglesCounting());
}

// ---- Scan and index

std::unique_ptr<IRecord> Project::MakeRecordForType() const {
  const MeasDef& def = measItem_.node.measurement.definition;
  const int count = std::max(def.GetValueCount(), 0);
  // Counts three arrays of doubles, 24 bytes per value: 1 398 101 values pass and 1 398 102 are
  // refused.
  if (static_cast<std::uint64_t>(count) * 3 * 8 > kMaxRecordPayload) Fail(m7100::CompatibilityError, __LINE__);
  std::unique_ptr<IRecord> record;
  switch (def.type) {
    case kMeasOrda:
    case kMeasAps: record = std::make_unique<RecordOrda>(static_cast<std::uint32_t>(count)); break;
    case kMeasFrf: record = std::make_unique<RecordFresp>(static_cast<std::uint32_t>(count)); break;
    default: Fail(m7100::InvalidItem, __LINE__);
  }
  // ReadRecordFile compares each stored definition with this one.
  record->GetMeasDef() = def;
  return record;
}

void Project::ScanData() {
  // Drops the old table, index and reference, so a scan starts from nothing. It also resets the
  // stale and damaged marks, which hold only for the last scan.
  CloseData();
  if (!HasDataFolder()) return;
  const std::wstring path = GetRecordFilePath();
  // A rewrite that a kill stopped before its rename left its copy: the file is the old one.
  if (m7100::exists(path + kRewriteSuffix)) m7100::delete_file(nullptr, path + kRewriteSuffix);
  if (!data_.OpenCreate(path.c_str())) Fail(data_.ErrorOr(m7100::FileDescriptor), __LINE__);
  try {
    if (data_.Tell() != 0) Fail(m7100::Eof, __LINE__);
    std::unique_ptr<IRecord> temporary = MakeRecordForType();
    // Only a frequency response has a reference record. It is kept in memory after the scan, for
    // scaling the index and for averaging in AddRecord.
    if (measItem_.node.measurement.definition.type == kMeasFrf) reference_ = MakeRecordForType();
    const std::int64_t size = data_.Size();
    if (size < 0) Fail(data_.ErrorOr(m7100::Read), __LINE__);
    std::int64_t position = 0;
    bool first = true;
    while (position != size) {
      // The first record of a frequency response file is the reference. It has to be loaded before
      // the others, whose index entries are scaled by it; all the others share one temporary
      // record.
      IRecord& target = first && reference_ ? *reference_ : *temporary;
      if (IsTornRecord(data_, position, size, target.GetArrayCount(), target.GetArrayLength())) {
        // Not an error: the records before it stay usable, and the file is left alone until
        // AddRecord wants to store something.
        damagedEnd_ = position;
        MainLog.WriteLog(0, L"ZEP: %s ends inside a record at %I64d; the %I64d bytes before it are kept", path,
                         position, position);
        break;
      }
      // IsTornRecord has moved the stream past the header.
      CheckStream(data_, data_.SeekBegin(position), __LINE__);
      RecordEntry entry;
      std::uint32_t direction = 0;
      ReadRecordFile(data_, direction, target, entry);
      if (!ChannelUnitsMatch(target)) Fail(m7100::CompatibilityError, __LINE__);
      // Should a direction occur twice in the file, the later record takes its place in the table.
      records_[direction] = entry;
      ComputeIndexEntry(direction, target);
      position = data_.Tell();
      first = false;
    }
  } catch (...) {
    // A half-built table must not be used. With the file closed, the next access scans again and
    // meets the same error instead of showing part of the data.
    CloseData();
    throw;
  }
}

void Project::ScanIfClosed() {
  if (!data_.IsOpen()) ScanData();
}

void Project::ComputeIndexEntry(std::uint32_t direction, const IRecord& record) {
  // Works out the one vector shown for a direction: amplitude, phase in radians and speed or
  // frequency. Where the record has no usable value, nothing is added to the list.
  RecordMap::List& list = index_.ResetRecords(direction);
  if (record.GetHeaderConst().status != 0) Fail(m7100::CorruptedData, __LINE__);
  const MeasDef& def = measItem_.node.measurement.definition;
  const std::uint32_t n = record.GetArrayLength();
  if (def.type == kMeasAps || def.type == kMeasOrda) {
    // Amplitude and phase records use element 0, order records element 1; an order record with a
    // single value therefore gives nothing.
    const std::uint32_t at = def.type == kMeasAps ? 0 : 1;
    if (n <= at) return;
    const double amplitude = record.GetArrayConst(0)[at];
    const double phase = record.GetArrayConst(1)[at];
    // DBL_MAX marks a missing value, and infinity and NaN fail the comparison as well.
    if (amplitude < DBL_MAX && phase < DBL_MAX)
      list.push_back({amplitude, phase * kDegreesToRadians, record.GetHeaderConst().speed});
    return;
  }
  if (def.type != kMeasFrf || !reference_) return;
  const double step = def.GetAbscissaStep();
  const double line = settings_.animationFrequency / step;
  // A frequency that gives no line (negative, not a number, beyond any count) shows nothing.
  if (!(line >= 0.0) || line >= 4294967296.0) return;
  const std::uint32_t index = static_cast<std::uint32_t>(line);
  if (n <= index || reference_->GetArrayLength() <= index) return;
  double re = record.GetArrayConst(0)[index];
  double im = record.GetArrayConst(1)[index];
  if (!(re < DBL_MAX && im < DBL_MAX)) return;
  const std::uint32_t* estimator = def.GetFrfEstimatorPtrConst();
  if (direction != settings_.referenceDirection && (estimator == nullptr || *estimator != kPasEstimator)) {
    // Turns the response into an amplitude with the reference's averaged input: a response of 0.5
    // at a reference amplitude of 4 gives 2. The phase does not change, as both parts are scaled
    // alike by an amplitude.
    const double scale = reference_->GetArrayConst(0)[index];
    re *= scale;
    im *= scale;
  }
  list.push_back({std::hypot(re, im), std::atan2(im, re), index * step});
}

const RecordMap& Project::GetRecordIndex() {
  // SetSettings empties the index when the animation frequency changes, and AddRecord marks it
  // stale; both lead to a full scan here. An index that stays empty is scanned for on each call.
  if (index_.Empty() || indexStale_) ScanData();
  return index_;
}

bool Project::ChannelUnitsMatch(const IRecord& record) {
  // GetChannels empties the list when there is no data folder, so the first record after a
  // clearing may bring any units. Later ones must match channel by channel; a record may have more
  // channels than the project, but not fewer.
  const std::vector<AcSensor>& channels = GetChannels();
  if (channels.empty()) return true;
  if (channels.size() > record.GetChannelCount()) return false;
  for (std::uint32_t i = 0; i < channels.size(); ++i)
    if (!(channels[i].unit == record.GetChannelConst(i).unit)) return false;
  return true;
}

// ---- Storing and loading

void Project::StoreRecord(std::uint32_t direction, IRecord& record, RecordEntry& entry) {
  if (!entry.HasData()) {
    // Appended: a kill leaves a torn tail that the next scan cuts off.
    WriteRecordFile(data_, direction, record, entry);
    return;
  }
  // Rewritten in place, a kill between the parts of the record would leave parts of two
  // measurements that load without any damage showing: the record is rewritten in a copy
  // of the file, which replaces the file in one rename once it is on the disc.
  const std::wstring path = GetRecordFilePath();
  const std::wstring copy = path + kRewriteSuffix;
  // The copy has the same layout as the file, so the positions in the entry hold for both. A
  // failure marks only this local entry invalid, and the table still describes the untouched file.
  RecordEntry written = entry;
  m7100::StreamFile stream;
  try {
    if (!m7100::copy_file(nullptr, path, copy, false)) Fail(RetFromLastError(m7100::Write), __LINE__);
    if (!stream.OpenReadWrite(copy.c_str())) Fail(stream.ErrorOr(m7100::FileDescriptor), __LINE__);
    WriteRecordFile(stream, direction, record, written);
    stream.Close();
    // An open file is not replaced: the data file is closed for the rename and opened
    // again, the new one or, when the rename failed, the old. When it cannot be opened the
    // next access scans the file anew.
    data_.Close();
    const bool moved = m7100::move_file(nullptr, copy, path);
    // Taken at once, because opening the file again may overwrite the reason why the rename
    // failed.
    const DWORD code = ::GetLastError();
    if (!data_.OpenReadWrite(path.c_str())) MainLog.WriteLog(0, L"ZEP: %s could not be opened again", path);
    ::SetLastError(code);
    if (!moved) Fail(RetFromLastError(m7100::Write), __LINE__);
  } catch (const Exception&) {
    // Closed first, since Windows may refuse to delete a file that is still open.
    stream.Close();
    if (m7100::exists(copy)) m7100::delete_file(nullptr, copy);
    throw;
  }
  // Only now does the file hold what the new entry describes.
  entry = written;
  // Only logged: the new record is already in place, and an exception would report it as not
  // stored.
  if (!m7100::sync_parent(nullptr, path))
    MainLog.WriteLog(0, L"ZEP: the folder of %s could not be synced", path);
}

void Project::AddRecord(std::uint32_t direction, IRecord& record, const double* inputAmplitudes,
                        const MeasPlaceSetup& placeSetup) {
  // Every check comes before the first write: a refused record changes no file.
  const MeasHeader& header = record.GetHeaderConst();
  const MeasDef& projectDef = measItem_.node.measurement.definition;
  if (header.status != 0) Fail(m7100::CorruptedData, __LINE__);
  if (!ChannelUnitsMatch(record)) Fail(m7100::CompatibilityError, __LINE__);
  if (!record.GetMeasDefConst().SettingsEqual(projectDef)) Fail(m7100::CompatibilityError, __LINE__);
  if (header.itemId != measItem_.id) Fail(m7100::CompatibilityError, __LINE__);
  const bool frequencyResponse = projectDef.type == kMeasFrf;
  const std::uint32_t referenceDirection = settings_.referenceDirection;
  // The reference direction is not measured by itself: its record is built from the input
  // amplitudes that come with the other directions.
  if (frequencyResponse && (inputAmplitudes == nullptr || direction == referenceDirection))
    Fail(m7100::InvalidArgument, __LINE__);
  // The checks below need the table of stored records and the current reference.
  if (HasDataFolder()) ScanIfClosed();
  auto entryOf = [this](std::uint32_t d) -> const RecordEntry* {
    const auto found = records_.find(d);
    return found != records_.end() ? &found->second : nullptr;
  };
  const std::uint32_t n = record.GetArrayLength();
  bool averageReference = false;
  if (frequencyResponse) {
    const RecordEntry* referenceEntry = entryOf(referenceDirection);
    // The reference must lie at the start of the file, because ScanData takes the first record for
    // it.
    if (referenceEntry != nullptr && referenceEntry->headerPos != 0) Fail(m7100::CompatibilityError, __LINE__);
    const std::uint32_t count = reference_ ? reference_->GetHeaderConst().averages : 0;
    averageReference = count != kNoAveraging;
    if (averageReference) {
      // The reference is going to be written as well, so its write is checked with the header it
      // will have, before anything changes.
      MeasHeader future = header;
      future.averages = count + 1;
      CheckRecordWrite(referenceDirection, future, projectDef.GetValueCount(),
                       reference_ ? reference_->GetArrayLength() : static_cast<std::uint32_t>(projectDef.GetValueCount()),
                       3, record.GetChannelCount(), referenceEntry);
    }
  }
  CheckRecordWrite(direction, header, record.GetMeasDefConst().GetValueCount(), n, record.GetArrayCount(),
                   record.GetChannelCount(), entryOf(direction));

  modified_ = true;
  dataChanged_ = true;
  channels_.clear();
  for (std::uint32_t i = 0; i < record.GetChannelCount(); ++i) channels_.push_back(record.GetChannelConst(i));
  WriteZepFile();
  if (!HasDataFolder()) {
    // Closing makes ScanIfClosed below run a full scan, which creates the file in the new folder.
    data_.Close();
    const int created = CreateDirTree(GetDataPath());
    if (created != 0 && created != m7100::ItemExists) Fail(created, __LINE__);
  }
  ScanIfClosed();
  // Must come before any append: behind a torn record a new one would be out of reach, since a
  // scan stops at the first torn record.
  if (damagedEnd_ >= 0) SetAsideDamagedTail();

  if (frequencyResponse && reference_) {
    IRecord& reference = *reference_;
    if (averageReference) {
      // The running count weights the averages: after four measurements k is 5, and the new one is
      // the fifth to go in.
      const std::uint32_t k = reference.GetHeaderConst().averages + 1;
      reference.GetHeader() = header;
      reference.GetHeader().averages = k;
      for (std::uint32_t i = 0; i < reference.GetChannelCount() && i < record.GetChannelCount(); ++i)
        reference.GetChannel(i) = record.GetChannelConst(i);
      const std::uint32_t length = reference.GetArrayLength();
      AverageRmsIntoRunning(reference.GetArray(0), inputAmplitudes, length, k);
      AverageIntoRunning(reference.GetArray(2), record.GetArrayConst(2), length, k);
      // Stored before the measured direction, so that in an empty file the reference comes first.
      StoreRecord(referenceDirection, reference, records_[referenceDirection]);
      // The other directions' components are scaled by the reference amplitude that just
      // changed: the index is read again from the file when it is next asked for.
      indexStale_ = true;
    }
    ComputeIndexEntry(referenceDirection, reference);
  }
  StoreRecord(direction, record, records_[direction]);
  ComputeIndexEntry(direction, record);

  placeItem_.node.measPlace = placeSetup;
  MeasurementSetup& setup = measItem_.node.measurement;
  // The bit that WriteSummary passes on to "info". The items are written last, so "script" reports
  // a measurement only after its record is stored.
  setup.stateFlags |= 1;
  FillCurrentValue(record);
  WriteScript();
}

void Project::FillCurrentValue(const IRecord& record) {
  ItemValue& value = measItem_.node.measurement.currentValue;
  const MeasHeader& header = record.GetHeaderConst();
  value.flags = ItemValue::kValidFlags;
  value.time = header.time;
  value.auxiliary = header.speed;
  double* targets[3] = {&value.value, &value.minimum, &value.maximum};
  // Only a record of single values has a current value. Its arrays 0, 1 and 2 give value, minimum
  // and maximum; a missing array, or a record with more values, leaves DBL_MAX for "no value".
  for (std::uint32_t j = 0; j < 3; ++j) {
    const bool single = record.GetArrayLength() == 1 && record.GetArrayCount() > j;
    *targets[j] = single ? record.GetArrayConst(j)[0] : DBL_MAX;
  }
  value.status = header.status;
}

void Project::SetAsideDamagedTail() {
  const std::wstring path = GetRecordFilePath();
  // The copy must succeed before the cut, as it is then the only place that keeps the torn bytes.
  const int copied = CopyFileSafe(path, path + kDamagedDataSuffix);
  if (copied != 0) Fail(copied, __LINE__);
  CheckStream(data_, data_.Truncate(damagedEnd_) && data_.Commit(), __LINE__);
  MainLog.WriteLog(0, L"ZEP: the torn end of %s was kept in %s%s and cut off at %I64d", path, path,
                   kDamagedDataSuffix, damagedEnd_);
  damagedEnd_ = -1;
}

void Project::LoadRecord(std::uint32_t direction, IRecord& record) {
  ScanIfClosed();
  // Asking for an unknown direction leaves an empty entry in the table. It does no harm, because
  // the queries go by HasData and not by presence.
  RecordEntry& entry = records_[direction];
  if (!entry.HasData()) Fail(m7100::NoData, __LINE__);
  // ReadRecordFile takes the direction by reference and may set it, so it gets a copy.
  std::uint32_t stored = direction;
  ReadRecordFile(data_, stored, record, entry);
  if (!ChannelUnitsMatch(record)) Fail(m7100::CompatibilityError, __LINE__);
}

bool Project::HasRecordData(std::uint32_t direction) {
  ScanIfClosed();
  const auto found = records_.find(direction);
  return found != records_.end() && found->second.HasData();
}

std::set<std::uint32_t> Project::GetIdsWithData() const {
  // Goes by the table as it stands and starts no scan: while the data file has not been scanned
  // the set is empty.
  std::set<std::uint32_t> ids;
  for (const auto& [direction, entry] : records_)
    if (entry.HasData()) ids.insert(direction);
  return ids;
}

}  // namespace zep
