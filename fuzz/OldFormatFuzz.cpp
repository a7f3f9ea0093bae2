// A data file in the old record layout, converted as the converters do: one old-layout
// holder for the item's type sized by the definition's value count, then per record the
// header, the payload into the holder and the holder into the current buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "datamodel/records/MeasHeader.h"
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
  const MeasDef& def = item.node.measurement.definition;
  auto holder = m7100::DataBufferOld::Create(def.type, def.innerType);
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (!holder || !buffer) return 0;
  const int count = def.GetValueCount();
  holder->Allocate(static_cast<std::uint32_t>(count < 0 ? 0 : count));
  buffer->Allocate(count);
  (void)buffer->GetOldDataSize(*holder);

  std::vector<std::uint8_t> block(data + fuzz::kItemSelectorBytes, data + size);
  m7100::StreamMem stream;
  if (!stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
  MeasHeader header;
  for (int record = 0; record < 64 && header.Read(stream); ++record) {
    if (!holder->ExportData(stream)) break;
    buffer->ImportFromOld(*holder);
    buffer->ExportToOld(*holder);
  }
  return 0;
}
