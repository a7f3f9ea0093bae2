// The records of a project file: a run of project items (root, machine, measuring place,
// measurement with their setups and extension), the project information and a recorder's
// recording setup, the first byte choosing the reader.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/ProjectItem.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "core/io/StreamMem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::vector<std::uint8_t> block(data + 1, data + size);
  m7100::StreamMem stream;
  if (!stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()))) return 0;
  switch (data[0] % 3) {
    case 0:
      for (int i = 0; i < 64; ++i) {
        ProjectItem item;
        const std::int64_t before = stream.Tell();
        if (!item.Read(stream)) {
          if (stream.GetError() == 0) std::abort();
          break;
        }
        if (stream.Tell() <= before) std::abort();  // every item read moves on
        // Deep copies and comparison run on whatever was read. Floats compare by plain
        // equality, so an item holding a NaN float is not equal to its copy: no check here.
        ProjectItem copy = item;
        (void)(copy == item);
        char name[128];
        item.FormatName(name, sizeof name, true);
        // What was read is an item the program goes on with: it writes and reads back.
        std::vector<std::uint8_t> out(item.NodeDataSize() + 4096u);
        m7100::StreamMem written;
        if (item.NodeDataSize() < (1u << 20) && written.Attach(out.data(), static_cast<std::uint32_t>(out.size())) &&
            copy.Write(written)) {
          m7100::StreamMem again;
          ProjectItem back;
          if (!again.Attach(out.data(), static_cast<std::uint32_t>(written.Tell())) || !back.Read(again))
            std::abort();
        }
      }
      break;
    case 1: {
      ProjectInfo info;
      info.Read(stream);
      break;
    }
    default: {
      RecordingSetup setup;
      setup.Read(stream);
      break;
    }
  }
  return 0;
}
