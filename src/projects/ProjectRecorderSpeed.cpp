// The speed change of a recording: an ideal tacho of constant pulse spacing written into
// the marker bytes of the data and the tacho values of the preview.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/log/Logger.h"
#include "projects/ProjectRecorder.h"

namespace m7100 {

namespace {

// Bytes the walk over "data" keeps in memory at most: it reads, patches and writes back
// whole blocks, as many as fit, rather than single marker bytes.
constexpr std::int64_t kPatchWindowBytes = 4 << 20;

// Whole blocks up to the limit; a block larger than that (a damaged geometry) is taken in
// parts of the limit.
std::int64_t PatchWindowBytes(std::int64_t blockBytes, std::int64_t fileSize) {
  const std::int64_t window =
      blockBytes <= kPatchWindowBytes ? kPatchWindowBytes / blockBytes * blockBytes : kPatchWindowBytes;
  return std::max<std::int64_t>(1, std::min(window, fileSize));
}

// A window of the file that the walk patches byte by byte; windows lie at multiples of
// their size, are read when the walk first reaches them and written back whole when the
// walk leaves them or ends.
class PatchWindow {
 public:
  PatchWindow(StreamFile& stream, std::int64_t fileSize, std::int64_t windowBytes)
      : stream_(stream), fileSize_(fileSize), buffer_(static_cast<std::size_t>(windowBytes)) {}

  // The byte at position (inside the file) in memory; false with the stream's code.
  bool At(std::int64_t position, BYTE*& byte) {
    if (position < start_ || position >= start_ + length_) {
      if (!Flush()) return false;
      const std::int64_t size = static_cast<std::int64_t>(buffer_.size());
      start_ = position / size * size;
      length_ = std::min(size, fileSize_ - start_);
      if (!stream_.SeekBegin(start_) || !stream_.Read(buffer_.data(), static_cast<std::uint32_t>(length_))) {
        length_ = 0;
        return false;
      }
    }
    byte = &buffer_[static_cast<std::size_t>(position - start_)];
    dirty_ = true;
    return true;
  }

  bool Flush() {
    if (!dirty_) return true;
    dirty_ = false;
    return stream_.SeekBegin(start_) && stream_.Write(buffer_.data(), static_cast<std::uint32_t>(length_));
  }

 private:
  StreamFile& stream_;
  std::int64_t fileSize_;
  std::vector<BYTE> buffer_;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
  bool dirty_ = false;
};

// The outcome of the walk with the window written back; a failed write-back turns a
// success into the stream's code.
Ret Finished(PatchWindow& window, const StreamFile& stream, Ret result) {
  if (!window.Flush() && result == NoError) return static_cast<Ret>(stream.ErrorOr(Write));
  return result;
}

}  // namespace

Ret ProjectRecorder::WriteTachoMarks(double frequency, double& obtained) {
  const RecordingSetup& setup = header_.recordingSetup;
  const double rate = setup.GetSampleRate();
  const double roundedPeriod = std::round(rate / frequency);
  // No usable spacing: the walk would never advance (below 1, NaN) or the period does
  // not fit its 32 bits. Rejected before the file is touched.
  if (!(roundedPeriod >= 1.0) || roundedPeriod > std::numeric_limits<std::int32_t>::max()) return BadArg;
  const std::int32_t period = static_cast<std::int32_t>(roundedPeriod);
  const std::int32_t whole = period / 8;
  const std::int32_t rest = period % 8;
  obtained = rate / period;

  const std::int64_t blockBytes = setup.BlockBytes();
  const std::int64_t groupBytes = setup.GroupBytes();
  const std::int32_t groups = setup.groupsPerBlock;
  if (groups <= 0 || blockBytes <= 0) return ValidityError;
  const std::int64_t blocks = BlockCount();

  CloseData();
  if (!IsOpen()) return Unknown;
  if (!data_.OpenReadWrite(FilePath(kRecorderDataFileName).c_str()))
    return static_cast<Ret>(data_.ErrorOr(FileDescriptor));
  dataWriting_ = true;
  const std::int64_t head = DataHeadFirst() ? kRecorderBlockHeadBytes : 0;
  data_.ResetError();
  const std::int64_t size = data_.Size();
  PatchWindow window(data_, size, PatchWindowBytes(blockBytes, size));
  // With a block head of the 16 bytes the walk skips and at least one whole block, every
  // position the walk reaches is a marker byte of a whole block: the checks below can
  // only fail for another head size or a file without a whole block.
  const bool walkMatchesBlocks = setup.headBytes == kRecorderBlockHeadBytes && blocks > 0;

  std::int64_t position = groupBytes - 1 + head;  // the marker byte of the first group
  std::int32_t phase = 0;                         // sample of the next pulse in the group
  std::int64_t pending = 0;                       // groups to pass before that pulse
  BYTE marks = 0;
  std::int32_t group = 0;
  std::int64_t block = 0;
  for (;;) {
    if (position >= size) return Finished(window, data_, ValidityError);
    marks = static_cast<BYTE>(marks | (1u << phase));
    phase += rest;
    pending += whole;
    if (phase >= 8) {
      phase -= 8;
      pending += 1;
    }
    for (; pending > 0; --pending) {
      if (position >= size) return Finished(window, data_, block == blocks ? NoError : ValidityError);
      if (!walkMatchesBlocks) {
        const std::uint64_t p = static_cast<std::uint64_t>(position - head);
        const std::uint64_t unsignedBlockBytes = static_cast<std::uint64_t>(blockBytes);
        if (p / unsignedBlockBytes >= static_cast<std::uint64_t>(blocks)) return Finished(window, data_, Unknown);
        if ((p % unsignedBlockBytes) % static_cast<std::uint64_t>(groupBytes) !=
            static_cast<std::uint64_t>(groupBytes - 1)) {
          return Finished(window, data_, ValidityError);
        }
      }
      BYTE* marker = nullptr;
      if (!window.At(position, marker)) return Finished(window, data_, static_cast<Ret>(data_.ErrorOr(m7100::Read)));
      *marker = marks;
      marks = 0;
      if (++group == groups) {
        group = 0;
        ++block;
        if (block > blocks) return Finished(window, data_, Unknown);
        if (block == blocks) {
          // The last group of the file: the last block's head (when after the groups) ends it.
          const bool endsHere = size == position + 1 + kRecorderBlockHeadBytes - head;
          return Finished(window, data_, endsHere ? NoError : ValidityError);
        }
        position += kRecorderBlockHeadBytes;
      }
      position += groupBytes;
    }
  }
}

Ret ProjectRecorder::ChangeSpeed(double frequency, double& obtained) {
  const Ret marked = WriteTachoMarks(frequency, obtained);
  if (marked != NoError) {
    MainLog.WriteLog(0, L"Recording %s: speed change to %g Hz stopped: %d (%s)", GetPath(), frequency,
                     static_cast<int>(marked), GetRetLogText(marked));
    return marked;
  }
  if (!header_.recordingSetup.IsTachoOn(0)) return NoError;
  ClosePreview();
  if (!preview_.OpenReadWrite(FilePath(kRecorderPreviewFileName).c_str())) return NoError;
  previewWriting_ = true;
  const std::int64_t frameBytes = PreviewFrameBytes();
  const std::int64_t size = preview_.Size();
  // A failed update of the preview is not reported: it only shows the speed.
  for (std::int64_t position = 0; position < size; position += frameBytes) {
    if (!preview_.SeekBegin(position) || !preview_.WriteFloat(static_cast<float>(obtained))) break;
  }
  return NoError;
}

}  // namespace m7100
