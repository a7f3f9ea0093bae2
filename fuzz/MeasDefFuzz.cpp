// The measurement definition as a data file or a project item stores it: any bytes must
// end in a failed read with a code, or in a definition that writes and reads back.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "datamodel/measdef/MeasDef.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  m7100::StreamMem stream;
  if (size == 0 || !stream.Attach(block.data(), static_cast<std::uint32_t>(size))) return 0;
  MeasDef def;
  if (!def.Read(stream)) {
    if (stream.GetError() == 0) std::abort();  // a failure leaves its code
    return 0;
  }
  // What was read is a definition the program goes on with: its derived values and its
  // stored form must be computable without faults.
  (void)def.GetValueCount();
  std::vector<std::uint8_t> out(size + 4096);
  m7100::StreamMem written;
  if (written.Attach(out.data(), static_cast<std::uint32_t>(out.size())) && def.Write(written)) {
    const auto length = static_cast<std::uint32_t>(written.Tell());
    m7100::StreamMem again;
    MeasDef back;
    if (!again.Attach(out.data(), length) || !back.Read(again)) std::abort();  // its own form reads back
  }
  return 0;
}
