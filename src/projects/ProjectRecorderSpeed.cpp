// The speed change of a recording: an ideal tacho of constant pulse spacing written into
// the marker bytes of the data and the tacho values of the preview.
//
// The change touches "data" and "preview" together and must never leave one new and the
// other old, or a file half rewritten: both are written as new copies and replace the old
// ones together (the folder's "speed" set); an open finishes a change a kill cut short.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "projects/ProjectRecorder.h"

namespace m7100 {

namespace {

constexpr wchar_t kSpeedChangeFolder[] = L"speed";

// Bytes the copy of "data" keeps in memory at most: it reads, patches and writes whole
// blocks, as many as fit, rather than single marker bytes.
constexpr std::int64_t kPatchWindowBytes = 4 << 20;

// Whole blocks up to the limit; a block larger than that (a damaged geometry) is taken in
// parts of the limit.
std::int64_t PatchWindowBytes(std::int64_t blockBytes, std::int64_t fileSize) {
  const std::int64_t window =
      blockBytes <= kPatchWindowBytes ? kPatchWindowBytes / blockBytes * blockBytes : kPatchWindowBytes;
  return std::max<std::int64_t>(1, std::min(window, fileSize));
}

// Copies the source to the target window by window, in file order, letting the walk patch
// the bytes of the window it stands in. Positions asked for only ever grow.
class PatchingCopy {
 public:
  PatchingCopy(StreamFile& source, StreamFile& target, std::int64_t fileSize, std::int64_t windowBytes)
      : source_(source), target_(target), fileSize_(fileSize), buffer_(static_cast<std::size_t>(windowBytes)) {}

  // The byte at position (inside the file) in memory; false on a failed read or write.
  bool At(std::int64_t position, BYTE*& byte) {
    while (position >= start_ + length_) {
      if (!Next()) return false;
    }
    byte = &buffer_[static_cast<std::size_t>(position - start_)];
    return true;
  }

  // Writes what is in memory and copies the rest of the file.
  bool Finish() {
    while (start_ + length_ < fileSize_) {
      if (!Next()) return false;
    }
    return Flush();
  }

 private:
  bool Flush() {
    const bool ok = length_ == 0 || target_.Write(buffer_.data(), static_cast<std::uint32_t>(length_));
    length_ = 0;
    return ok;
  }

  bool Next() {
    const std::int64_t next = start_ + length_;
    if (!Flush() || next >= fileSize_) return false;
    start_ = next;
    length_ = std::min(static_cast<std::int64_t>(buffer_.size()), fileSize_ - start_);
    return source_.Read(buffer_.data(), static_cast<std::uint32_t>(length_));
  }

  StreamFile& source_;
  StreamFile& target_;
  std::int64_t fileSize_;
  std::vector<BYTE> buffer_;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
};

// The walk over the marker byte of every group, with the pulses of the period.
struct MarkWalk {
  std::int64_t blockBytes = 0;
  std::int64_t groupBytes = 0;
  std::int64_t head = 0;  // bytes before the groups of a block (16 or 0)
  std::int64_t size = 0;  // of "data"
  std::int64_t blocks = 0;
  std::int32_t groups = 0;
  std::int32_t whole = 0;  // period / 8
  std::int32_t rest = 0;   // period % 8
  // With a block head of the 16 bytes the walk skips and at least one whole block, every
  // position the walk reaches is a marker byte of a whole block: the checks of each
  // position can only fail for another head size or a file without a whole block.
  bool matchesBlocks = false;
};

// Calls put(position, marks) for the marker byte of every group in file order; 0 when the
// walk ends with the last whole block at the end of the file, 19 or 13 when the data do
// not match the geometry, or put's code. Without put the walk only checks the geometry.
template <typename Put>
Ret WalkMarkers(const MarkWalk& w, Put put) {
  std::int64_t position = w.groupBytes - 1 + w.head;  // the marker byte of the first group
  std::int32_t phase = 0;                             // sample of the next pulse in the group
  std::int64_t pending = 0;                           // groups to pass before that pulse
  BYTE marks = 0;
  std::int32_t group = 0;
  std::int64_t block = 0;
  for (;;) {
    if (position >= w.size) return ValidityError;
    marks = static_cast<BYTE>(marks | (1u << phase));
    phase += w.rest;
    pending += w.whole;
    if (phase >= 8) {
      phase -= 8;
      pending += 1;
    }
    for (; pending > 0; --pending) {
      if (position >= w.size) return block == w.blocks ? NoError : ValidityError;
      if (!w.matchesBlocks) {
        const std::uint64_t p = static_cast<std::uint64_t>(position - w.head);
        const std::uint64_t blockBytes = static_cast<std::uint64_t>(w.blockBytes);
        if (p / blockBytes >= static_cast<std::uint64_t>(w.blocks)) return Unknown;
        if ((p % blockBytes) % static_cast<std::uint64_t>(w.groupBytes) != static_cast<std::uint64_t>(w.groupBytes - 1))
          return ValidityError;
      }
      const Ret written = put(position, marks);
      if (written != NoError) return written;
      marks = 0;
      if (++group == w.groups) {
        group = 0;
        ++block;
        if (block > w.blocks) return Unknown;
        if (block == w.blocks) {
          // The last group of the file: the last block's head (when after the groups) ends it.
          const bool endsHere = w.size == position + 1 + kRecorderBlockHeadBytes - w.head;
          return endsHere ? NoError : ValidityError;
        }
        position += kRecorderBlockHeadBytes;
      }
      position += w.groupBytes;
    }
  }
}

Ret StreamCode(StreamFile& stream, Ret otherwise) { return static_cast<Ret>(stream.ErrorOr(otherwise)); }

// The copy of "data" with the new marks, on the disc.
Ret CopyDataWithMarks(const std::wstring& from, const std::wstring& to, const MarkWalk& walk) {
  StreamFile source, target;
  if (!source.OpenRead(from.c_str())) return StreamCode(source, FileDescriptor);
  if (!target.Create(to.c_str())) return StreamCode(target, FileDescriptor);
  PatchingCopy copy(source, target, walk.size, PatchWindowBytes(walk.blockBytes, walk.size));
  const auto failure = [&] { return source.GetError() != 0 ? StreamCode(source, Read) : StreamCode(target, Write); };
  const Ret walked = WalkMarkers(walk, [&](std::int64_t position, BYTE marks) {
    BYTE* marker = nullptr;
    if (!copy.At(position, marker)) return failure();
    *marker = marks;
    return NoError;
  });
  if (walked != NoError) return walked;
  if (!copy.Finish()) return failure();
  if (!target.Commit() || !target.Close()) return StreamCode(target, Write);
  return NoError;
}

// The copy of "preview" with the tacho value of every frame set, on the disc.
Ret CopyPreviewWithSpeed(const std::wstring& from, const std::wstring& to, std::int64_t frameBytes, float speed) {
  StreamFile source, target;
  if (!source.OpenRead(from.c_str())) return StreamCode(source, FileDescriptor);
  const std::int64_t size = source.Size();
  if (size < 0 || size > std::numeric_limits<std::uint32_t>::max()) return StreamCode(source, Read);
  std::vector<BYTE> bytes(static_cast<std::size_t>(size));
  if (size > 0 && !source.Read(bytes.data(), static_cast<std::uint32_t>(size))) return StreamCode(source, Read);
  for (std::int64_t position = 0; frameBytes >= 4 && position + 4 <= size; position += frameBytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, &speed, 4);
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(position + i)] = static_cast<BYTE>(word >> (8 * i));
  }
  if (!target.Create(to.c_str()) || (size > 0 && !target.Write(bytes.data(), static_cast<std::uint32_t>(size))) ||
      !target.Commit() || !target.Close()) {
    return StreamCode(target, Write);
  }
  return NoError;
}

}  // namespace

