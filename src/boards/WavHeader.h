#pragma once
// The head of the program's WAV files: RIFF, a format chunk (the 40-byte extensible form
// when written), the program's "chnl" chunk with one 56-byte record per channel (value
// at full scale, sensor sensitivity, unit text of 20 UTF-16 units), then "data". All
// integers little-endian.

#include <cstdint>
#include <string>
#include <vector>

namespace m7100 {
class Stream;
struct Unit;
}  // namespace m7100

class WavSampleFormat;

struct WavChannelInfo {
  static constexpr int kNameUnits = 20;
  double scale = 0.0;
  double sensitivity = 1.0;
  char16_t name[kNameUnits] = {};

  WavChannelInfo() = default;
  // The name is the unit's short text, cut to 19 UTF-16 units and terminated.
  WavChannelInfo(double channelScale, double channelSensitivity, const m7100::Unit& unit);
  // The text as UTF-16, cut to 19 units, the rest of the field zero.
  void SetName(const std::wstring& text);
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

  // Every field for the rate, the sample byte count D, the channels and the format:
  // the 40-byte extensible format chunk, the "chnl" chunk, "data" of D bytes. Returns
  // chunkSize (68 + 56 N + D, cut to 32 bits as the field is).
  std::uint32_t Init(std::uint32_t sampleRate, std::uint32_t dataBytes, const std::vector<WavChannelInfo>& channels,
                     const WavSampleFormat& sampleFormat);
  // All fields in file order; the "chnl" chunk also without channels. The caller tests
  // the stream afterwards.
  void Write(m7100::Stream& out) const;
  // One line per field and channel record into the main log: name = value (expected
  // expected) OK or ERR. The channel list is first sized to nChannels.
  void Compare(const WavHeader& expected);

  // Bytes before the first sample of a header of n channels.
  static constexpr std::uint32_t HeaderBytes(std::uint32_t channels) { return 76 + 56 * channels; }
};
