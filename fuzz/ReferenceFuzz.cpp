// References of measurement items: a numbered reference file (float64 spectrum or one
// value) read from a stream, and the project's "references" file with its index, whose
// blocks hold float32 spectra. The first byte chooses the reader and the fallback
// definition's type.

#include <cstdint>
#include <vector>

#include "files/Reference.h"
#include "files/ReferenceStore.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  MeasDef fallback;
  fallback.SetType(data[0] & 1 ? kMeasSpectrum : kMeasStat);
  const MeasDef* fallbackOrNone = data[0] & 2 ? &fallback : nullptr;
  std::vector<std::uint8_t> block(data + 1, data + size);
  switch ((data[0] >> 2) % 3) {
    case 0: {
      m7100::StreamMem stream;
      if (!stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
      m7100::ReferenceSpectrum spectrum;
      spectrum.Read(stream, fallbackOrNone);
      break;
    }
    case 1: {
      m7100::StreamMem stream;
      if (!stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
      m7100::ReferenceValue value;
      value.Read(stream, fallbackOrNone);
      break;
    }
    default: {
      const std::wstring path = fuzz::WriteScratchFile(L"references", fuzz::AsText(data + 1, size - 1));
      ReferenceStore store;
      if (!store.Open(path.c_str())) break;
      int blocks = 0;
      for (const auto& [id, offset] : store.Index()) {
        if (++blocks > 16) break;
        m7100::Stream* stream = store.SeekBlock(id);
        if (stream == nullptr) continue;
        m7100::ReferenceSpectrum spectrum;
        spectrum.ReadFloat(*stream, fallbackOrNone);
      }
      store.Close();
      break;
    }
  }
  return 0;
}
