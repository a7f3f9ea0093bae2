/*
 * Lays out records at a stream's position and works out where the last complete record of a data
 * file ends. Writing settles the header's flags first, because they tell a reader which parts
 * follow, then puts out header, definition and descriptors in that order. CutTornRecord belongs
 * before appending: it builds a temporary index through LoadCompleteRecords and truncates the file
 * at the end offset found there. RecordReadBuffer works from an index entry and fetches the
 * payload at the entry's offset.
 */
#include "files/DataFileRecord.h"

#include <algorithm>

#include "core/fs/Paths.h"
#include "core/io/Stream.h"
#include "core/io/StreamFile.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "files/DataFileIndex.h"

int RecordDescriptorChannels(const MeasDef& def) {
  if (def.IsSpeed() || def.IsBinary()) return 0;
  const int count = def.GetChannelCount();
  // A negative count also gives 0, so callers can use the result as a loop bound unchecked.
  return count >= 3 ? 0 : std::max(count, 0);
}

AcSensor ZeroAcSensor() {
  AcSensor sensor;
  sensor.icp = 0;
  sensor.sensitivity = 0.0f;
  sensor.position = 0.0f;
  sensor.unit = m7100::Unit(0, 0);
  sensor.dcGapChannel = 0;
  return sensor;
}

DcSensor ZeroDcSensor() {
  DcSensor sensor;
  sensor.sensitivity = 0.0f;
  sensor.offset = 0.0f;
  sensor.position = 0.0f;
  sensor.unit = m7100::Unit(0, 0);
  return sensor;
}

namespace {

template <class Sensor>
bool WriteDescriptor(m7100::Stream& stream, const std::vector<Sensor>& list, int index, const Sensor& zero,
                     std::uint32_t& written) {
  // The flags in the header already promise this descriptor, so something must be written even
  // when the list is too short. With two channels and a list of one, index 1 takes the zero
  // descriptor.
  const Sensor& sensor = static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : zero;
  if (!sensor.WriteChunk(stream)) return false;
  written += sensor.GetChunkSize();
  return true;
}

}  // namespace

std::uint32_t AppendDataRecord(m7100::Stream& stream, MeasHeader& header, MeasDef& def,
                               const std::vector<AcSensor>& acSensors, const std::vector<DcSensor>& dcSensors) {
  // With 300 averages the short count becomes 255, while the full count stays 300.
  header.averagesShort = static_cast<BYTE>(std::min<std::uint32_t>(header.averages, 255));
  const int channels = RecordDescriptorChannels(def);
  header.defFlag = 1;
  // These must be set before the header goes out. One channel gives 1 and 0, two give 1 and 1,
  // none gives 0 and 0.
  header.channel1Flag = channels == 1 || channels == 2 ? 1 : 0;
  header.channel2Flag = channels == 2 ? 1 : 0;
  if (!header.Write(stream)) return 0;
  std::uint32_t written = MeasHeader::kSize;
  if (!def.Write(stream)) return 0;
  written += def.ChunkSize();
  const bool dc = def.IsDc();
  const AcSensor zeroAc = ZeroAcSensor();
  const DcSensor zeroDc = ZeroDcSensor();
  for (int i = 0; i < channels; ++i) {
    const bool ok = dc ? WriteDescriptor(stream, dcSensors, i, zeroDc, written)
                       : WriteDescriptor(stream, acSensors, i, zeroAc, written);
    // Nothing is rolled back: a result of 0 can leave a partly written record in the stream.
    if (!ok) return 0;
  }
  return written;
}

std::uint32_t AppendHeaderOnlyRecord(m7100::Stream& stream, MeasHeader& header) {
  header.defFlag = 0;
  header.channel1Flag = 0;
  header.channel2Flag = 0;
  return header.Write(stream) ? MeasHeader::kSize : 0;
}

bool ReadRecordHeaderAndDef(m7100::Stream& stream, MeasHeader& header, MeasDef& def) {
  if (!header.Read(stream)) return false;
  // The header has been consumed by now, so after this failure the caller still has its contents.
  if (header.defFlag != 1) return false;
  return def.Read(stream);
}

