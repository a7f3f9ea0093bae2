#pragma once
// A condition on a measured value that decides whether the value counts: always (type
// 0), at most the threshold (1), at least the threshold (2) or inside [threshold, high]
// (4); any other type rejects every value. Binary inputs are tested as a state byte.

#include <cstdint>
#include <string>

#include "core/values/ValueFunctions.h"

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

  // Labels equal, type equal, threshold and high equal with NaN equal to NaN; the tag is
  // not compared.
  bool operator==(const ValueCondition& other) const;

  std::int32_t tag = 0;  // kept in memory only
  std::wstring label;
  double threshold = 0.0;
  std::uint32_t type = kAlways;
  double high = m7100::UndefinedValue();
};
