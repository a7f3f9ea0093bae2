/*
 * Reads little-endian numbers byte by byte, whatever the host's byte order or the data's
 * alignment; the wider readers build on OldU32At.
 */
#include "projects/OldUnit.h"

#include <bit>

// Bytes 78 56 34 12 (hex) give 0x12345678. The casts keep the shift by 24 unsigned.
std::uint32_t OldU32At(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

float OldFloatAt(const unsigned char* bytes) { return std::bit_cast<float>(OldU32At(bytes)); }

double OldDoubleAt(const unsigned char* bytes) {
  const std::uint64_t low = OldU32At(bytes), high = OldU32At(bytes + 4);
  return std::bit_cast<double>(low | high << 32);
}

OldUnit OldUnit::FromBytes(const unsigned char* bytes) {
  OldUnit unit;
  unit.id = OldU32At(bytes);
  unit.prefix = OldU32At(bytes + 4);
  unit.detector = OldU32At(bytes + 8);
  return unit;
}
