// A recording folder ("header", "data", "preview", "tail") whose speed is changed as the
// recorder page changes it, then opened for replay with its preview computed. The change
// is whole or absent: a refused change leaves "data" and "preview" byte for byte, an
// accepted one keeps their sizes, and neither leaves its working folder behind. The first
// two input bytes choose the frequency (0xFFFF: not a number); bit 0 of the third makes
// the record long before it is replayed (its data padded with zero blocks past the points
// of the preview), so that the preview comes from the preview file.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "boards/RecordPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "projects/ProjectRecorder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

namespace {

double FrequencyOf(const std::uint8_t* selector) {
  const unsigned value = selector[0] | (selector[1] << 8);
  return value == 0xFFFF ? std::numeric_limits<double>::quiet_NaN() : value / 10.0;
}

// Data of a block for each preview frame when the preview has more frames than points:
// zero blocks after those of the input, a hole in the file that costs nothing until it is
// read. (A record whose preview does not match its blocks is computed from all its data:
// rightly slow, and no matter of the preview reader.)
void MakeLong(const std::wstring& parent, const std::wstring& folder) {
  m7100::ProjectRecorder recorder;
  if (recorder.Open(parent, L"Rec") != m7100::NoError) return;
  const std::int64_t blockBytes = recorder.GetHeader().recordingSetup.BlockBytes();
  const std::int64_t frames = recorder.PreviewFrameCount();
  recorder.Close();
  const bool longer = frames > RecordPreview::kMaxPoints && frames <= 4 * RecordPreview::kMaxPoints;
  if (blockBytes <= 0 || blockBytes > (1 << 20) || !longer) return;
  const std::filesystem::path data(folder + L"/" + kRecorderDataFileName);
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(data, ignored);
  const std::uintmax_t padded = static_cast<std::uintmax_t>(frames) * static_cast<std::uintmax_t>(blockBytes);
  if (size != static_cast<std::uintmax_t>(-1) && size < padded) std::filesystem::resize_file(data, padded, ignored);
}

// The worker ends by itself at the end of the stretch it computes.
void AwaitPreview(RecordPreview& preview) {
  while (preview.IsComputing()) {
    (void)preview.TakeNewData();
    std::this_thread::yield();
  }
  if (preview.TakeNewData() > preview.GetPoints()) std::abort();
}

void ChangeSpeed(const std::wstring& parent, const std::wstring& folder, double frequency) {
  const std::wstring data = folder + L"/" + kRecorderDataFileName;
  const std::wstring preview = folder + L"/" + kRecorderPreviewFileName;
  m7100::ProjectRecorder recorder;
  if (recorder.Open(parent, L"Rec") != m7100::NoError) return;
  const std::string dataBefore = fuzz::ReadWholeFile(data);
  const std::string previewBefore = fuzz::ReadWholeFile(preview);
  double obtained = 0.0;
  const m7100::Ret changed = recorder.ChangeSpeed(frequency, obtained);
  recorder.Close();
  const std::string dataAfter = fuzz::ReadWholeFile(data);
  const std::string previewAfter = fuzz::ReadWholeFile(preview);
  if (changed != m7100::NoError && (dataAfter != dataBefore || previewAfter != previewBefore)) std::abort();
  if (changed == m7100::NoError && (dataAfter.size() != dataBefore.size() || previewAfter.size() != previewBefore.size()))
    std::abort();
  std::error_code ignored;
  for (const wchar_t* left : {L"/speed", L"/speed.tmp"})
    if (std::filesystem::exists(std::filesystem::path(folder + left), ignored)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const std::vector<std::wstring> names = fuzz::RecordingFiles();
  const std::wstring folder = fuzz::WriteScratchFolder(L"speed/Rec", fuzz::AsText(data + 3, size - 3), names);
  const std::wstring parent = fuzz::ScratchFolder() + L"/speed";
  ChangeSpeed(parent, folder, FrequencyOf(data));
  const bool makeLong = data[2] & 1;
  if (makeLong) MakeLong(parent, folder);

  RecordPlayer player;
  if (!player.OpenRecord(parent, L"Rec", true)) return 0;
  RecordPreview& preview = player.GetPreview();
  AwaitPreview(preview);
  // A zoomed stretch: the second quarter of the record, of a long one its first blocks.
  std::int64_t first = makeLong ? 0 : preview.GetTotalSamples() / 4;
  std::int64_t last = makeLong ? 3 * preview.GetSamplesPerBlock() : preview.GetTotalSamples() / 2;
  if (preview.HasChannels()) {
    preview.ComputeRange(first, last);
    AwaitPreview(preview);
    (void)preview.ZoomPointToBlock(preview.GetPoints() - 1);
  }
  player.Close();
  return 0;
}
