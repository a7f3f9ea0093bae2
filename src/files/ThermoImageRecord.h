#pragma once
// A thermal image as saved into a ".thm" file: the magic word 0xA100, then one chunk
// holding a parameters chunk (81 bytes) and an image chunk (24 + 4n bytes for n
// temperature values). The file is 113 + 4n bytes long.

#include <cstdint>
#include <vector>

#include "core/log/Ret.h"
#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class Stream;
}

class ThermoImageRecord {
 public:
  static constexpr std::uint32_t kMagic = 0xA100;
  static constexpr std::uint32_t kParametersSize = 81;
  static constexpr std::uint32_t kImageHeaderSize = 20;

  ThermoImageRecord() = default;

  // Fits the value list to the count first (new values 0, extra ones dropped), then
  // writes magic and chunk. False with the stream's code.
  bool Write(m7100::Stream& stream);
  // Creates or empties the file and writes the record: 0, or 26 when the file cannot
  // be created, 24 on a write error, 20 when a chunk's size does not match. A count whose
  // record would not fit the 32-bit length of its chunk is refused with 20 before the
  // file is touched.
  m7100::Ret SaveToFile(const wchar_t* path);

  std::uint32_t magic = kMagic;
  float emissivity = 0.95f;
  std::uint32_t parameterWord = 0;
  m7100::Unit temperatureUnit{10, m7100::kNoPrefix};  // degrees Celsius
  BYTE parameterByte = 0;
  double rangeLow = 273.15;   // kelvin: 0 degrees Celsius
  double rangeHigh = 373.15;  // kelvin: 100 degrees Celsius
  std::uint32_t parameterWords[4] = {};

  FILETIME time{};
  std::uint32_t imageWord = 0;
  std::uint32_t count = 0;
  std::vector<float> values;

 private:
  bool FitsOneChunk() const;
};
