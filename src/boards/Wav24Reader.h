#pragma once
// A 24-bit WAV file replayed as if a measurement board sent it: each WAV sample is taken
// as a raw board count, the file is described as a recording setup (its channels as AC
// channels 0 to n - 1 with sensitivity 1 mV per mV, the rate raised to the boards' next
// rate, the file's last-write time as the start), and every block of 8192 sample frames
// becomes one board data frame (groups, then the head). The file is opened read only;
// files of more than four channels, of no channel, at 0 Hz or of another sample width
// are refused.

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/StreamFile.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "platform/base/WinTypes.h"

class Wav24Reader {
 public:
  Wav24Reader() = default;
  Wav24Reader(const Wav24Reader&) = delete;
  Wav24Reader& operator=(const Wav24Reader&) = delete;

  // False, with the cause in the main log, when the file cannot be opened or is refused.
  bool Open(const std::wstring& path);
  // One frame of GetSetup().BlockBytes() bytes; false when the length differs or the
  // file has no whole block left (a partial tail is never delivered).
  bool ReadBoardFrame(BYTE* out, std::int64_t length);
  // Back to the first sample; the packet numbering goes on.
  bool Rewind();
  // Back to the first sample with packet number 0; true while the file is readable.
  bool Restart();

  const RecordingSetup& GetSetup() const { return setup_; }
  const std::wstring& GetPath() const { return path_; }
  // The file name without its folder.
  std::wstring GetFileName() const;
  bool IsOpen() const { return open_; }

 private:
  std::wstring path_;
  m7100::StreamFile file_;
  bool open_ = false;
  std::int64_t dataStart_ = 0;
  RecordingSetup setup_;
  BYTE head_[16] = {};
  std::vector<BYTE> buffer_;
};
