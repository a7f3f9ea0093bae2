#pragma once
// One current-loop output of an on-line output board: which measured value it puts out
// and how the value maps onto 4 to 20 mA (4 + 16 (value - low) / (high - low)), with
// the currents for values out of range and for faults. Stored as one chunk.

#include <cstdint>
#include <string>

namespace m7100 {
class Stream;
}

class OrnatChannelEntry {
 public:
  // 61 + the name's text field.
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream) const;
  // Starts from the defaults; fields beyond a short chunk keep them.
  bool Read(m7100::Stream& stream);
  // Doubles equal also when both are NaN.
  bool operator==(const OrnatChannelEntry& other) const;

  std::uint8_t enabled = 0;
  std::uint32_t loopIndex = 0;
  std::uint32_t sourceId = 0;
  double valueLow = 0.0;
  double valueHigh = 32.0;
  double currentBelowRange = 4.0;
  double currentAboveRange = 20.0;
  double currentOnSensorError = 3.5;
  double currentOnOtherFault = 24.0;
  std::wstring name;
};