Ret FinishSpeedChange(const std::wstring& recordPath) { return FinishFilesTogether(recordPath, kSpeedChangeFolder); }

Ret ProjectRecorder::ChangeSpeed(double frequency, double& obtained) {
  const RecordingSetup& setup = header_.recordingSetup;
  const double rate = setup.GetSampleRate();
  const double roundedPeriod = std::round(rate / frequency);
  // No usable spacing: the walk would never advance (below 1, NaN) or the period does
  // not fit its 32 bits. Rejected before the file is touched.
  if (!(roundedPeriod >= 1.0) || roundedPeriod > std::numeric_limits<std::int32_t>::max()) return BadArg;
  const std::int32_t period = static_cast<std::int32_t>(roundedPeriod);
  obtained = rate / period;
  MarkWalk walk;
  walk.whole = period / 8;
  walk.rest = period % 8;
  walk.blockBytes = setup.BlockBytes();
  walk.groupBytes = setup.GroupBytes();
  walk.groups = setup.groupsPerBlock;
  if (walk.groups <= 0 || walk.blockBytes <= 0) return ValidityError;
  walk.blocks = BlockCount();

  CloseData();
  ClosePreview();
  if (!IsOpen()) return Unknown;
  if (!data_.OpenRead(FilePath(kRecorderDataFileName).c_str())) return StreamCode(data_, FileDescriptor);
  walk.head = DataHeadFirst() ? kRecorderBlockHeadBytes : 0;
  data_.ResetError();
  walk.size = data_.Size();
  CloseData();
  walk.matchesBlocks = setup.headBytes == kRecorderBlockHeadBytes && walk.blocks > 0;

  // Data that do not fit the geometry are refused before anything is written.
  Ret result = WalkMarkers(walk, [](std::int64_t, BYTE) { return NoError; });
  if (result == NoError) {
    const bool withPreview = setup.IsTachoOn(0) && FileExists(FilePath(kRecorderPreviewFileName));
    const std::int64_t frameBytes = PreviewFrameBytes();
    result = ReplaceFilesTogether(GetPath(), kSpeedChangeFolder, [&](const std::wstring& making) {
      const Ret copied =
          CopyDataWithMarks(FilePath(kRecorderDataFileName), JoinPath(making, kRecorderDataFileName), walk);
      if (copied != NoError || !withPreview) return copied;
      return CopyPreviewWithSpeed(FilePath(kRecorderPreviewFileName), JoinPath(making, kRecorderPreviewFileName),
                                  frameBytes, static_cast<float>(obtained));
    });
  }
  if (result != NoError) {
    MainLog.WriteLog(0, L"Recording %s: speed change to %g Hz stopped: %d (%s)", GetPath(), frequency,
                     static_cast<int>(result), GetRetLogText(result));
  }
  return result;
}

}  // namespace m7100
