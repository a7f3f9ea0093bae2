#include "projects/OldUnit.h"

std::uint32_t OldU32At(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

OldUnit OldUnit::FromBytes(const unsigned char* bytes) {
  OldUnit unit;
  unit.id = OldU32At(bytes);
  unit.prefix = OldU32At(bytes + 4);
  unit.detector = OldU32At(bytes + 8);
  return unit;
}
