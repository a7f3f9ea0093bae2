// Sensors and speed sources: the sensors list file ("sensors.json"), the channel
// descriptor chunks (AC, DC, tachometer) that records and items carry, and the speed
// source as a nested chunk and as its JSON text. The first byte picks the reader.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/sensors/SensorsList.h"
#include "core/fs/UtilsError.h"
#include "datamodel/sensors/SensorList.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

// Chunks one after the other until one fails, as a record's descriptors follow each other;
// each descriptor read writes and reads back.
template <class Descriptor>
void ReadChunks(m7100::StreamMem& stream) {
  for (int i = 0; i < 16; ++i) {
    Descriptor descriptor;
    if (!descriptor.ReadChunk(stream)) break;
    std::vector<std::uint8_t> out(4096);
    m7100::StreamMem written;
    if (written.Attach(out.data(), static_cast<std::uint32_t>(out.size())) && descriptor.WriteChunk(written)) {
      m7100::StreamMem again;
      Descriptor back;
      if (!again.Attach(out.data(), static_cast<std::uint32_t>(written.Tell())) || !back.ReadChunk(again))
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::uint8_t> block(data + 1, data + size);
  m7100::StreamMem stream;
  if (!block.empty() && !stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
  switch (data[0] % 6) {
    case 0: {
      fuzz::WriteScratchFile(kSensorsListFileName, fuzz::AsText(block.data(), block.size()));
      SensorList list;
      try {
        ReadSensorsList(list, CString(fuzz::ScratchFolder().c_str()));
      } catch (const utils::UtilsError&) {
        // A damaged list is reported to the user through this exception.
      }
      break;
    }
    case 1: ReadChunks<AcSensor>(stream); break;
    case 2: ReadChunks<DcSensor>(stream); break;
    case 3: ReadChunks<TachoSensor>(stream); break;
    case 4: {
      std::unique_ptr<m7100::SpeedSourceParam> param;
      if (!block.empty() && ReadSpeedSource(stream, param) && param) {
        std::unique_ptr<m7100::SpeedSourceParam> copy = param->Clone();
        (void)SerializeSpeedSourceParam(param.get());
      }
      break;
    }
    default: {
      std::unique_ptr<m7100::SpeedSourceParam> param;
      if (DeserializeSpeedSourceParam(std::string(fuzz::AsText(block.data(), block.size())), param) && param)
        (void)SerializeSpeedSourceParam(param.get());
      break;
    }
  }
  return 0;
}
