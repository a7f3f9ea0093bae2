#pragma once
// The ZEP module's own settings of a project and the "zep" file that holds them with the
// channel descriptors of the recorded data:
//   u32 version 1, the settings chunk (length 30), then up to two slots of a presence
//   byte and, when it is not 0, one AC sensor chunk.

#include <cstdint>
#include <vector>

#include "datamodel/sensors/Sensors.h"

namespace m7100 {
class Stream;
}

namespace zep {

inline constexpr std::uint32_t kZepFileVersion = 1;

struct ZepSettings {
  std::uint32_t referenceDirection = 1;
  double animationFrequency = 50.0;  // Hz
  std::uint32_t currentPoint = 1;
  std::uint8_t selectUnmeasuredOnly = 0;
  std::uint8_t blinkUnmeasured = 0;
  double vibrationScale = 0.5;

  static constexpr std::uint32_t kChunkSize = 30;

  bool operator==(const ZepSettings& other) const;
  bool operator!=(const ZepSettings& other) const { return !(*this == other); }
};

// The bytes of a "zep" file; channels past the second are not stored.
std::uint32_t ProjectSettingsSize(const std::vector<AcSensor>& channels);
// Throws zep::Exception with the stream's code.
void WriteProjectSettings(m7100::Stream& stream, const ZepSettings& settings, const std::vector<AcSensor>& channels);
// Version other than 1: 3. The settings start from their defaults; a file that ends after
// the settings or after the first slot is complete.
void ReadProjectSettings(m7100::Stream& stream, ZepSettings& settings, std::vector<AcSensor>& channels);

}  // namespace zep
