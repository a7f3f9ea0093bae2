#pragma once
// Recordings for the benchmarks, written through the recorder project as the record writer
// writes them: four AC channels and the tacho, whole blocks with their preview frames.

#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "projects/ProjectRecorder.h"

namespace pm::bench {

inline RecordingSetup FourChannels(std::int32_t rate = 65536) {
  RecordingSetup setup;
  for (BYTE& on : setup.channels.acOn) on = 1;
  setup.channels.tachoOn = 1;
  setup.channels.sampleRate = rate;
  return setup;
}

// One block of the setup (a block head, then sine-like sample bytes) and one preview frame.
struct RecordBlock {
  explicit RecordBlock(const RecordingSetup& setup) {
    block.resize(static_cast<std::size_t>(setup.BlockBytes()));
    const unsigned char head[kRecorderBlockHeadBytes] = {'K', 'T', '9', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
    for (std::size_t i = 0; i < block.size(); ++i) {
      block[i] = i < sizeof head ? head[i] : static_cast<unsigned char>(128 + 100 * std::sin(0.05 * i));
    }
    const int values = PreviewFrameValues(setup.HasTacho(), setup.DcChannelCount(), setup.AcChannelCount());
    frame.resize(static_cast<std::size_t>(values) * sizeof(float));
    for (int v = 0; v < values; ++v) {
      const float value = (v % 2 == 0 ? -1.0f : 1.0f) * (1.0f + 0.1f * static_cast<float>(v));
      std::memcpy(frame.data() + static_cast<std::size_t>(v) * sizeof(float), &value, sizeof value);
    }
  }
  std::vector<unsigned char> block;
  std::vector<unsigned char> frame;
};

// A finished record of the blocks; false when it could not be written.
inline bool WriteRecord(const std::wstring& folder, const std::wstring& name, const RecordingSetup& setup,
                        std::int64_t blocks) {
  if (CreateRecorderProject(folder, name) != m7100::NoError) return false;
  m7100::ProjectRecorder project;
  if (project.Open(folder, name) != m7100::NoError || project.StartRecording(setup) != m7100::NoError) return false;
  const RecordBlock data(setup);
  bool ok = true;
  for (std::int64_t b = 0; b < blocks && ok; ++b) {
    ok = project.WriteData(data.block.data(), static_cast<std::uint32_t>(data.block.size())) &&
         project.WritePreview(data.frame.data(), static_cast<std::uint32_t>(data.frame.size()));
  }
  project.Finish(RecorderTail());
  return ok;
}

}  // namespace pm::bench