bool LoadCompleteRecords(DataFileIndex& index, m7100::Stream& stream, const MeasDef& itemDef,
                         const std::vector<AcSensor>& acSensors, const std::vector<DcSensor>& dcSensors,
                         std::uint32_t itemId, std::int64_t& completeEnd) {
  // The start offset is what the caller gets back when no record turns out complete.
  completeEnd = std::max<std::int64_t>(stream.Tell(), 0);
  // The error code is compared with Eof after the scan, so an older code must not linger.
  stream.ResetError();
  const bool loaded = index.Load(stream, itemDef, acSensors, dcSensors, itemId);
  const DataFileStop stop = index.LastStop();
  const std::int64_t size = stream.Size();
  // The record that stopped the scan is cut short when reading it ran into the end of
  // the file (a chunk reader may report that as a size error, or foresee it).
  const std::int64_t reached = stream.Tell();
  const bool ranIntoTheEnd =
      index.LastStopReachedEnd() || stream.GetError() == m7100::Eof || (reached >= 0 && reached >= size);
  // A record of another item or type was rejected for what it says, so it never counts as cut
  // short, even if it lies at the end of the file.
  const bool endsInside =
      !loaded && ranIntoTheEnd && stop != DataFileStop::ForeignItem && stop != DataFileStop::ForeignType;
  // A payload is skipped by seeking, which the end of the file does not stop.
  for (int i = index.Count() - 1; i >= 0; --i) {
    // Running backwards keeps the indices still to visit valid after a removal. The entries are in
    // time order, not file order, so each one is checked and the end is a maximum. In a file of
    // 1000 bytes, a payload of 150 at offset 900 would end at 1050 and is dropped; one of 100 ends
    // at 1000 and stays.
    const DataFileIndexEntry& entry = index.Entry(i);
    const std::int64_t end = entry.payloadOffset + std::int64_t{entry.header.payloadSize};
    if (end > size) index.RemoveEntry(i);
    else completeEnd = std::max(completeEnd, end);
  }
  return loaded || endsInside;
}

bool CutTornRecord(const std::wstring& path, const MeasDef& itemDef, const std::vector<AcSensor>& acSensors,
                   const std::vector<DcSensor>& dcSensors, std::uint32_t itemId) {
  // Unbuffered: the index reads it in batched windows of its own.
  m7100::StreamFile file;
  if (!file.OpenReadWrite(path.c_str())) {
    if (!FileExists(path)) return true;
    MainLog.WriteLog(0, L"Data file \"%s\" cannot be opened to look for a record cut short", path);
    return false;
  }
  DataFileIndex index;
  std::int64_t end = 0;
  // After such a stop the end offset marks only the last record before the obstacle, and cutting
  // there would delete what lies behind it.
  if (!LoadCompleteRecords(index, file, itemDef, acSensors, dcSensors, itemId, end)) return true;
  const std::int64_t size = file.Size();
  // A header cut short ends the scan as a success, and this comparison catches it: records
  // complete up to 5000 in a file of 5012 bytes leave 12 to cut.
  if (end >= size) return true;
  MainLog.WriteLog(0, L"Data file \"%s\": the record at offset %I64d is cut short; its %I64d bytes are cut off", path,
                   end, size - end);
  if (file.Truncate(end) && file.Commit()) return true;
  MainLog.WriteLog(0, L"Data file \"%s\" cannot be cut back to offset %I64d", path, end);
  return false;
}

// The entry is not owned, so it must outlive the use of this buffer. Only a true result means that
// the data belongs to it, as the size is set before the read.
bool RecordReadBuffer::Prepare(const DataFileIndexEntry* entry, m7100::Stream& stream) {
  entry_ = entry;
  if (entry == nullptr) return false;
  const std::uint32_t needed = entry->header.payloadSize;
  const std::int64_t fileSize = stream.Size();
  // Comparing with the bytes left after the offset avoids a sum that could overflow. The offset is
  // tested first, so the difference cannot be negative.
  if (fileSize < 0 || entry->payloadOffset < 0 || entry->payloadOffset > fileSize ||
      static_cast<std::int64_t>(needed) > fileSize - entry->payloadOffset) {
    stream.SetError(m7100::Eof);
    return false;
  }
  if (capacity_ < needed || !data_) {
    // The old buffer goes first and the capacity drops to 0, so an allocation that throws leaves a
    // consistent empty state. At least one byte is allocated, which keeps the pointer non-null for
    // an empty payload.
    data_.reset();
    capacity_ = 0;
    data_.reset(new BYTE[std::max<std::uint32_t>(needed, 1)]);
    capacity_ = std::max<std::uint32_t>(needed, 1);
  }
  size_ = needed;
  if (!stream.SeekBegin(entry->payloadOffset)) return false;
  return needed == 0 || stream.Read(data_.get(), needed);
}
