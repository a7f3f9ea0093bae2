#include "analysis/filters/TriggerFlagDecimator.h"

#include <algorithm>

#include "analysis/filters/MarkScan.h"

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
  const int n = outputLength > 0 ? outputLength * step : 0;
  int at = FirstMark(source, n);
  // Most blocks hold no mark at all (a free run, no tacho): their output is zeros, and stays so.
  if (at == n) {
    if (outputMarked) std::fill(output.begin(), output.end(), std::uint8_t{0});
    outputMarked = false;
    return;
  }
  // The others a few (a tacho pulse every few thousand samples): only the marks are visited, in their order, so
  // that the first of a step is its output and any further one a collision.
  std::fill(output.begin(), output.end(), std::uint8_t{0});
  outputMarked = true;
  while (at < n) {
    std::uint8_t& out = output[static_cast<std::size_t>(at / step)];
    if (out == 0) {
      out = source[at];
    } else {
      collisionSeen = 1;
      collisionInBlock = 1;
    }
    ++at;
    at += FirstMark(source + at, n - at);
  }
}
