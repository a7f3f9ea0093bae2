// A recording folder ("header", "data", "preview", "tail") opened as a replay opens it:
// the header and tail, the block geometry and times, whether the heads lead the blocks,
// every whole block and preview frame read (a bounded number of each).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "projects/ProjectRecorder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

// Enough to read a block of any geometry a fuzzed header can pass: a block is at most
// the file, and reads are capped by this.
constexpr std::uint32_t kMaxRead = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::wstring> names = fuzz::RecordingFiles();
  fuzz::WriteScratchFolder(L"recordings/Rec", fuzz::AsText(data, size), names);
  const std::wstring parent = fuzz::ScratchFolder() + L"/recordings";
  RecorderHeader header;
  (void)ReadRecorderHeaderFile(parent, L"Rec", header);

  m7100::ProjectRecorder recorder;
  if (recorder.Open(parent, L"Rec") != m7100::NoError) return 0;
  const std::int64_t blocks = recorder.BlockCount();
  const std::int64_t frames = recorder.PreviewFrameCount();
  (void)recorder.GetStartTime();
  (void)recorder.Duration();
  (void)recorder.DurationOfBlocks(blocks);
  (void)recorder.TimeOfBlock(blocks > 0 ? blocks - 1 : 0);
  if (recorder.OpenDataForRead() == m7100::NoError) {
    (void)recorder.DataHeadFirst();
    (void)recorder.CurrentTime();
    const std::int64_t blockBytes = recorder.GetHeader().recordingSetup.BlockBytes();
    if (blockBytes > 0 && blockBytes <= kMaxRead) {
      std::vector<std::uint8_t> block(static_cast<std::size_t>(blockBytes));
      for (std::int64_t n = 0; n < blocks && n < 4; ++n) {
        if (!recorder.SeekDataBlock(n)) break;
        if (recorder.ReadData(block.data(), static_cast<std::uint32_t>(blockBytes)) != m7100::NoError) break;
      }
    }
  }
  if (recorder.OpenPreviewForRead() == m7100::NoError) {
    const int frameBytes = recorder.PreviewFrameBytes();
    if (frameBytes > 0 && static_cast<std::uint32_t>(frameBytes) <= kMaxRead) {
      std::vector<std::uint8_t> frame(static_cast<std::size_t>(frameBytes));
      for (std::int64_t n = 0; n < frames && n < 4; ++n)
        if (!recorder.SeekPreviewFrame(n) || !recorder.ReadPreview(frame.data(), static_cast<std::uint32_t>(frameBytes)))
          break;
    }
  }
  recorder.Close();
  return 0;
}
