#pragma once
// A condition on a measured value that decides whether the value counts: always (type
// 0), at most the threshold (1), at least the threshold (2) or inside [threshold, high]
// (4); any other type rejects every value. Binary inputs are tested as a state byte.

#include <cstdint>
#include <string>

#include "core/values/ValueFunctions.h"

namespace m7100 {
class Stream;
}

class ValueCondition {
 public:
  static constexpr std::uint32_t kAlways = 0;
  static constexpr std::uint32_t kAtMost = 1;
  static constexpr std::uint32_t kAtLeast = 2;
  static constexpr std::uint32_t kInside = 4;

  ValueCondition() = default;
  ValueCondition(std::uint32_t type, double threshold, double high = m7100::UndefinedValue())
      : threshold(threshold), type(type), high(high) {}

  // Comparisons with NaN are false, so a NaN is accepted only by type 0.
  bool Accepts(double x) const;
  // For a binary input: type 1 accepts 0, type 2 any other byte, type 4 a byte inside
  // [threshold, high].
  bool AcceptsState(std::uint8_t b) const;

  // One chunk: label, threshold, type, high (the tag is not stored).
  std::uint32_t ChunkSize() const;
  bool Write(m7100::Stream& stream) const;
  // Starts from the default condition; a short chunk leaves the missing fields at their
  // defaults (a condition written without high reads high as no value).
  bool Read(m7100::Stream& stream);

  // Labels equal, type equal, threshold and high equal with NaN equal to NaN; the tag is
  // not compared.
  bool operator==(const ValueCondition& other) const;

  std::int32_t tag = 0;  // kept in memory only
  std::wstring label;
  double threshold = 0.0;
  std::uint32_t type = kAlways;
  double high = m7100::UndefinedValue();
};
