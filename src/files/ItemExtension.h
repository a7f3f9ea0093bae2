#pragma once
// The on-line relay settings a measurement item can carry (an optional trailing chunk of
// the item) and the definition of one relay of an on-line output board.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

namespace m7100 {
class Stream;
}

// Four limits on an item's value; a limit of the largest double or more is not set.
struct AlarmThresholds {
  static constexpr std::uint32_t kSize = 40;
  static constexpr std::uint32_t kChunkSize = 36;

  std::uint32_t size = kSize;
  double limits[4] = {0.0, 0.0, 0.0, 0.0};

  bool AllFourUndefined() const;
  bool WriteChunk(m7100::Stream& stream) const;
  // Starts from all limits 0; each limit only while inside the chunk.
  bool ReadChunk(m7100::Stream& stream);
  bool operator==(const AlarmThresholds& other) const;
};

// One relay an item drives and, per threshold zone, whether that zone is an alarm.
struct RelayAssignment {
  static constexpr std::uint32_t kSize = 16;
  static constexpr std::uint32_t kChunkSize = 13;

  std::uint32_t size = kSize;
  std::uint32_t relay = 0;
  std::uint8_t zoneFlags[5] = {0, 0, 0, 0, 0};

  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
  bool operator==(const RelayAssignment& other) const;
};

struct ItemExtension {
  std::vector<RelayAssignment> relays;
  AlarmThresholds thresholds;

  // 44 + 13 per relay assignment.
  std::uint32_t ChunkSize() const;
  bool WriteChunk(m7100::Stream& stream) const;
  // Starts from the default extension. An entry count beyond what the chunk holds fails
  // with 20 before anything is allocated.
  bool ReadChunk(m7100::Stream& stream);
  bool operator==(const ItemExtension& other) const;
  bool operator!=(const ItemExtension& other) const { return !(*this == other); }
};

// One relay of an on-line output board.
struct ExtensionEntry {
  static constexpr std::uint32_t kSize = 52;

  std::uint32_t size = kSize;
  std::uint32_t relay = 0;  // unique within the board
  std::int32_t onDelay = 0;   // seconds
  std::int32_t offDelay = 0;  // seconds
  std::uint8_t latch = 0;
  std::uint32_t mode = 1;
  std::uint32_t normalState = 1;
  CString name;

  // 25 + the name's text field.
  std::uint32_t ChunkSize() const;
  bool WriteChunk(m7100::Stream& stream) const;
  bool ReadChunk(m7100::Stream& stream);
  // Every field but the size word.
  bool operator==(const ExtensionEntry& other) const;
};
