#pragma once
// An identifier with a lower and an upper limit; a value outside them does not count.
// Stored as a 24-byte chunk: id, low, high (the tag is kept in memory only).

#include <cstdint>

#include "core/values/ValueFunctions.h"

namespace m7100 {
class Stream;
}

class ValueRange {
 public:
  static constexpr std::uint32_t kChunkSize = 24;

  // x < low or x > high; a NaN is inside.
  bool IsOutside(double x) const { return x < low || x > high; }

  std::uint32_t ChunkSize() const { return kChunkSize; }
  bool Write(m7100::Stream& stream) const;
  // Starts from id 0, low 0 and high no value; fields beyond a short chunk keep them.
  bool Read(m7100::Stream& stream);

  // Ids equal, low and high equal with NaN equal to NaN; the tag is not compared.
  bool operator==(const ValueRange& other) const;

  std::int32_t tag = 0;
  std::uint32_t id = 0;
  double low = 0.0;
  double high = m7100::UndefinedValue();
};
