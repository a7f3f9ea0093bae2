#include "analysis/filters/TriggerFlagDecimator.h"

void TriggerFlagDecimator::Init(const std::uint8_t* marks, int inputLength, int length) {
  source = marks;
  sourceLength = inputLength;
  outputLength = length;
  output.assign(static_cast<std::size_t>(length > 0 ? length : 0), 0);
  collisionSeen = 0;
  collisionInBlock = 0;
  step = length > 0 ? inputLength / length : 0;
}

void TriggerFlagDecimator::Decimate() {
  collisionInBlock = 0;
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
