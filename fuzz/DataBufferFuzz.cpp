// The item's data file opened by the data buffer of the item's kind (every kind the
// factory makes, picked by the first bytes): the index, every record selected into the
// kind's arrays, the history trend built from the index and the raw payloads.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "files/DataFileRecord.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= fuzz::kItemSelectorBytes) return 0;
  ProjectItem item;
  if (!fuzz::MakeMeasurementItem(data, item)) return 0;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (!buffer) return 0;
  wchar_t name[32];
  std::swprintf(name, 32, L"Data_%05u.bin", fuzz::kItemId);
  fuzz::WriteScratchFile(name, fuzz::AsText(data + fuzz::kItemSelectorBytes, size - fuzz::kItemSelectorBytes));

  buffer->Lock();
  buffer->OpenFile(fuzz::ScratchFolder(), L"");
  const int count = buffer->GetIndex().Count();
  RecordReadBuffer raw;
  for (int i = 0; i < count; ++i) {
    buffer->SelectRecord(i);
    (void)buffer->GetPointsPerRevolution();
    buffer->ReadRawPayload(i, raw);
  }
  if (count > 0) {
    buffer->Select(buffer->GetIndex().Entry(count - 1).header.time);
    buffer->BuildTrendFromIndex(buffer->GetIndex().Entry(0).header.time);
  }
  buffer->Unlock();
  return 0;
}
