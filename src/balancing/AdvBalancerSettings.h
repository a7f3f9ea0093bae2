#pragma once
// The settings of an advanced balancing job: planes, measuring points and their
// channels, units, measuring options and the per-plane trial weight handling.

#include <cstdint>
#include <vector>

#include "datamodel/units/Unit.h"

struct BalancerSettings;
namespace m7100 {
class Stream;
}

class AdvBalancerSettings {
 public:
  // Bounds of the plane and point counts a job may hold.
  static constexpr std::uint32_t kMaxPlanes = 8;
  static constexpr std::uint32_t kMaxPoints = 8;
  // The chunk's size without the three lists' elements.
  static constexpr std::uint32_t kFixedChunkSize = 149;

  AdvBalancerSettings();

  std::uint32_t planes = 1;
  std::uint32_t points = 1;
  std::vector<std::int32_t> pointChannels{0};  // negative: no channel
  m7100::Unit vibrationUnit = m7100::kUnitMmPerS;
  std::int32_t amplitudeMode = 0;  // 1 peak, 2 peak-to-peak, 3 RMS, 0 the caller's
  m7100::Unit massUnit = m7100::kUnitGram;
  m7100::Unit speedUnit = m7100::kUnitHz;
  std::uint32_t measurementMode = 1;  // 0 online meter, 1 single
  std::uint32_t averages = 1;
  std::int32_t resolution = 4;
  std::vector<std::uint8_t> removeTrialWeight{1};
  std::uint8_t angleCounting = 0;
  std::vector<std::uint8_t> keepTemporarily{0};

  // M at least P; the lists cut or grown to M, P and P entries (new: 0, 1, 0).
  void NormalizeSizes();

  void CopyUnits(const BalancerSettings& from);
  void CopyUnitsTo(BalancerSettings& to) const;

  bool operator!=(const AdvBalancerSettings& other) const;
  bool operator==(const AdvBalancerSettings& other) const { return !(*this != other); }

  std::uint32_t ChunkSize() const;
  bool WriteChunk(m7100::Stream& stream) const;
  // From the defaults; fields beyond a short chunk keep them. False with the stream's
  // code when the chunk is damaged.
  bool ReadChunk(m7100::Stream& stream);
};
