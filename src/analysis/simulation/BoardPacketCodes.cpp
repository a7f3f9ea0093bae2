#include "analysis/simulation/BoardPacketCodes.h"

#include <cmath>

namespace {

constexpr double kAcLimit = 12000.0;
constexpr std::int32_t kAcHighCode = 0x7FFFFF;
constexpr std::int32_t kAcLowCode = -7294441;  // the code of -12000
constexpr double kDcLimit = 1e6;               // far beyond the largest word

}  // namespace

std::int32_t EncodeSample24(double value) {
  if (value > kAcLimit) return kAcHighCode;
  if (value < -kAcLimit) return kAcLowCode;
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(value * 4194304.0 / 6900.0);
}

std::int16_t EncodeDcWord(double value) {
  // Held before the conversion to single precision, which is undefined beyond its range.
  if (std::isnan(value)) return 0;
  if (value >= kDcLimit) return 32767;
  if (value <= -kDcLimit) return -32768;
  const float word = static_cast<float>(value) * 32768.0f / 24100.0f;
  if (word >= 32767.0f) return 32767;
  if (word <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(word);
}
