/*
 * Turns a percentage of a block length into a sample count below that length, with a signed form
 * built on the unsigned one.
 */
#include "analysis/filters/TriggerPercent.h"

#include <climits>

std::uint32_t PercentOfLength(int percent, std::uint32_t length) {
  if (percent <= 0 || length == 0) return 0;
  const std::uint64_t samples = static_cast<std::uint64_t>(percent) * length / 100;
  // 100 percent of 1000 samples gives 1000, which is held at 999.
  return samples < length ? static_cast<std::uint32_t>(samples) : length - 1;
}

int SignedPercentOfLength(int percent, std::uint32_t length) {
  // INT_MIN has to stop here, since negating it below would overflow.
  if (percent == 0 || percent == INT_MIN || length == 0) return 0;
  if (percent > 0) return static_cast<int>(PercentOfLength(percent, length));
  return -static_cast<int>(PercentOfLength(-percent, length));
}
