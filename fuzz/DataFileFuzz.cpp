// A record-structured data file and its index: the scan that builds the index from
// headers, definitions and descriptors, the payload read of every indexed record and the
// lookups by time. The first bytes choose the item the file belongs to.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/DataFileIndex.h"
#include "files/DataFileRecord.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= fuzz::kItemSelectorBytes) return 0;
  ProjectItem item;
  if (!fuzz::MakeMeasurementItem(data, item)) return 0;
  std::vector<std::uint8_t> block(data + fuzz::kItemSelectorBytes, data + size);
  m7100::StreamMem stream;
  if (!stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;

  DataFileIndex index;
  const std::vector<AcSensor> ac(2);
  const std::vector<DcSensor> dc(2);
  index.Load(stream, item.node.measurement.definition, ac, dc, fuzz::kItemId);
  RecordReadBuffer payload;
  for (int i = 0; i < index.Count(); ++i) {
    stream.ResetError();
    const bool read = payload.Prepare(&index.Entry(i), stream);
    if (read && payload.Size() != index.Entry(i).header.payloadSize) std::abort();
  }
  // Lookups at every record's time and between them.
  FILETIME first{}, last{};
  index.ExtendTimeRange(first, last);
  for (int i = 0; i < index.Count(); ++i) {
    const FILETIME time = index.Entry(i).header.time;
    FILETIME limit = last;
    index.FindExact(time);
    index.IndexAfter(time);
    index.IndexBefore(time);
    index.NextTimeAfter(time, limit);
    index.PreviousTimeBefore(time, limit);
  }
  // A record read on its own, as the converters and the reference readers do.
  stream.ResetError();
  stream.SeekBegin(0);
  MeasHeader header;
  MeasDef def;
  ReadRecordHeaderAndDef(stream, header, def);
  return 0;
}
