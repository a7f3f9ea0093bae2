#include "analysis/filters/TriggerFlagDecimator.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether any of the n bytes is not 0: eight at a time, without a branch per byte.
bool AnyMark(const std::uint8_t* bytes, int n) {
  std::uint64_t any = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= bytes[i];
  return any != 0;
}

}  // namespace

void TriggerFlagDecimator::Init(const std::uint8_t* marks, int inputLength, int length) {
  source = marks;
  sourceLength = inputLength;
  outputLength = length;
  output.assign(static_cast<std::size_t>(length > 0 ? length : 0), 0);
  collisionSeen = 0;
  collisionInBlock = 0;
  step = length > 0 ? inputLength / length : 0;
  outputMarked = false;
}

void TriggerFlagDecimator::Decimate() {
  collisionInBlock = 0;
  // Most blocks hold no mark at all (a free run, no tacho): their output is zeros, and stays so.
  if (outputLength <= 0 || !AnyMark(source, outputLength * step)) {
    if (outputMarked) std::fill(output.begin(), output.end(), std::uint8_t{0});
    outputMarked = false;
    return;
  }
  outputMarked = true;
  const std::uint8_t* in = source;
  for (int j = 0; j < outputLength; ++j) {
    std::uint8_t mark = 0;
    for (int k = 0; k < step; ++k, ++in) {
      if (*in == 0) continue;
      if (mark == 0) {
        mark = *in;
      } else {
        collisionSeen = 1;
        collisionInBlock = 1;
      }
    }
    output[j] = mark;
  }
}
