/*
 * Turns values into steps of full scale over the largest sample, then rounds, limits and stores
 * them. Both encoders end in StepsToSample, so they round and clip alike.
 */
#include "boards/WavSampleFormat.h"

#include <cmath>

// The step needs maxValue_, which is declared and so initialised before it. For 13800 at 24 bits
// it is about 0.001645.
WavSampleFormat::WavSampleFormat(double fullScale, std::int32_t encoding)
    : fullScale_(fullScale),
      maxValue_(encoding == kEncoding16 ? 32767 : 8388607),
      minValue_(encoding == kEncoding16 ? -32768 : -8388608),
      step_(fullScale / static_cast<double>(maxValue_)),
      bytesPerSample_(encoding == kEncoding16 ? 2 : 3) {}

std::int32_t WavSampleFormat::StepsToSample(double q, bool& clipped) const {
  if (q >= maxValue_) {
    clipped = true;
    return maxValue_;
  }
  if (q <= minValue_) {
    clipped = true;
    return minValue_;
  }
  // std::round rounds halves away from zero; NaN fails both tests above and gives 0.
  if (std::isnan(q)) return 0;
  return static_cast<std::int32_t>(std::round(q));
}

void WavSampleFormat::Encode(double value, unsigned char* out, bool& clipped) const {
  EncodeSteps(value / step_, out, clipped);
}

void WavSampleFormat::EncodeSteps(double q, unsigned char* out, bool& clipped) const {
  // The unsigned cast keeps the two's complement bits: -2 is stored as FE FF, with a further FF at
  // 24 bits.
  const auto sample = static_cast<std::uint32_t>(StepsToSample(q, clipped));
  out[0] = static_cast<unsigned char>(sample);
  out[1] = static_cast<unsigned char>(sample >> 8);
  if (bytesPerSample_ == 3) out[2] = static_cast<unsigned char>(sample >> 16);
}
