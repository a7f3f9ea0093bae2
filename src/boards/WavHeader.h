#pragma once
// The head of the program's WAV files: RIFF, a format chunk (the 40-byte extensible form
// when written), the program's "chnl" chunk with one 56-byte record per channel (value
// at full scale, sensor sensitivity, unit text of 20 UTF-16 units), then "data". All
// integers little-endian.

#include <cstdint>
#include <vector>

namespace m7100 {
class Stream;
}

struct WavChannelInfo {
  static constexpr int kNameUnits = 20;
  double scale = 0.0;
  double sensitivity = 1.0;
  char16_t name[kNameUnits] = {};
};

struct WavHeader {
  // Read results.
  enum : int { kOk = 0, kNoRiff = 1, kNoWave = 2, kNoFormat = 3, kNoData = 4 };

  std::uint32_t chunkID = 0;
  std::uint32_t chunkSize = 0;
  std::uint32_t format = 0;
  std::uint32_t subchunk1ID = 0;
  std::uint32_t subchunk1Size = 0;
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t cbSize = 0;
  std::uint16_t validBitsPerSample = 0;
  std::uint32_t channelMask = 0;
  std::uint8_t subFormat[16] = {};
  std::uint32_t subchunkChInfoID = 0;
  std::uint32_t subchunkChInfoSize = 0;
  std::vector<WavChannelInfo> chInfo;
  std::uint32_t subchunk2ID = 0;
  std::uint32_t subchunk2Size = 0;

  // Reads the head up to the first sample byte: kOk, or the first format fault. A format
  // chunk above 16 bytes is followed by exactly 24 extension bytes; a "chnl" chunk gives
  // one record per channel. A stream that fails (a truncated head, or channel records
  // running past the file's end) leaves its error set, which the caller tests. The
  // channel records are read one at a time, so a damaged channel count costs no memory
  // before the file runs out.
  int Read(m7100::Stream& in);
};
