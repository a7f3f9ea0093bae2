#pragma once
// The 12-byte unit of older file formats (balancer jobs, routes): unit id, prefix index
// and a detector code of its own numbering.

#include <cstdint>

#include "datamodel/units/Unit.h"

struct OldUnit {
  std::uint32_t id = 0;
  std::uint32_t prefix = 0;
  std::uint32_t detector = 0;

  static constexpr std::uint32_t kSize = 12;

  // From 12 little-endian bytes.
  static OldUnit FromBytes(const unsigned char* bytes);
  // The same id and prefix index, no user name, code page 0.
  m7100::Unit ToUnit() const { return m7100::Unit(id, prefix); }
};

// The little-endian numbers of older fixed-size records.
std::uint32_t OldU32At(const unsigned char* bytes);
float OldFloatAt(const unsigned char* bytes);
double OldDoubleAt(const unsigned char* bytes);
